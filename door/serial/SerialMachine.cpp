#include "door/serial/SerialMachine.h"

namespace vx {

namespace {
struct PortEntry {
  uint16_t base;
  int irq;
};
constexpr PortEntry kPorts[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};
}  // namespace

SerialMachine::SerialMachine(Clock& clock) : clock_(clock), cpu_(pic_) {
  bus_.attach(&pic_);
  for (int i = 0; i < 4; ++i) {
    uarts_[i] = std::make_unique<Uart8250>(kPorts[i].base, kPorts[i].irq);
    Uart8250* u = uarts_[i].get();
    bus_.attach(u);
    pic_.connect(kPorts[i].irq, [u] { return u->interruptLine(); });
  }
}

void SerialMachine::service() {
  if (!cpu_.interruptsEnabled()) return;  // inside a section with interrupts off, time stands still
  const double now = static_cast<double>(clock_.monotonicMs());
  for (auto& u : uarts_) {
    u->sampleModem();
    cpu_.deliver();
    // Each due byte is followed by the interrupt it raises, as it would be on the PC.
    for (int guard = 0; guard < 65536 && u->arrivalDue(now); ++guard) {
      u->arriveOne();
      cpu_.deliver();
    }
  }
  cpu_.deliver();
}

}  // namespace vx
