// Xmodem over arbitrary bytes: the receiver fed whatever arrives, the sender fed
// whatever answers. Each must end with a result code within bounded waits.
#include <fstream>
#include <string>
#include <vector>

#include "platform/TextScreen.h"
#include "terminal/LinkProtocol.h"
#include "terminal/Xmodem.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/LinkFuzzSupport.h"

namespace {

using vx::fuzz::BudgetWaiter;
using vx::fuzz::ScriptLine;
using vx::fuzz::StepClock;
using vx::fuzz::WaitedTooLong;

// A silent peer ends a receive after the CRC probe and eleven waits of ten seconds; each
// byte of input can stretch that by at most one wait.
int64_t receiveLimit(size_t n) { return (static_cast<int64_t>(n) + 20) * 10 * 1000; }

void xmodemReceiveBytes(const uint8_t* d, size_t n) {
  const bool tryCrc = n > 0 && (d[0] & 1);
  ScriptLine line(d, n, false);
  vx::LineChannel channel(line);
  StepClock clock;
  BudgetWaiter waiter(clock, receiveLimit(n));
  vx::TextScreen screen;
  vx::Xmodem xmodem({channel, clock, waiter, nullptr, &screen});
  const std::string path = vx::fuzz::scratchDirectory() + "/XMRECV.BIN";
  int result = -1;
  try {
    result = xmodem.receive(path, tryCrc);
  } catch (const WaitedTooLong&) {
    VX_FUZZ_CHECK(!"the receiver waited without end");
    return;
  }
  VX_FUZZ_CHECK(result >= 0 && result <= 7);
  // The file holds whole blocks only.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const auto size = static_cast<long>(file.tellg());
  VX_FUZZ_CHECK(size % 128 == 0);
  VX_FUZZ_CHECK(size == xmodem.stats().bytes);
  VX_FUZZ_CHECK(screen.rowText(7) == std::string(80, ' '));
}

void xmodemSendReplies(const uint8_t* d, size_t n) {
  const std::string path = vx::fuzz::scratchDirectory() + "/XMSEND.BIN";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << std::string(700, 'x');  // six blocks
  }
  ScriptLine line(d, n, n > 0 && (d[0] & 2));
  vx::LineChannel channel(line);
  StepClock clock;
  // Six blocks of at most ten tries of a minute, the start and ten EOTs.
  BudgetWaiter waiter(clock, (6 * 10 * 60 + 90 + 10 * 10 + 60) * 1000LL);
  vx::Xmodem xmodem({channel, clock, waiter, nullptr, nullptr});
  int result = -1;
  try {
    result = xmodem.send(path, n > 0 && (d[0] & 1), n > 0 && (d[0] & 4));
  } catch (const WaitedTooLong&) {
    VX_FUZZ_CHECK(!"the sender waited without end");
    return;
  }
  VX_FUZZ_CHECK(result >= 0 && result <= 7);
}

std::string block(int number, const std::string& data, bool crc) {
  std::string out;
  out += data.size() == 1024 ? '\x02' : '\x01';
  out += static_cast<char>(number);
  out += static_cast<char>(255 - number);
  out += data;
  if (crc) {
    const uint16_t c = vx::xmodemCrc(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  } else {
    out += static_cast<char>(vx::sum8(data));
  }
  return out;
}

[[maybe_unused]] std::vector<std::string> receiveSeeds() {
  const std::string a(128, 'a'), b(1024, 'b');
  return {"\x01" + block(1, a, true) + block(2, b, true) + "\x04\x04",
          std::string(1, '\0') + block(1, a, false) + block(1, a, false) + block(2, a, false) + "\x04\x04",
          "\x01" + block(1, a, true) + block(3, a, true), std::string("\x00\x18\x18", 3), "\x01\x04", "\x01\x04\x04"};
}

[[maybe_unused]] std::vector<std::string> sendSeeds() {
  return {"\x01" "C\x06\x06\x06\x06\x06\x06\x15\x06", std::string(1, '\0') + "\x15\x06\x15\x15\x06\x06\x06\x06\x06\x06\x06",
          "\x05" "C\x06\x06\x06", "\x02\x18\x18", "\x01" "CC\x15\x15\x15"};
}

void xmodemAny(const uint8_t* d, size_t n) {
  if (n == 0) return;
  if (d[0] & 0x80)
    xmodemSendReplies(d + 1, n - 1);
  else
    xmodemReceiveBytes(d + 1, n - 1);
}

[[maybe_unused]] std::vector<std::string> anySeeds() {
  std::vector<std::string> all;
  for (const std::string& s : receiveSeeds()) all.push_back('\0' + s);
  for (const std::string& s : sendSeeds()) all.push_back('\x80' + s);
  return all;
}

}  // namespace

VX_FUZZ_TARGET(xmodemAny, anySeeds)
VX_FUZZ_TEST(xmodemReceiveBytes, receiveSeeds)
VX_FUZZ_TEST(xmodemSendReplies, sendSeeds)
