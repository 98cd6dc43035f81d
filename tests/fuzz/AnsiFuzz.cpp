// The local ANSI interpreter and its music over arbitrary bytes.
#include <string>
#include <vector>

#include "door/Ansi.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Counts instead of sounding, so a tune of hours costs nothing.
class CountingTones : public vx::ToneSink {
 public:
  // Both ends of the range are allowed, so a start at 0 Hz passes.
  void start(int hz) override { VX_FUZZ_CHECK(hz >= 0 && hz <= 7904); }
  void stop() override {}
  void waitMs(int ms) override { VX_FUZZ_CHECK(ms >= 0); }
};

// The cursor is checked after each byte, so a position that strays halfway through an escape
// sequence fails at that byte, even if later bytes would bring it back.
void ansiStream(const uint8_t* d, size_t n) {
  vx::TextScreen screen;
  // Bit 0 of the first byte picks the window, and the byte is still interpreted as part of the
  // stream. An ESC is 0x1B, which is odd, so the stream seeds as written all run inside the
  // window.
  if (n > 0 && (d[0] & 1) != 0) screen.setWindow(1, 2, 80, 24);  // the terminal's window
  CountingTones tones;
  vx::AnsiInterpreter ansi(screen, tones, nullptr);
  for (size_t i = 0; i < n; ++i) {
    ansi.ansiPut(d[i]);
    VX_FUZZ_CHECK(screen.cursorRow() >= screen.windowTop() && screen.cursorRow() <= screen.windowBottom());
    VX_FUZZ_CHECK(screen.cursorCol() >= screen.windowLeft() && screen.cursorCol() <= screen.windowRight());
  }
}

void ansiTune(const uint8_t* d, size_t n) {
  vx::TextScreen screen;
  CountingTones tones;
  vx::AnsiInterpreter ansi(screen, tones, nullptr);
  // The explicit length carries zero bytes through to the player.
  ansi.ansiPlay(std::string(reinterpret_cast<const char*>(d), n));
}

[[maybe_unused]] std::vector<std::string> streamSeeds() {
  return {"\x1b[1;31mHello\x1b[0m\r\n\x1b[10;20H\x1b[2J\x1b[s\x1b[5A\x1b[u\t\x0c",
          "\x1b[MFT120L4O3CDEFGAB>C<C#D-E.P4N37MLMSMN\x0e",
          "\x1b[44;5;37;1mX\x1b[KY\x1b" "x\x1b[99;99f\x1b[80C\x1b[80D\x1b[30B",
          std::string("\x1b[") + std::string(300, '1') + "m"};
}
[[maybe_unused]] std::vector<std::string> tuneSeeds() {
  return {"T120 L4 C", "O3 C", "T1 L1 C....... P0 P99 N0 N84 N85 O9 O", "MFT255L64CDEFGAB#C+D-", "t0 l0 c0 >>>>>>>>b# <<<<<<<<c-"};
}

// The libFuzzer entry point: the first byte chooses a stream or a tune.
void anyAnsi(const uint8_t* d, size_t n) {
  if (n == 0) return;
  // The tune loses its selector byte, while the stream keeps it.
  if (d[0] & 0x80)
    ansiTune(d + 1, n - 1);
  else
    ansiStream(d, n);
}

[[maybe_unused]] std::vector<std::string> anySeeds() {
  std::vector<std::string> all = streamSeeds();
  // Only tunes need a prefix: the stream seeds start with ESC, whose high bit is already clear.
  for (const std::string& t : tuneSeeds()) all.push_back("\x80" + t);
  return all;
}

}  // namespace

VX_FUZZ_TARGET(anyAnsi, anySeeds)
VX_FUZZ_TEST(ansiStream, streamSeeds)
VX_FUZZ_TEST(ansiTune, tuneSeeds)
