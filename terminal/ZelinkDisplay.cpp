/*
 * Bytes and colour changes pass one gate: while a hold is open they queue in one ring, otherwise
 * they take effect at once, and the last release plays the ring back in arrival order. A displayed
 * byte goes to the active scanner first, then to the scrollback if it is drawn, then to the log
 * and the screen. The escape tracking runs beside the interpreter only to tell the bytes of a
 * sequence from text, so that codes stay out of the scrollback.
 */
#include "terminal/ZelinkDisplay.h"

namespace vx {

namespace {

constexpr uint8_t kBel = 7, kBs = 8, kTab = 9, kLf = 10, kFf = 12, kCr = 13, kEsc = 27, kMusicEnd = 14;
constexpr size_t kMaxSequence = 255;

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

ZelinkDisplay::Line blankLine() {
  ZelinkDisplay::Line line;
  line.fill(Cell{' ', 7});
  return line;
}

}  // namespace

ZelinkDisplay::ZelinkDisplay(TextScreen& screen, ToneSink& tones, KeySource* stopKeys, ZelinkScanner& scanner)
    : screen_(screen), ansi_(screen, tones, stopKeys), scanner_(scanner) {
  ansi_.ansiInit();
  // There is one line from the start and newLine() adds before it trims, so draw() can rely on
  // lines_.back().
  lines_.push_back(blankLine());
}

void ZelinkDisplay::show(uint8_t byte) {
  if (holdDepth_ > 0) {
    if (ring_.size() >= kHoldBytes) ring_.pop_front();  // full: the oldest byte goes
    ring_.push_back({Held::Byte, byte});
    return;
  }
  display(byte);
}

void ZelinkDisplay::setForeground(uint8_t colour) {
  if (holdDepth_ > 0) {
    if (ring_.size() >= kHoldBytes) ring_.pop_front();
    ring_.push_back({Held::Fore, colour});
    return;
  }
  screen_.setForeground(colour);
}

void ZelinkDisplay::setBackground(uint8_t colour) {
  if (holdDepth_ > 0) {
    if (ring_.size() >= kHoldBytes) ring_.pop_front();
    ring_.push_back({Held::Back, colour});
    return;
  }
  screen_.setBackground(colour);
}

void ZelinkDisplay::release() {
  if (holdDepth_ == 0) return;
  if (--holdDepth_ == 0) replay();
}

void ZelinkDisplay::releaseAll() {
  const bool wasHeld = holdDepth_ > 0;
  // The depth must be 0 before replay(), whose loop stops as soon as a hold is open.
  holdDepth_ = 0;
  if (wasHeld) replay();
}

void ZelinkDisplay::replay() {
  while (!ring_.empty() && holdDepth_ == 0) {
    const Held h = ring_.front();
    ring_.pop_front();
    switch (h.kind) {
      case Held::Byte: display(h.value); break;
      case Held::Fore: screen_.setForeground(h.value); break;
      case Held::Back: screen_.setBackground(h.value); break;
    }
  }
}

bool ZelinkDisplay::inEscape(uint8_t byte) {
  // An ESC not followed by '[' starts no sequence: the byte after it counts as text again.
  if (escPending_ && byte != '[') {
    collecting_ = false;
    sequence_.clear();
  }
  escPending_ = false;
  if (byte == kEsc) {
    collecting_ = true;
    escPending_ = true;
  }
  if (!collecting_) return false;
  if (sequence_.size() < kMaxSequence) sequence_.push_back(static_cast<char>(byte));
  if (byte == kCr) {
    collecting_ = false;
    sequence_.clear();
    return true;
  }
  // sequence_ holds ESC, '[' and then the third byte. With 'M' there, only byte 14 or a CR ends
  // it, as note letters such as 'A' would otherwise count as final bytes.
  const bool music = sequence_.size() >= 3 && sequence_[2] == 'M';
  if (music ? byte == kMusicEnd : isFinal(byte)) {
    collecting_ = false;
    sequence_.clear();
  }
  return true;
}

void ZelinkDisplay::newLine() {
  lines_.push_back(blankLine());
  while (lines_.size() > kScrollbackLines) lines_.pop_front();
}

void ZelinkDisplay::logByte(uint8_t byte) {
  if (!log_) return;
  log_->put(static_cast<char>(byte));
  if (!*log_) log_.reset();  // a log that cannot be written any more is given up
}

void ZelinkDisplay::draw(uint8_t byte, bool direct) {
  // The column is read before the write moves the cursor; it counts from 1, the cells of a line
  // from 0.
  const int column = screen_.whereX();
  if (column >= 1 && column <= TextScreen::kColumns)
    lines_.back()[static_cast<size_t>(column - 1)] = Cell{byte, screen_.attr()};
  if (column >= TextScreen::kColumns) newLine();  // the character ends the row: the text wraps
  logByte(byte);
  if (direct)
    screen_.write(byte);
  else
    ansi_.ansiPut(byte);
}

void ZelinkDisplay::display(uint8_t byte) {
  if (scanner_.active()) scanner_.displayed(byte);
  switch (byte) {
    case kFf:
      newLine();
      logByte(byte);
      ansi_.ansiPut(byte);
      return;
    case kTab:
      // Stops at columns 8, 16, 24, ...: one blank, then blanks up to the next stop.
      // (Straight to the screen, as the interpreter does, even inside a sequence.)
      draw(' ', true);
      // From column 3 the first blank leads to 4 and four more to 8. From column 8 the first leads
      // to 9 and seven more to 16.
      for (int i = 0; i < 7 && screen_.whereX() % 8 != 0; ++i) draw(' ', true);
      return;
    default:
      break;
  }
  const bool escape = inEscape(byte);
  if (!escape && byte != kBel && byte != kBs && byte != kLf && byte != kCr) {
    draw(byte, false);
    return;
  }
  // A line feed inside a sequence adds no scrollback line.
  if (byte == kLf && !escape) newLine();
  logByte(byte);
  ansi_.ansiPut(byte);
}

bool ZelinkDisplay::startLog(const std::string& path) {
  // The new file is opened before log_ is replaced, so a failure leaves a running log in place.
  auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file) return false;
  log_ = std::move(file);
  return true;
}

void ZelinkDisplay::stopLog() { log_.reset(); }

}  // namespace vx
