#include "platform/KeyDecoder.h"

#include "platform/Cp437.h"

namespace vx {

namespace {

// PC scan codes of the letter keys, for Alt-letter.
constexpr int kLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44}; // N..Z

constexpr int kUp = 72, kDown = 80, kRight = 77, kLeft = 75, kHome = 71, kEnd = 79;
constexpr int kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83, kF1 = 59, kShiftTab = 15;
constexpr size_t kMaxSequence = 16;

// The scan code for "ESC [ n ~" (vt220 style), 0 when unknown.
int tildeKey(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + (n - 11);   // F1..F5
    case 17: case 18: case 19: case 20: case 21: return 64 + (n - 17);    // F6..F10
    case 23: return 133;  // F11
    case 24: return 134;  // F12
    default: return 0;
  }
}

// The scan code for a final letter after "ESC [" or "ESC O", 0 when unknown.
int letterKey(char c) {
  switch (c) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return kF1 + (c - 'P');
    default: return 0;
  }
}

}  // namespace

int KeyDecoder::readKey() {
  if (keys_.empty()) return -1;
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::feed(std::string_view bytes, int64_t nowMs) {
  for (char b : bytes) feed(static_cast<uint8_t>(b), nowMs);
}

void KeyDecoder::feed(uint8_t byte, int64_t nowMs) {
  expire(nowMs);
  lastMs_ = nowMs;
  take(byte);
}

void KeyDecoder::expire(int64_t nowMs) {
  if (holding() && nowMs - lastMs_ > kGapMs) flush();
}

void KeyDecoder::flush() {
  releaseHeld();
  utf8Left_ = 0;  // an unfinished UTF-8 character is dropped
}

// What was held turned out to be no known sequence: a lone ESC is the Escape key,
// ESC O alone is Alt-O (Alt-Shift-O sends it), ESC [ alone is Escape and "[";
// anything longer (a sequence cut short) is dropped rather than delivered as stray
// letters.
void KeyDecoder::releaseHeld() {
  if (held_ == "\x1b") {
    keys_.push_back(27);
  } else if (held_ == "\x1bO") {
    extended(kLetterScan['O' - 'A']);
  } else if (held_ == "\x1b[") {
    keys_.push_back(27);
    keys_.push_back('[');
  }
  held_.clear();
}

void KeyDecoder::take(uint8_t byte) {
  if (held_.empty()) {
    if (byte == 27) {
      held_.assign(1, static_cast<char>(27));
      return;
    }
    plain(byte);
    return;
  }

  held_ += static_cast<char>(byte);
  const char second = held_[1];
  if (held_.size() == 2) {
    if (second == '[' || second == 'O') return;  // a sequence begins
    held_.clear();
    if (byte >= 'a' && byte <= 'z') return extended(kLetterScan[byte - 'a']);
    if (byte >= 'A' && byte <= 'Z') return extended(kLetterScan[byte - 'A']);
    if (byte >= '1' && byte <= '9') return extended(120 + (byte - '1'));
    if (byte == '0') return extended(129);
    // Escape, then an unrelated key (or the next ESC).
    keys_.push_back(27);
    take(byte);
    return;
  }

  if (second == 'O') {  // SS3: ESC O letter
    held_.clear();
    if (int scan = letterKey(static_cast<char>(byte))) extended(scan);
    return;
  }
  // CSI: ESC [ parameters final. The Linux console's F1..F5 are ESC [ [ A..E.
  if (held_.size() == 3 && byte == '[') return;
  if (held_.size() == 4 && held_[2] == '[') {
    held_.clear();
    if (byte >= 'A' && byte <= 'E') extended(kF1 + (byte - 'A'));
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) return finishCsi();
  if (held_.size() >= kMaxSequence || byte < 0x20) held_.clear();  // not a key sequence
}

void KeyDecoder::finishCsi() {
  const std::string seq = std::move(held_);
  held_.clear();
  const char final = seq.back();
  // The first number of the parameters (modifiers after ";" are ignored).
  int n = 0;
  for (size_t i = 2; i + 1 < seq.size() && seq[i] >= '0' && seq[i] <= '9'; ++i) n = n * 10 + (seq[i] - '0');
  int scan = 0;
  if (final == '~') scan = tildeKey(n);
  else if (final == 'Z') scan = kShiftTab;
  else scan = letterKey(final);
  if (scan) extended(scan);
}

void KeyDecoder::plain(uint8_t byte) {
  if (utf8Left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8_ = (utf8_ << 6) | (byte & 0x3F);
      if (--utf8Left_ == 0) {
        // Only the upper half: a glyph of 01h..1Fh would arrive as a control key.
        auto b = utf8_ >= 0x80 ? cp437::fromUnicode(utf8_) : std::nullopt;
        if (b && *b >= 0x80) keys_.push_back(*b);
      }
      return;
    }
    utf8Left_ = 0;  // broken character: dropped, and this byte starts afresh
  }
  if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8_ = byte & (0x3F >> utf8Left_);
    return;
  }
  if (byte >= 0x80) return;  // a stray continuation or invalid lead byte
  if (byte == 127) {
    keys_.push_back(8);
  } else if (byte == 0) {
    extended(3);  // Ctrl-@, as the PC reports it
  } else {
    keys_.push_back(byte);
  }
}

}  // namespace vx
