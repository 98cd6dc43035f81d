/*
 * Turns a character stream into writes on the local text screen and notes for the tone sink.
 * Characters come in one at a time through ansiPut, which prints plain ones and gathers an escape
 * sequence until its final character; execute then picks the handler, and the handlers read their
 * numbers out of the gathered sequence. Bold, blink, the saved cursor and the tune settings live
 * in State, so they carry over from one sequence or tune to the next until ansiInit replaces State
 * with a fresh one.
 */
#include "door/Ansi.h"

#include <array>
#include <cmath>

namespace vx {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kMusicEnd = 14;
constexpr size_t kMaxSequence = 255;

// ANSI colour 0..7 to PC text colour.
constexpr std::array<uint8_t, 8> kNormal{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<uint8_t, 8> kBright{8, 12, 10, 14, 9, 13, 11, 15};

// 85 note frequencies in Hz; entry 0 is silence.
constexpr std::array<int, 85> makeNoteTable() {
  // Entry 0 is silence, entries 1 to 84 are seven octaves of twelve semitones. The second octave
  // comes from base, the first is half of it, and each later entry doubles the one twelve below,
  // so the loop must run upwards: entry 22 is 220 Hz, entry 34 is 440.
  std::array<int, 85> t{};
  constexpr int base[12] = {131, 139, 147, 156, 165, 175, 185, 196, 208, 220, 233, 247};
  for (int i = 0; i < 12; ++i) {
    t[13 + i] = base[i];
    t[1 + i] = base[i] / 2;
  }
  for (int i = 25; i <= 84; ++i) t[i] = 2 * t[i - 12];
  return t;
}
constexpr std::array<int, 85> kNotes = makeNoteTable();

// Semitone offsets of the note letters A..G.
constexpr int kLetterOffset[7] = {9, 11, 0, 2, 4, 5, 7};

// Milliseconds as the tone sink takes them; absurd lengths are held at the int range.
int toMs(double ms) {
  // Written as a negated comparison so that a NaN also gives 0. The upper limit is tested before
  // the cast because converting a double beyond the int range is undefined.
  if (!(ms > 0)) return 0;
  if (ms >= 2147483647.0) return 2147483647;
  return static_cast<int>(ms);
}

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

bool isFinal(uint8_t c) {
  switch (c) {
    case kMusicEnd:
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'J':
    case 'f': case 'm': case 's': case 'u':
      return true;
    default:
      return false;
  }
}

// One or two digits at pos (0-based); -1 when the character there is not a digit.
// pos moves past the digits read.
int fixedNumber(const std::string& s, size_t& pos) {
  if (pos >= s.size() || !isDigit(static_cast<uint8_t>(s[pos]))) return -1;
  int n = s[pos++] - '0';
  if (pos < s.size() && isDigit(static_cast<uint8_t>(s[pos]))) n = n * 10 + (s[pos++] - '0');
  return n;
}

// A run of digits at pos (none = 0); saturates instead of overflowing.
long runNumber(std::string_view s, size_t& pos) {
  long n = 0;
  while (pos < s.size() && isDigit(static_cast<uint8_t>(s[pos]))) {
    // Once n has nine digits the rest are read past but not added, so n stays below 1000000000 and
    // fits a 32-bit long, and pos still ends behind the whole number.
    if (n < 100000000) n = n * 10 + (s[pos] - '0');
    ++pos;
  }
  return n;
}

}  // namespace

struct AnsiInterpreter::State {
  bool collecting = false;
  bool escPending = false;
  std::string sequence;
  bool bold = false, blink = false;
  int colourIndex = 0;
  int savedColumn = 0, savedRow = 0;
  bool resetSeen = false, attributeSeen = false, foreGiven = false, backGiven = false;

