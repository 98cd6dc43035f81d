#include "door/serial/Pic8259.h"

namespace vx {

void Pic8259::write(uint16_t port, uint8_t value) {
  if (port == kMaskPort) {
    mask_ = value;
    return;
  }
  if (value == kEoi) {  // non-specific: the highest-priority line in service ends
    for (int i = 0; i < 8; ++i)
      if (inService_ & (1 << i)) {
        inService_ = static_cast<uint8_t>(inService_ & ~(1 << i));
        return;
      }
  }
}

bool Pic8259::requested(int irq) const {
  for (const auto& level : sources_[irq])
    if (level()) return true;
  return false;
}

int Pic8259::pending() const {
  for (int i = 0; i < 8; ++i) {
    if (inService_ & (1 << i)) return -1;  // same or lower priority waits for its EOI
    if (!(mask_ & (1 << i)) && requested(i)) return i;
  }
  return -1;
}

}  // namespace vx
