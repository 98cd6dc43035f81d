// Free memory, as the memory report shows it.
#pragma once
#include <cstdint>

namespace vx {

class MemoryProbe {
 public:
  virtual ~MemoryProbe() = default;
  virtual int32_t freeBytes() = 0;
};

// The notional free memory of the game's screens: a fixed figure, so screens are stable.
class FixedMemoryProbe final : public MemoryProbe {
 public:
  explicit FixedMemoryProbe(int32_t bytes = 655360) : bytes_(bytes) {}
  int32_t freeBytes() override { return bytes_; }

 private:
  int32_t bytes_;
};

}  // namespace vx
