// The 8259 interrupt controller of the PC: mask register at 21h, end-of-interrupt
// command 20h at port 20h, an in-service bit per line. Interrupt lines are levels
// reported by the devices wired to them (several devices may share one line).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "door/serial/IoBus.h"

namespace vx {

class Pic8259 final : public IoDevice {
 public:
  static constexpr uint16_t kCommandPort = 0x20, kMaskPort = 0x21;
  static constexpr uint8_t kEoi = 0x20;
  // As the BIOS leaves it: timer, keyboard, cascade and diskette unmasked.
  static constexpr uint8_t kBootMask = 0xB8;

  // Wires a device's interrupt output to line irq (0..7).
  void connect(int irq, std::function<bool()> level) { sources_[irq & 7].push_back(std::move(level)); }

  bool decodes(uint16_t port) const override { return port == kCommandPort || port == kMaskPort; }
  uint8_t read(uint16_t port) override { return port == kMaskPort ? mask_ : inService_; }
  void write(uint16_t port, uint8_t value) override;

  // The line the CPU would be interrupted by now, or -1: requested, not masked, and
  // no line of the same or higher priority in service.
  int pending() const;
  void acknowledge(int irq) { inService_ |= static_cast<uint8_t>(1 << irq); }

  uint8_t mask() const { return mask_; }
  uint8_t inService() const { return inService_; }
  bool requested(int irq) const;

 private:
  std::array<std::vector<std::function<bool()>>, 8> sources_;
  uint8_t mask_ = kBootMask;
  uint8_t inService_ = 0;
};

}  // namespace vx
