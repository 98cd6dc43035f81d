// The parts of a PC the built-in serial driver programs: the I/O bus, the interrupt
// controller, the processor's interrupt handling and the four UARTs of COM1..COM4
// (3F8h IRQ 4, 2F8h IRQ 3, 3E8h IRQ 4, 2E8h IRQ 3).
#pragma once
#include <array>
#include <memory>

#include "door/serial/Cpu.h"
#include "door/serial/IoBus.h"
#include "door/serial/Pic8259.h"
#include "door/serial/Uart8250.h"
#include "platform/Clock.h"

namespace vx {

class SerialMachine {
 public:
  explicit SerialMachine(Clock& clock);
  SerialMachine(const SerialMachine&) = delete;
  SerialMachine& operator=(const SerialMachine&) = delete;

  IoBus& bus() { return bus_; }
  Cpu& cpu() { return cpu_; }
  Pic8259& pic() { return pic_; }
  Uart8250& uart(int port) { return *uarts_[(port - 1) & 3]; }  // port 1..4

  // Lets time pass for the devices: received bytes that are due arrive, carrier
  // changes are seen, and pending interrupts are delivered (while enabled).
  void service();

 private:
  Clock& clock_;
  PortBus bus_;
  Pic8259 pic_;
  Cpu cpu_;
  std::array<std::unique_ptr<Uart8250>, 4> uarts_;
};

}  // namespace vx
