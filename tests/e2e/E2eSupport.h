// Shared pieces of the end-to-end tests: a game directory seeded from the shipped
// defaults, a control file, drop files, and the real vexion on a pseudo-terminal.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Pty.h"

namespace vx::test {

// The shipped control file with a few keys replaced or added: each entry is a whole
// line ("BBSTYPE QUICK"); a line with the same key is taken out of the shipped file.
std::string controlFile(const std::vector<std::string>& keys);

// A DORINFO1.DEF drop file for a caller on COM1 at 9600 with the given name,
// graphics value (0 plain, 1 plain, 2 ANSI) and minutes left.
std::string dorInfo(const std::string& first, const std::string& last, int graphics, int minutes);

// The game run as a board starts it: in dir, with the given arguments.
std::unique_ptr<PtyProcess> startVexion(const TempDir& dir, const std::vector<std::string>& args,
                                        std::vector<std::string> env = {});

// Little-endian fields of the record files.
inline int32_t get32(const std::string& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
inline int get16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}
inline void put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// The caller's stream without its CRs.
inline std::string plain(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

// A caller on a new pseudo-terminal line with a DORINFO1.DEF drop file (Ada Byron,
// plain text, 60 minutes), the real vexion answering in dir.
class CallerFixture : public ::testing::Test {
 protected:
  void start() {
    linePtr = std::make_unique<PtyPair>();
    dir.write("VEXION.CTL", controlFile({"BBSTYPE QUICK", "COMDEVICE 1 " + line().slavePath()}));
    dir.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 0, 60));
    vexion = startVexion(dir, {"1"});
  }
  PtyPair& line() { return *linePtr; }
  // Waits for the text on the caller's line, meanwhile draining the local screen's
  // output, which would otherwise fill its terminal and stall the game.
  bool expect(const std::string& text, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 60) {
      if (line().expect(text, 50)) return true;
      vexion->output().settle(10);
    }
    return false;
  }
  std::string seen() { return plain(line().received().all()); }
  std::string all() { return visible(line().received().all()); }

  TempDir dir;
  std::unique_ptr<PtyPair> linePtr;
  std::unique_ptr<PtyProcess> vexion;
};

}  // namespace vx::test
