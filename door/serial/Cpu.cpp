#include "door/serial/Cpu.h"

namespace vx {

void BiosStub::handle() {
  calls_++;
  const int irq = vector_ - 8;
  if (irq >= 0 && irq < 8)
    pic_.write(Pic8259::kMaskPort, static_cast<uint8_t>(pic_.read(Pic8259::kMaskPort) | (1 << irq)));
  pic_.write(Pic8259::kCommandPort, Pic8259::kEoi);
}

Cpu::Cpu(Pic8259& pic) : pic_(pic) {
  for (int n = 0; n < 256; ++n) vectors_[n] = std::make_shared<BiosStub>(pic, n);
}

void Cpu::deliver() {
  if (delivering_) return;  // a handler that enables interrupts does not nest here
  delivering_ = true;
  // A handler that never ends its interrupt cannot loop forever: the line stays in
  // service and pending() answers -1.
  for (int guard = 0; guard < 100000 && interruptsEnabled_; ++guard) {
    const int irq = pic_.pending();
    if (irq < 0) break;
    pic_.acknowledge(irq);
    interruptsEnabled_ = false;  // the processor clears IF on entry
    const auto handler = vectors_[irq + 8];
    handler->handle();
    interruptsEnabled_ = true;  // IRET
  }
  delivering_ = false;
}

}  // namespace vx
