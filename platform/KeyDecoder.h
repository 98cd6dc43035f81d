// Turns the bytes a terminal sends for key presses into PC key codes: a plain
// character, or 0 followed by the scan code (arrows, Home/End, PgUp/PgDn, Ins/Del,
// F1..F12, Alt-letters and Alt-digits). UTF-8 input becomes the code page 437
// character where there is one and is dropped otherwise; DEL (127) is Backspace.
//
// A terminal sends ESC both for the Escape key and as the start of a sequence; the
// two are told apart by time: a byte that follows ESC within kGapMs belongs to the
// sequence. The decoder never reads a clock: every byte comes with its time, and
// expire(now) settles what waited longer than the gap.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace vx {

class KeyDecoder {
 public:
  static constexpr int kGapMs = 30;

  // A byte that arrived at nowMs (any monotonic milliseconds).
  void feed(uint8_t byte, int64_t nowMs);
  void feed(std::string_view bytes, int64_t nowMs);
  // Settles an unfinished sequence whose last byte came more than kGapMs before
  // nowMs: a lone ESC becomes the Escape key.
  void expire(int64_t nowMs);
  // Settles an unfinished sequence at once (the terminal has fallen silent).
  void flush();

  bool keyWaiting() const { return !keys_.empty(); }
  // The next key code 0..255 (0 announces a scan code as the next key), -1 if none.
  int readKey();
  // True while bytes of an unfinished sequence are held back.
  bool holding() const { return !held_.empty() || utf8Left_ > 0; }

 private:
  void take(uint8_t byte);
  void plain(uint8_t byte);
  void extended(int scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
  }
  void finishCsi();
  void releaseHeld();

  std::deque<int> keys_;
  std::string held_;    // ESC and what followed it so far
  int64_t lastMs_ = 0;  // arrival of the newest held byte
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
};

}  // namespace vx
