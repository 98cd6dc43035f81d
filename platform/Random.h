// The program's random source. One per program, passed to whatever draws.
#pragma once
#include <cstdint>

namespace vx {

class Random {
 public:
  virtual ~Random() = default;
  // random(n): a whole number 0..n-1; n <= 0 gives 0 (and draws nothing).
  virtual int below(int n) = 0;
  // random(a..b): a whole number a..b inclusive.
  int range(int lo, int hi) { return lo + below(hi - lo + 1); }
};

// PCG32 (XSH RR, O'Neill 2014): 64-bit state, 32-bit output. Implemented here rather
// than taken from <random>, whose distributions differ between standard libraries, so
// a VEXION_SEED run gives the same game everywhere. below(n) = (next32() * n) >> 32.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(uint64_t seed) { reseed(seed); }

  void reseed(uint64_t seed) {
    state_ = 0;
    next32();
    state_ += seed;
    next32();
  }

  uint32_t next32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  int below(int n) override {
    if (n <= 0) return 0;
    return static_cast<int>((static_cast<uint64_t>(next32()) * static_cast<uint64_t>(n)) >> 32);
  }

 private:
  static constexpr uint64_t kIncrement = 1442695040888963407ULL;
  uint64_t state_ = 0;
};

}  // namespace vx
