// The link over arbitrary bytes: the terminal's packet dispatcher fed whatever a door
// (or line noise) sends, and the door fed whatever a terminal answers. Neither may
// crash, write outside its directory, or wait without end.
#include <string>
#include <vector>

#include "platform/FileLocator.h"
#include "platform/TextScreen.h"
#include "terminal/DoorLink.h"
#include "terminal/LinkProtocol.h"
#include "terminal/RemoteMenuBlock.h"
#include "terminal/TerminalLink.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/LinkFuzzSupport.h"

namespace {

using vx::fuzz::BudgetWaiter;
using vx::fuzz::EndlessKeys;
using vx::fuzz::ScriptLine;
using vx::fuzz::StepClock;
using vx::fuzz::WaitedTooLong;

class NullDisplay : public vx::TerminalDisplay {
 public:
  void show(uint8_t) override { ++shown; }
  void setForeground(uint8_t c) override { VX_FUZZ_CHECK(c <= 255); }
  void setBackground(uint8_t) override {}
  size_t shown = 0;
};

// Finds nothing and refuses every append, so the door has to manage without any file.
class NoFiles : public vx::FileLocator {
 public:
  std::optional<std::string> find(const std::string&) override { return std::nullopt; }
  std::optional<std::string> readAll(const std::string&) override { return std::nullopt; }
  bool append(const std::string&, const std::string&) override { return false; }
};

// Every wait is bounded by the bytes that keep it going: at most a minute per byte of
// input, plus the longest silent ending (an Xmodem receive that gives up).
int64_t limitFor(size_t n) { return (static_cast<int64_t>(n) + 10) * 60 * 1000; }

// Plays the input to one serviceLine call and then checks what the terminal is left with. Time is
// simulated, so waits of minutes cost nothing, and one that goes past the limit ends in an
// exception.
void runTerminal(const uint8_t* d, size_t n, bool hangUpAtEnd) {
  ScriptLine line(d, n, hangUpAtEnd);
  vx::LineChannel channel(line);
  StepClock clock;
  // Empty input allows ten simulated minutes, and five bytes allow fifteen.
  BudgetWaiter waiter(clock, limitFor(n));
  vx::TextScreen screen;
  EndlessKeys keys;
  NullDisplay display;
  vx::TerminalLink term({channel, clock, waiter, screen, keys, display, vx::fuzz::scratchDirectory()});
  // Bit 0 of the first byte sets the option, and the line still plays that byte to the terminal.
  term.setOptions(n > 0 ? d[0] & 1 : 0);
  try {
    term.serviceLine();
  } catch (const WaitedTooLong&) {
    // A string literal is never null, so its negation is always false: the check fails and carries
    // the text into the failure message.
    VX_FUZZ_CHECK(!"the terminal waited without end");
  }
  VX_FUZZ_CHECK(term.eventLog().size() <= vx::TerminalLink::kEventLogLines);
  // Must hold whatever name an identity packet brought.
  VX_FUZZ_CHECK(vx::isBareGameId(term.gameId()));
  VX_FUZZ_CHECK(screen.rowText(12) == std::string(80, ' '));  // every window closed again
}

// The peer hangs up when its bytes are used up.
void linkTerminalPackets(const uint8_t* d, size_t n) { runTerminal(d, n, true); }
// The peer falls silent but stays connected.
void linkTerminalSilent(const uint8_t* d, size_t n) { runTerminal(d, n, false); }

// The door runs its exchanges against the bytes as the terminal's answers.
void linkDoorReplies(const uint8_t* d, size_t n) {
  ScriptLine line(d, n, false);
  vx::LineChannel channel(line);
  StepClock clock;
  // The door makes many exchanges in one run, so it gets an hour on top: 70 simulated minutes for
  // empty input.
  BudgetWaiter waiter(clock, limitFor(n) + 60LL * 60 * 1000);
  vx::TextScreen screen;
  EndlessKeys keys;
  NoFiles files;
  vx::DoorState state;
  state.statusTitle = "Vextrion";
  state.baudRate = 2400;
  vx::DoorLink link({state, channel, clock, waiter, screen, keys, files, vx::fuzz::scratchDirectory()});
  try {
    // No result is looked at, so each later exchange runs even when the replies have spoiled an
    // earlier one.
    link.linkOn();
    // The second round sends screen 5 again with the same 600 bytes, so a repeated screen is tried
    // as well as a new one.
    for (int round = 0; round < 2; ++round) {
      link.beginScreen(5);
      for (int i = 0; i < 600; ++i) link.captureOutput(static_cast<uint8_t>('a' + i % 26));
      link.endScreen();
    }
    link.pushMenu(3);
    link.sendMessage(1, "mail");
    link.remoteMenu(vx::preferencesMenu(true, false, true, false).bytes());
    link.menuOptions();
    link.menuValue(2);
    link.sendLineCode(7, true);
    // Pairs with pushMenu(3) above; the depth is checked after both.
    link.popMenu();
    link.linkOff();
  } catch (const WaitedTooLong&) {
    VX_FUZZ_CHECK(!"the door waited without end");
  }
  VX_FUZZ_CHECK(link.pushBack().size() <= vx::DoorLink::kPushBackSize);
  VX_FUZZ_CHECK(link.menuDepth() >= 0 && link.menuDepth() <= vx::DoorLink::kMenuStackDepth);
  // linkOff must end the link even if the terminal never answered properly.
  VX_FUZZ_CHECK(!link.active());
}

// Each number in head becomes one byte, followed by the body and, unless eot is false, a closing
// 0x04. For example, packet({1, 'D', 5, 5}) gives 01 44 05 05 04.
std::string packet(std::initializer_list<int> head, const std::string& body = {}, bool eot = true) {
  std::string out;
  for (int b : head) out += static_cast<char>(b);
  out += body;
  if (eot) out += '\x04';
  return out;
}

[[maybe_unused]] std::vector<std::string> terminalSeeds() {
  // The last four head bytes hold the body length, low byte twice and then high byte twice.
  // "Vextrion" has 8 characters, hence 8, 8, 0, 0; the 400 bytes further down are 0x0190, hence
  // 0x90, 0x90, 1, 1.
  const std::string identity = packet({1, 'S', 255, 255, 8, 8, 0, 0}, "Vextrion");
  std::string menu = "\x01NN";
  const auto block = vx::preferencesMenu(true, false, true, false).bytes();
  menu.append(reinterpret_cast<const char*>(block.data()), block.size());
  // The sum covers the menu block alone, without the three bytes in front of it.
  menu += static_cast<char>(vx::sum8(block.data(), block.size()));
  menu += '\x04';
  // Block number 1 is followed by its complement, 255 - 1 = 0xFE, then 128 data bytes and their
  // sum.
  std::string xmodemBlock = "\x01\x01\xFE" + std::string(128, 'h');
  xmodemBlock += static_cast<char>(vx::sum8(std::string(128, 'h')));
  return {
      "Welcome [ZELINK is off] Command: ",
      identity + packet({1, 'S', 5, 5, 3, 3, 0, 0}, "abc") + packet({1, 'T', 5, 5, 0, 0, 0, 0}) +
          packet({1, 'D', 5, 5}),
      identity + packet({1, 'Z', 9, 9, 0x90, 0x90, 1, 1}, std::string(400, 'z')) + packet({1, 'D', 9, 9}),
      identity + packet({1, 'M', 2, 2, 5, 5, 0, 0}, "Hello") + "\x01" "F\x0E" "\x01" "B\x01" "\x01H\x0D",
      identity + packet({1, 'W', 1, 89}) + packet({1, 'L', 2, 79}) + packet({1, 'U', 10, 0, 0, 60, 10, 5, 30, 0, 0}),
      identity + packet({1, 'A'}, "Vextrion.HLP" + std::string("\x80\x00\x00\x00\x33", 5)),
      identity + packet({1, 'X', 'S'}, "Vextrion.HLP\x1D") + xmodemBlock + "\x04\x04",
      identity + "\x01" "3" + menu + "\x01" "1" "\x01" "2" "\x01" "4\x01",
      "\x01V\x01I\x01OFF\x01Q\x01",
  };
}

[[maybe_unused]] std::vector<std::string> doorSeeds() {
  return {std::string("\x06\x16\x16\x01\x01", 5) + "\x15\x06" "\x06\x06" "\x06" "\x06\x06\x06" "\x05\x05" "\x07\xCF\x07\xCF",
          std::string("\x06\x14\x14", 3) + "ab\x06" "c\x15\x06",
          std::string("\x18\x18\x18\x06\x16\x15\x16\x16", 8)};
}

// libFuzzer: the first byte chooses the side.
void linkAny(const uint8_t* d, size_t n) {
  if (n == 0) return;
  switch (d[0] % 3) {
    case 0: linkTerminalPackets(d + 1, n - 1); break;
    case 1: linkTerminalSilent(d + 1, n - 1); break;
    default: linkDoorReplies(d + 1, n - 1); break;
  }
}

[[maybe_unused]] std::vector<std::string> anySeeds() {
  std::vector<std::string> all;
  // Selector 0 runs these against a peer that hangs up. No seed carries selector 1, so the silent
  // peer is reached here only through changed or random first bytes. Adding a char rather than a
  // string literal keeps the zero byte.
  for (const std::string& s : terminalSeeds()) all.push_back('\0' + s);
  // 2 % 3 is 2, which falls to the default case, the door's side.
  for (const std::string& s : doorSeeds()) all.push_back('\2' + s);
  return all;
}

}  // namespace

VX_FUZZ_TARGET(linkAny, anySeeds)
VX_FUZZ_TEST(linkTerminalPackets, terminalSeeds)
VX_FUZZ_TEST(linkTerminalSilent, terminalSeeds)
VX_FUZZ_TEST(linkDoorReplies, doorSeeds)
