/*
 * Moves bytes between per-port rings and UART registers by interrupt. send() queues a byte and
 * turns the transmitter interrupt on; interrupt() feeds the UART from that ring and fills the one
 * receive() empties. Both sides share ring indices and status flags, so code outside the handler
 * changes them between cli() and sti(), and sti() also delivers what became pending meanwhile.
 * open() must come before setSpeed(), which does nothing on a closed port.
 */
#include "door/serial/InternalSerial.h"

#include <algorithm>
#include <cctype>

namespace vx {

namespace {
constexpr uint16_t kPicMask = Pic8259::kMaskPort, kPicCommand = Pic8259::kCommandPort;
enum : uint16_t { RBR = 0, IER = 1, IIR = 2, LCR = 3, MCR = 4, LSR = 5, MSR = 6 };
constexpr int kMinDrainMs = 2000;
}  // namespace

// Holds a plain reference to the driver, so it must not be called once the driver is gone, even
// though handler() hands out shared pointers to it.
class InternalSerial::Handler final : public InterruptHandler {
 public:
  explicit Handler(InternalSerial& driver) : driver_(driver) {}
  void handle() override { driver_.interrupt(); }

 private:
  InternalSerial& driver_;
};

InternalSerial::InternalSerial(Clock& clock)
    : clock_(clock), machine_(clock), handler_(std::make_shared<Handler>(*this)) {}

InternalSerial::~InternalSerial() { closeAll(); }

// The mask keeps the index inside the table: port 5 wraps to COM1's 3F8h. Callers check the range
// first where it matters.
uint16_t InternalSerial::baseOf(int port) {
  static constexpr uint16_t kBases[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  return kBases[(port - 1) & 3];
}

int InternalSerial::irqOf(int port) { return (port == 1 || port == 3) ? 4 : 3; }

void InternalSerial::attachLine(int port, Line* line) {
  if (valid(port)) machine_.uart(port).attach(line);
}

bool InternalSerial::isOpen(int port) const { return valid(port) && ports_[port - 1].open; }

uint8_t InternalSerial::status(int port) const { return valid(port) ? ports_[port - 1].status : 0; }

// Reading these registers acknowledges the causes an 8250 may hold: modem change, line error,
// received byte, transmitter empty. A byte waiting in RBR is thrown away.
void InternalSerial::clearPending(uint16_t base) {
  IoBus& io = machine_.bus();
  io.in(base + MSR);
  io.in(base + LSR);
  io.in(base + RBR);
  io.in(base + IIR);
}

// Sizes must be above zero, because the ring indices are taken modulo them, and at most 65536 to
// suit 16-bit indices. Returns false for a bad or already open port and changes nothing then.
bool InternalSerial::openPort(int port, int inputSize, int outputSize) {
  if (!valid(port) || state(port).open) return false;
  IoBus& io = machine_.bus();
  Cpu& cpu = machine_.cpu();
  const uint16_t base = baseOf(port);
  const int irq = irqOf(port);
  cpu.cli();
  savedIer_ = io.in(base + IER);
  io.out(base + IER, 0x0D);  // received data, line status, modem status
  clearPending(base);
  // Ports 1 and 3 share IRQ 4, and 2 and 4 share IRQ 3. When the partner has already installed the
  // handler, saving again would overwrite the earlier vector with our own.
  if (cpu.vector(irq + 8) != handler_) {
    savedVectors_[irq] = cpu.vector(irq + 8);
    cpu.setVector(irq + 8, handler_);
    io.out(kPicMask, static_cast<uint8_t>(io.in(kPicMask) & ~(1 << irq)));
  }
  Port& p = state(port);
  p.input.assign(static_cast<size_t>(inputSize), 0);
  p.output.assign(static_cast<size_t>(outputSize), 0);
  p.inHead = p.inTail = p.outHead = p.outTail = 0;
  p.status = kInputEmpty | kOutputEmpty;
  // Set only once the rings exist, since interrupt() indexes the rings of open ports and sti() may
  // run it at once.
  p.open = true;
  cpu.sti();
  return true;
}

void InternalSerial::closePort(int port) {
  if (!valid(port) || !state(port).open) return;
  IoBus& io = machine_.bus();
  Cpu& cpu = machine_.cpu();
  const uint16_t base = baseOf(port);
  const int irq = irqOf(port);
  cpu.cli();
  io.out(base + IER, savedIer_);
  Port& p = state(port);
  p.open = false;
  // While another open port uses the same IRQ, the handler and the unmasked line must stay, or
  // that port would stop receiving and sending.
  bool shared = false;
  for (int other = 1; other <= 4; ++other)
    if (other != port && state(other).open && irqOf(other) == irq) shared = true;
  if (!shared) {
    io.out(kPicMask, static_cast<uint8_t>(io.in(kPicMask) | (1 << irq)));
    if (savedVectors_[irq]) cpu.setVector(irq + 8, savedVectors_[irq]);
    savedVectors_[irq].reset();
  }
  clearPending(base);
  p.input.clear();
  p.output.clear();
  p.input.shrink_to_fit();
  p.output.shrink_to_fit();
  // The modem control register stays as it is: DTR up, the caller stays connected.
  cpu.sti();
}

void InternalSerial::closeAll() {
  for (int port = 1; port <= 4; ++port) closePort(port);
}

void InternalSerial::lineSetting(int port, long speed, int dataBits, char parity, int stopBits) {
  if (!isOpen(port)) return;
  IoBus& io = machine_.bus();
  Cpu& cpu = machine_.cpu();
  const uint16_t base = baseOf(port);
  speed = std::clamp(speed, 50L, 115200L);
  // Divides rounding to nearest: 9600 gives (115200 + 4800) / 9600 = 12. The clamp above rules out
  // division by zero and keeps the result at 2304 or less, so it fits 16 bits.
  const auto divisor = static_cast<uint16_t>((115200 + speed / 2) / speed);
  uint8_t parityBits = 0x00;
  switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'O': parityBits = 0x08; break;
    case 'E': parityBits = 0x18; break;
    case 'M': parityBits = 0x28; break;
    case 'S': parityBits = 0x38; break;
    default: break;
  }
  const uint8_t stopBitsCode = stopBits == 2 ? 0x04 : 0x00;
  const uint8_t dataBitsCode = (dataBits >= 5 && dataBits <= 8) ? static_cast<uint8_t>(dataBits - 5) : 3;
  const uint8_t lcr = static_cast<uint8_t>(parityBits | stopBitsCode | dataBitsCode);
  cpu.cli();
  io.in(base + LSR);
  io.in(base + RBR);
  io.out(base + LCR, lcr);
  // With bit 7 set, offsets 0 and 1 address the divisor latch instead of the data and IER
  // registers. It must be cleared again afterwards; 8N1 goes 03h, 83h, 03h.
  io.out(base + LCR, static_cast<uint8_t>(lcr | 0x80));
  io.out(base + 0, static_cast<uint8_t>(divisor & 0xFF));
  io.out(base + 1, static_cast<uint8_t>(divisor >> 8));
  io.out(base + LCR, lcr);
  clearPending(base);
  io.out(base + MCR, 0x0B);  // DTR, RTS, OUT2
  Port& p = state(port);
  // Whatever either ring still held is discarded, so output that matters has to be drained before
  // the speed changes.
  p.inHead = p.inTail = p.outHead = p.outTail = 0;
  p.status = kInputEmpty | kOutputEmpty;
  cpu.sti();
}

bool InternalSerial::transmitOn(int port) { return machine_.bus().in(baseOf(port) + IER) & 0x02; }

// Switching IER bit 1 off and on makes an 8250 with an empty transmitter raise its interrupt
// again, so output does not stall after another cause was served. If the bit was off, it stays
// off.
void InternalSerial::rearm(uint16_t base) {
  IoBus& io = machine_.bus();
  const uint8_t ier = io.in(base + IER);
  io.out(base + IER, static_cast<uint8_t>(ier & ~0x02));
  io.out(base + IER, ier);
}

// One handler for every open port on both lines: handle causes until no open port
// has one pending, then end the interrupt.
void InternalSerial::interrupt() {
  IoBus& io = machine_.bus();
  // After each cause the scan restarts at port 1, and only a pass that finds nothing ends the
  // loop. The guard bounds it if a cause never clears.
  for (int guard = 0; guard < 1 << 20; ++guard) {
    bool handled = false;
    for (int port = 1; port <= 4 && !handled; ++port) {
      Port& p = state(port);
      if (!p.open) continue;
      const uint16_t base = baseOf(port);
      const uint8_t iir = io.in(base + IIR);
      // IIR bit 0 set means that this port has nothing pending.
      if (iir & 0x01) continue;
      handled = true;
      switch (iir & 0x06) {
        case 0x04: {  // received data
          // Read even when the ring is full, because the read is what clears the cause.
          const uint8_t b = io.in(base + RBR);
          p.status &= static_cast<uint8_t>(~kInputEmpty);
          if (p.status & kInputOverrun) {
            p.status |= kLostAfterOverrun;
          } else {
            p.inHead = static_cast<uint16_t>((p.inHead + 1) % p.input.size());
            p.input[p.inHead] = b;
            // Equal indices mean full here but empty elsewhere, so the flags decide. With 2048
            // slots, the 2048th unread byte brings the head back to the tail and is kept; later
            // ones are dropped until receive() frees a slot.
            if (p.inHead == p.inTail) p.status |= kInputOverrun;
          }
          rearm(base);
          break;
        }
        case 0x02:  // transmitter empty
          if (!(p.status & kOutputEmpty)) {
            p.outTail = static_cast<uint16_t>((p.outTail + 1) % p.output.size());
            // Offset 0 is the transmit register when written.
            io.out(base + RBR, p.output[p.outTail]);
            if (p.outTail == p.outHead) p.status |= kOutputEmpty;
          }
          p.status &= static_cast<uint8_t>(~(kOutputFull | kLostOutputFull));
          [[fallthrough]];
        case 0x00: {  // modem status change
          io.in(base + MSR);
          const uint8_t ier = io.in(base + IER);
          // The transmitter interrupt stays on only while bytes are queued. drain() relies on it
          // going off with the last one.
          io.out(base + IER, (p.status & kOutputEmpty) ? static_cast<uint8_t>(ier & ~0x02)
                                                      : static_cast<uint8_t>(ier | 0x02));
          break;
        }
        case 0x06:  // line status change
          io.in(base + LSR);
          rearm(base);
          break;
      }
    }
    if (!handled) break;
  }
  io.out(kPicCommand, Pic8259::kEoi);
}

// --- the door's operations on the current port ---

void InternalSerial::open(int port) {
  // Closing everything first leaves one port in use at a time. With an invalid number current_
  // keeps its old value, but that port is now closed.
  closeAll();
  ready_ = false;
  if (!valid(port)) return;
  current_ = port;
  ready_ = openPort(port, kInputSize, kOutputSize);
}

void InternalSerial::setSpeed(long bitsPerSecond) { lineSetting(current_, bitsPerSecond, 8, 'N', 1); }

void InternalSerial::send(uint8_t byte) {
  if (!isOpen(current_)) return;
  Port& p = state(current_);
  Line* line = machine_.uart(current_).line();
  machine_.service();
  // Waits for room only while a caller is there to take the bytes.
  while (p.status & (kOutputFull | kLostOutputFull)) {
    // The byte is dropped when the ring is full and carrier is gone; with room left, it is queued
    // even without carrier.
    if (!carrier()) return;
    if (line) line->flush();
    clock_.pauseMs(1);
    machine_.service();
  }
  Cpu& cpu = machine_.cpu();
  cpu.cli();
  p.outHead = static_cast<uint16_t>((p.outHead + 1) % p.output.size());
  p.output[p.outHead] = byte;
  if (p.outHead == p.outTail) p.status |= kOutputFull;
  p.status &= static_cast<uint8_t>(~kOutputEmpty);
  IoBus& io = machine_.bus();
  const uint16_t base = baseOf(current_);
  // Enabling the interrupt after the byte is stored starts an idle transmitter; the handler then
  // takes the byte from the ring.
  io.out(base + IER, static_cast<uint8_t>(io.in(base + IER) | 0x02));
  cpu.sti();
}

// Returns 0 for an empty ring as well as for a real zero byte, so ask charWaiting() first.
uint8_t InternalSerial::receive() {
  if (!isOpen(current_)) return 0;
  machine_.service();
  Port& p = state(current_);
  Cpu& cpu = machine_.cpu();
  cpu.cli();
  uint8_t b = 0;
  if (!(p.status & kInputEmpty)) {
    p.inTail = static_cast<uint16_t>((p.inTail + 1) % p.input.size());
    b = p.input[p.inTail];
    p.status &= static_cast<uint8_t>(~(kInputOverrun | kLostAfterOverrun));
    if (p.inTail == p.inHead) p.status |= kInputEmpty;
  }
  cpu.sti();
  return b;
}

bool InternalSerial::charWaiting() {
  if (!isOpen(current_)) return false;
  machine_.service();
  return !(state(current_).status & kInputEmpty);
}

bool InternalSerial::carrier() {
  if (!isOpen(current_)) return false;
  machine_.service();
  return machine_.bus().in(baseOf(current_) + MSR) & 0x80;
}

// Waits until the ring is empty and the transmitter interrupt is off, then lets the
// line send what it holds. Never waits without a caller, and never longer than twice
// the time the pending bytes need at the line speed (at least 2 s).
void InternalSerial::drain() {
  if (!isOpen(current_)) return;
  Port& p = state(current_);
  Line* line = machine_.uart(current_).line();
  const long speed = line && line->speed() > 0 ? line->speed() : 115200;
  // Equal indices count as 0, so a full ring adds its size. Head 5 and tail 120 of 128 give 13
  // pending.
  const int pending = (p.outHead - p.outTail + static_cast<int>(p.output.size())) % static_cast<int>(p.output.size()) +
                      ((p.status & kOutputFull) ? static_cast<int>(p.output.size()) : 0);
  // Ten bits per byte, doubled: 128 bytes at 300 bps allow 8533 ms, while 13 bytes at 2400 need
  // 108 and get the 2000 minimum.
  const int64_t bound = std::max<int64_t>(kMinDrainMs, int64_t{pending} * 10 * 1000 * 2 / speed);
  const int64_t deadline = clock_.monotonicMs() + bound;
  machine_.service();
  while (carrier() && !((p.status & kOutputEmpty) && !transmitOn(current_)) && clock_.monotonicMs() < deadline) {
    if (line) line->flush();
    clock_.pauseMs(1);
    machine_.service();
  }
  if (line && carrier()) line->drain();
}

void InternalSerial::purgeOutput() {
  if (!isOpen(current_)) return;
  Port& p = state(current_);
  Cpu& cpu = machine_.cpu();
  cpu.cli();
  // The ring is emptied before the line, so the handler cannot refill the line from it. A
  // transmitter interrupt still enabled finds nothing to send and switches itself off.
  p.outTail = p.outHead;
  p.status = static_cast<uint8_t>((p.status | kOutputEmpty) & ~(kOutputFull | kLostOutputFull));
  cpu.sti();
  if (Line* line = machine_.uart(current_).line()) line->purgeOutput();
}

// Empties the input ring and what the line has queued, so stacked keys are gone.
void InternalSerial::purgeInput() {
  if (!isOpen(current_)) return;
  if (Line* line = machine_.uart(current_).line()) line->purgeInput();
  Port& p = state(current_);
  Cpu& cpu = machine_.cpu();
  cpu.cli();
  machine_.bus().in(baseOf(current_) + RBR);  // a byte already in the UART goes too
  p.inTail = p.inHead;
  p.status = static_cast<uint8_t>((p.status | kInputEmpty) & ~(kInputOverrun | kLostAfterOverrun));
  cpu.sti();
}

void InternalSerial::close() {
  ready_ = false;
  closeAll();
}

void InternalSerial::setDtr(bool on) {
  if (!isOpen(current_)) return;
  IoBus& io = machine_.bus();
  const uint16_t base = baseOf(current_);
  Cpu& cpu = machine_.cpu();
  cpu.cli();
  // Read and written back so that RTS and OUT2 keep their state.
  const uint8_t mcr = io.in(base + MCR);
  io.out(base + MCR, on ? static_cast<uint8_t>(mcr | 0x01) : static_cast<uint8_t>(mcr & ~0x01));
  cpu.sti();
}

void InternalSerial::flush() {
  // Does not require an open port, so a line's buffered output can still be written after close().
  if (!valid(current_)) return;
  machine_.service();
  if (Line* line = machine_.uart(current_).line()) line->flush();
}

}  // namespace vx
