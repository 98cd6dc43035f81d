// Shared pieces of the communication tests: a link that records the game's markers, a
// player whose value is exactly his credits, and helpers for bytes on disk.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/LinkHooks.h"
#include "tests/support/GameFixture.h"

namespace vx::test {

// Records beginScreen/endScreen/pushMenu/popMenu/sendMessage as short words.
class RecordingLink : public LinkHooks {
 public:
  void beginScreen(int n) override { calls.push_back("begin " + std::to_string(n)); }
  void endScreen() override { calls.push_back("end"); }
  void pushMenu(uint8_t code) override { calls.push_back("push " + std::to_string(code)); }
  void popMenu() override { calls.push_back("pop"); }
  void sendMessage(uint8_t kind, std::string_view text) override {
    calls.push_back("message " + std::to_string(kind) + " " + std::string(text));
  }
  std::vector<std::string> calls;
};

// A little-endian 16-bit number at offset.
inline void putWord(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// A counted string at offset: the length byte, then the characters.
inline void putCounted(std::vector<uint8_t>& b, size_t at, std::string_view text) {
  b[at] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) b[at + 1 + i] = static_cast<uint8_t>(text[i]);
}

class CommsFixture : public GameFixture {
 public:
  explicit CommsFixture(const Options& options = {}) : GameFixture(options) {}

  // A player whose value is his credits alone: no ship, no fighters, no tickets.
  UserRecord& worth(int n, const std::string& alias, int32_t credits) {
    UserRecord& p = addPlayer(n, alias + " REAL", alias);
    p.holds = 0;
    p.fighters = 0;
    p.lotteryTickets = 0;
    p.credits = credits;
    return p;
  }
  // Team t in use with the given members (captain first).
  TeamRecord& team(int t, const std::string& name, const std::string& password, std::vector<int> members) {
    TeamRecord& r = universe.teams[t];
    r = TeamRecord{};
    r.name.set(name);
    r.password.set(password);
    r.memberCount = static_cast<uint8_t>(members.size());
    for (size_t i = 0; i < members.size(); ++i) r.members[static_cast<int>(i) + 1] = static_cast<int16_t>(members[i]);
    return r;
  }
  std::string fileText(const std::string& name) const { return fs.text(name); }
  std::vector<uint8_t> fileBytes(const std::string& name) const { return fs.get(name).value_or(std::vector<uint8_t>{}); }
};

class CommsTest : public ::testing::Test, public CommsFixture {};

// A caller without ANSI: no colour codes, no input fields drawn.
class PlainCommsTest : public ::testing::Test, public CommsFixture {
 public:
  PlainCommsTest() : CommsFixture(Options{.ansi = false}) {}
};

}  // namespace vx::test