  int octave = 4;
  long noteLength = 4;        // a note is 1/noteLength of a whole one
  double articulation = 7.0 / 8.0;
  double quarterMs = 500.0;
};

AnsiInterpreter::AnsiInterpreter(TextScreen& screen, ToneSink& tones, KeySource* stopKeys)
    : screen_(screen), tones_(tones), stopKeys_(stopKeys), state_(std::make_unique<State>()) {}

AnsiInterpreter::~AnsiInterpreter() = default;

void AnsiInterpreter::ansiInit() { *state_ = State{}; }

void AnsiInterpreter::ansiPut(uint8_t ch) {
  State& s = *state_;
  if (ch == 12) {
    screen_.clearWindow();
    return;
  }
  if (ch == 9) {
    // The first blank is written unconditionally, so a tab on a stop moves on to the next one:
    // from column 8 it goes to 16, from column 1 to 8.
    screen_.write(' ');
    // A window narrower than a tab stop never reaches one: at most a stop's worth.
    for (int i = 0; i < 7 && screen_.whereX() % 8 != 0; ++i) screen_.write(' ');
    return;
  }
  // An ESC without "[" behind it starts no sequence. The attempt is dropped along with bold and
  // blink, and ch goes on below as an ordinary character, or as the start of a new attempt if it
  // is another ESC.
  if (s.escPending && ch != '[') {
    s.collecting = false;
    s.bold = false;
    s.blink = false;
    s.sequence.clear();
  }
  s.escPending = false;
  if (ch == kEsc) {
    s.collecting = true;
    s.escPending = true;
  }
  if (!s.collecting) {
    screen_.write(ch);
    return;
  }
  // Characters beyond the limit are not stored, but the final character is still recognised below
  // because that test looks at ch and not at the buffer.
  if (s.sequence.size() < kMaxSequence) s.sequence.push_back(static_cast<char>(ch));
  // A carriage return abandons an unfinished sequence and is itself not written, so a broken
  // sequence swallows no more than the rest of its line.
  if (ch == 13) {
    s.collecting = false;
    s.sequence.clear();
    return;
  }
  // ESC [ M opens a tune, which may hold letters that end other sequences.
  const bool music = s.sequence.size() >= 3 && s.sequence[2] == 'M';
  if (music ? ch == kMusicEnd : isFinal(ch)) {
    s.collecting = false;
    execute(ch);
    s.sequence.clear();
  }
}

void AnsiInterpreter::execute(uint8_t final) {
  State& s = *state_;
  switch (final) {
    case kMusicEnd: {
      // The tune is what stands between "[" and the final character.
      std::string_view tune(s.sequence);
      // The "M" stays in the tune, where ansiPlay reads it as its articulation command together
      // with the next character: ESC [ M L starts the tune legato.
      tune.remove_prefix(tune.size() >= 2 ? 2 : tune.size());
      // The end mark is missing from the buffer when the sequence had already reached its limit,
      // hence the test before removing it.
      if (!tune.empty() && static_cast<uint8_t>(tune.back()) == kMusicEnd) tune.remove_suffix(1);
      ansiPlay(tune);
      break;
    }
    case 'A': case 'B': case 'C': case 'D':
      cursorMove(final);
      break;
    case 'H': case 'f':
      cursorTo();
      break;
    case 'J': case 'm':
      attributes();
      break;
    case 's':
      s.savedColumn = screen_.whereX();
      s.savedRow = screen_.whereY();
      break;
    case 'u':
      screen_.gotoXY(s.savedColumn, s.savedRow);
      break;
    default:
      break;
  }
}

void AnsiInterpreter::cursorMove(uint8_t final) {
  size_t pos = 2;
  int n = fixedNumber(state_->sequence, pos);
  if (n < 0) n = 1;
  const int x = screen_.whereX(), y = screen_.whereY();
  const int height = screen_.windowBottom() - screen_.windowTop() + 1;
  const int width = screen_.windowRight() - screen_.windowLeft() + 1;
  switch (final) {
    // A move that would leave the window is ignored, not shortened: in a window 80 wide, ten
    // columns right from column 75 leaves the cursor at 75.
    case 'A':
      if (y - n >= 1) screen_.gotoXY(x, y - n);
      break;
    case 'B':
      if (y + n <= height) screen_.gotoXY(x, y + n);
      break;
    case 'C':
      if (x + n <= width) screen_.gotoXY(x + n, y);
      break;
    case 'D':
      if (x - n >= 1) screen_.gotoXY(x - n, y);
      break;
    default:
      break;
  }
}

void AnsiInterpreter::cursorTo() {
  const std::string& seq = state_->sequence;
  size_t pos = 2;
  int row = fixedNumber(seq, pos);
  if (row < 0) row = 1;
  // Skipped even when the row was missing. "10;20H" gives row 10 and column 20, ";5H" gives row 1
  // and column 5, and a bare "H" gives 1 and 1.
  ++pos;  // the separator after the row
  int col = fixedNumber(seq, pos);
  if (col < 0) col = 1;
  screen_.gotoXY(col, row);
}

void AnsiInterpreter::attributes() {
  State& s = *state_;
  const std::string& seq = s.sequence;
  // Splits the screen attribute: fore keeps the colour in bits 0 to 3 and the blink in bit 7, back
  // the three bits between them.
  int fore = screen_.attr() & 0x8F;
  int back = (screen_.attr() >> 4) & 0x07;
  auto apply = [&] { screen_.setAttr(static_cast<uint8_t>(((back & 7) << 4) | (fore & 0x0F) | (fore & 0x80))); };

  size_t pos = 2;
  while (pos < seq.size()) {
    if (!isDigit(static_cast<uint8_t>(seq[pos]))) {
      ++pos;
      continue;
    }
    const int n = fixedNumber(seq, pos);
    if (n == 0) {
      s.resetSeen = true;
      s.bold = false;
      s.blink = false;
      s.attributeSeen = true;
    } else if (n == 1) {
      s.bold = true;
    } else if (n == 2) {
      // Colours given earlier in the same sequence must reach the screen before the window is
      // cleared.
      apply();
      screen_.clearWindow();
      s.attributeSeen = true;
    } else if (n == 5) {
      s.blink = true;
      s.attributeSeen = true;
    } else if (n >= 30 && n <= 37) {
      s.colourIndex = n - 30;
      // Bold picks the table at the moment the colour is read: "1;33" gives kBright[3], which is
      // 14, while "33" without bold gives 6.
      fore = (s.bold ? kBright : kNormal)[s.colourIndex] + (s.blink ? 128 : 0);
      s.foreGiven = true;
      s.attributeSeen = true;
    } else if (n >= 40 && n <= 47) {
      back = kNormal[n - 40];
      s.backGiven = true;
      s.attributeSeen = true;
    }
  }

  // A reset fills in whatever the sequence did not name. "0" gives 7 on 0, "0;1" gives 15 on 0,
  // "0;31" gives 4 on 0, and "0;44" gives 7 on 1, the attribute 23.
  if (s.resetSeen) {
    if (!s.foreGiven && !s.backGiven) {
      fore = 7;
      back = 0;
      s.colourIndex = 7;
    } else if (!s.foreGiven) {
      fore = 7;
      s.colourIndex = 7;
    }
    if (!s.foreGiven) {
      if (s.bold && s.blink)
        fore = kBright[s.colourIndex] + 128;
      else if (s.bold)
        fore = kBright[s.colourIndex];
      else if (s.blink)
        fore = kNormal[s.colourIndex] + 128;
    } else if (!s.backGiven) {
      back = 0;
    }
  }
  // A sequence with just "1" sets no other mark, so it brightens the colour chosen last, which
  // colourIndex remembers.
  if (!s.attributeSeen) fore = kBright[s.colourIndex];
  if (s.bold && !s.foreGiven) fore = kBright[s.colourIndex];
  s.resetSeen = s.attributeSeen = s.foreGiven = s.backGiven = false;
  apply();
}

void AnsiInterpreter::playNote(int tableIndex, double sounding, double full) {
  const State& s = *state_;
  tones_.start(kNotes[static_cast<size_t>(tableIndex)]);
  tones_.waitMs(toMs(sounding));
  // The note is followed by a silent gap, the part of its full length that the articulation leaves
  // over. Legato has articulation 1.0 and so no gap.
  tones_.stop();
  tones_.waitMs(toMs(full * (1.0 - s.articulation)));
}

void AnsiInterpreter::ansiPlay(std::string_view tuneText) {
  State& s = *state_;
  std::string tune(tuneText);
  tune.push_back(' ');
  auto at = [&](size_t i) -> uint8_t { return i < tune.size() ? static_cast<uint8_t>(tune[i]) : 0; };
  // Milliseconds of a note of length 1/n.
  auto fullMs = [&](long n) { return s.quarterMs * 4.0 / static_cast<double>(n); };

  size_t i = 0;
  while (i < tune.size()) {
    // Tested before each command, so a note already started plays out. The key is left unread for
    // whoever reads keys next.
    if (stopKeys_ && stopKeys_->keyWaiting()) break;
    const uint8_t c = upper(at(i++));
    if (c >= 'A' && c <= 'G') {
      int index = 12 * s.octave + kLetterOffset[c - 'A'] + 1;
      if (at(i) == '#' || at(i) == '+') {
        ++index;
        ++i;
      } else if (at(i) == '-') {
        --index;
        ++i;
      }
      // An accidental can step off the table: B sharp in octave 6 would be 85 and is held at 84. C
      // flat in octave 0 lands on entry 0, silence.
      if (index > 84) index = 84;
      if (index < 0) index = 0;
      long length = runNumber(tune, i);
      if (length <= 0) length = s.noteLength;
      const double full = fullMs(length);
      double sounding = full * s.articulation;
      // Each dot lengthens the sounding part by half, while the gap is still taken from the
      // undotted length.
      while (at(i) == '.') {
        sounding *= 1.5;
        ++i;
      }
      playNote(index, sounding, full);
    } else if (c == '<') {
      if (s.octave > 0) --s.octave;
    } else if (c == '>') {
      if (s.octave < 6) ++s.octave;
    } else if (c == 'L') {
      const long n = runNumber(tune, i);
      if (n > 0) s.noteLength = n;
    } else if (c == 'M') {
      const uint8_t m = at(i++);
      if (m == 'L') s.articulation = 1.0;
      else if (m == 'N') s.articulation = 7.0 / 8.0;
      else if (m == 'S') s.articulation = 3.0 / 4.0;
    } else if (c == 'N') {
      const long n = runNumber(tune, i);
      const double full = fullMs(s.noteLength);
      if (n >= 1 && n <= 84) {
        playNote(static_cast<int>(n), full * s.articulation, full);
      } else if (n == 0) {
        tones_.stop();
        tones_.waitMs(toMs(full * s.articulation));
      }
    } else if (c == 'O') {
      const uint8_t d = at(i++);
      s.octave = d >= '0' && d <= '6' ? d - '0' : 4;
    } else if (c == 'P') {
      long n = runNumber(tune, i);
      if (n < 1) n = 1;
      if (n > 64) n = 64;
      tones_.stop();
      tones_.waitMs(toMs(fullMs(n)));
    } else if (c == 'T') {
      const long n = runNumber(tune, i);
      if (n >= 1) s.quarterMs = 60000.0 / static_cast<double>(n);
    }
  }
  // Also reached when a key broke the loop, so the tone is off on return either way.
  tones_.stop();
}

}  // namespace vx
