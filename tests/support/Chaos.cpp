/*
 * Supplies repeatable random numbers, trims captured output and fetches stack traces through gdb.
 * The generator's one piece of state moves on with each next(), so a replay needs the same calls
 * in the same order.
 */
#include "tests/support/Chaos.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>

namespace vx::test {

uint64_t ChaosRandom::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int ChaosRandom::below(int n) {
  // Nothing is drawn here, so an empty range leaves the sequence where it was.
  if (n <= 0) return 0;
  return static_cast<int>(next() % static_cast<uint64_t>(n));
}

std::string stripAnsi(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t j = i + 2;
      // Bytes 0x20 to 0x3F are parameters: in "\x1b[0;31mA" j stops at the m and only A is kept. A
      // sequence cut off by the end is dropped.
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
             static_cast<unsigned char>(bytes[j]) < 0x40)
        ++j;
      i = j;  // the final byte goes too
      continue;
    }
    out.push_back(bytes[i]);
  }
  return out;
}

std::string lastBytes(std::string_view bytes, size_t n) {
  return std::string(bytes.size() > n ? bytes.substr(bytes.size() - n) : bytes);
}

std::string stackTraceOf(pid_t pid) {
  if (access("/usr/bin/gdb", X_OK) != 0) return "(gdb is not installed: no stack trace)";
  const std::string command = "timeout 20 /usr/bin/gdb -p " + std::to_string(pid) +
                              " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' 2>&1";
  // The deleter runs pclose() on every way out, even if growing the string throws.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "(gdb could not be started)";
  std::string out;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  return out;
}

}  // namespace vx::test
