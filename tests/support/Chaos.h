// Pieces for randomised black-box runs: a small seeded generator whose sequence is the
// same on every platform and library (so a printed seed replays), text helpers for a
// caller's byte stream, and a stack dump of a program that stopped answering.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

// SplitMix64: tiny, fast, and defined bit for bit.
class ChaosRandom {
 public:
  explicit ChaosRandom(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // 0..n-1 (0 when n <= 0).
  int below(int n);
  // a..b inclusive.
  int between(int a, int b) { return a + below(b - a + 1); }
  bool percent(int p) { return below(100) < p; }
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[static_cast<size_t>(below(static_cast<int>(from.size())))];
  }

 private:
  uint64_t state_;
};

// The text with ANSI escape sequences (ESC [ ... final byte) taken out.
std::string stripAnsi(std::string_view bytes);

// The last n bytes of a text (all of it when shorter).
std::string lastBytes(std::string_view bytes, size_t n);

// Every thread's stack of a running process, through gdb when it is installed; a note
// saying why not otherwise. Bounded to a few seconds.
std::string stackTraceOf(pid_t pid);

}  // namespace vx::test
