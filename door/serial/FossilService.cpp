#include "door/serial/FossilService.h"

namespace vx {

namespace {
// Line status (AH): bit 0 data ready, bit 5 transmit holding register empty, bit 6
// transmitter empty; bit 7 reports a failed send or receive. Modem status (AL): bit 7
// carrier detect; bit 3 is always set, as real drivers report it.
constexpr uint8_t kDataReady = 0x01, kThre = 0x20, kTemt = 0x40, kTimeout = 0x80;
constexpr uint8_t kDcd = 0x80, kAlwaysSet = 0x08;
constexpr int kReceivePollMs = 10;
}  // namespace

void FossilService::attach(int dx, Line* line) {
  if (dx < 0 || dx >= kPorts) return;
  ports_[dx].line = line;
  if (!line) ports_[dx].active = false;
}

FossilService::Port* FossilService::port(uint16_t dx) {
  if (dx >= kPorts) return nullptr;
  return &ports_[dx];
}

uint16_t FossilService::status(Port& p) {
  uint8_t ah = kThre | kTemt;
  uint8_t al = kAlwaysSet;
  if (p.line) {
    if (p.line->byteWaiting()) ah |= kDataReady;
    if (p.line->carrier()) al |= kDcd;
  }
  return static_cast<uint16_t>((ah << 8) | al);
}

void FossilService::int14(Regs& r) {
  Port* p = port(r.dx);
  if (!p) return;
  Line* line = p->line;
  switch (r.ah()) {
    case 0x00:  // set speed and framing: recorded; a locked port keeps the board's speed
      p->speedCode = r.al();
      r.ax = status(*p);
      break;
    case 0x01: {  // send, waiting until the line takes it
      const uint8_t b = r.al();
      // The byte goes to the device even without carrier: a modem in command mode
      // takes its commands so (a caller's line drops bytes nobody is there for).
      const bool carrier = line && line->carrier();
      if (line) line->send(b);
      if (carrier)
        r.ax = static_cast<uint16_t>((status(*p) & 0xFF00) | b);
      else
        r.ax = static_cast<uint16_t>(((kTimeout | kThre | kTemt) << 8) | b);
      break;
    }
    case 0x02: {  // receive, waiting for a byte while the caller is there
      int b = -1;
      while (line && (b = line->receive()) < 0 && line->carrier()) {
        line->flush();
        clock_.pauseMs(kReceivePollMs);
      }
      if (b >= 0)
        r.ax = static_cast<uint16_t>(b);
      else
        r.ax = static_cast<uint16_t>(kTimeout << 8);
      break;
    }
    case 0x03:
      r.ax = status(*p);
      break;
    case 0x04:  // initialise
      if (line) {
        p->active = true;
        line->setDtr(true);
        r.ax = kSignature;
        r.bx = 0x050A;  // revision 5, highest function 0Ah
      }
      break;
    case 0x05:  // de-initialise; DTR is left as it is
      if (line) line->flush();
      p->active = false;
      break;
    case 0x06:  // DTR: AL 1 raises, 0 lowers
      if (line) line->setDtr(r.al() != 0);
      break;
    case 0x08:
      if (line) line->drain();
      break;
    case 0x09:
      if (line) line->purgeOutput();
      break;
    case 0x0A:
      if (line) line->purgeInput();
      break;
    default:
      break;
  }
}

void FossilService::flush(int dx) {
  if (dx < 0 || dx >= kPorts || !ports_[dx].line) return;
  ports_[dx].line->flush();
}

int FossilService::speedCode(int dx) const { return dx >= 0 && dx < kPorts ? ports_[dx].speedCode : -1; }

bool FossilService::active(int dx) const { return dx >= 0 && dx < kPorts && ports_[dx].active; }

}  // namespace vx
