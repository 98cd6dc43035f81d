/*
 * Turns a stream of terminal output into a grid of character cells that tests can query. feed()
 * takes one byte at a time and keeps its parser state, collected parameters and half-read UTF-8
 * character in members, so a sequence may be split between calls. Printable characters go to
 * put(), finished control sequences to csi(), which passes colours on to sgr(). These share one
 * cursor, scroll region and pen. Cells lie row by row and positions are 0-based inside, while
 * cell() and rowText() count from 1.
 */
#include "tests/support/VtScreen.h"

#include <algorithm>

#include "platform/Cp437.h"

namespace vx::test {

namespace {
// Indexed by ANSI colour, giving the PC colour: the red and blue bits change places, so ANSI 1
// (red) becomes 4 and ANSI 3 (yellow) becomes 6.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int VtCell::pcForeground() const {
  if (fg < 0) return bold ? 15 : 7;
  int pc = kAnsiToPc[fg & 7] + (fg >= 8 ? 8 : 0);
  // Bold adds 8 only once: "1;31" gives 4 + 8 = 12, and "1;91" is already 12 and stays there.
  if (bold && pc < 8) pc += 8;
  return pc;
}

int VtCell::pcBackground() const { return bg < 0 ? 0 : kAnsiToPc[bg & 7] + (bg >= 8 ? 8 : 0); }

VtScreen::VtScreen(int rows, int cols) : rows_(rows), cols_(cols), bottom_(rows - 1) {
  cells_.assign(static_cast<size_t>(rows_ * cols_), VtCell{});
}

void VtScreen::resize(int rows, int cols) {
  // Keeps the top left part that both sizes share. Rows are cut or padded with blanks, not
  // re-wrapped.
  std::vector<VtCell> next(static_cast<size_t>(rows * cols), VtCell{});
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(cols, cols_); ++c) next[r * cols + c] = cells_[r * cols_ + c];
  cells_ = std::move(next);
  // The saved main screen has the old dimensions, so it is dropped. Leaving the alternate screen
  // then keeps the current cells.
  saved_.clear();
  rows_ = rows;
  cols_ = cols;
  top_ = 0;
  bottom_ = rows - 1;
  row_ = std::min(row_, rows - 1);
  col_ = std::min(col_, cols - 1);
  wrapPending_ = false;
}

const VtCell& VtScreen::cell(int row, int col) const {
  // Static, so the returned reference stays valid. A position off the screen reads as a default
  // blank.
  static const VtCell outside{};
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return outside;
  return cells_[(row - 1) * cols_ + (col - 1)];
}

std::string VtScreen::rowText(int row) const {
  std::string out;
  if (row < 1 || row > rows_) return out;
  for (int c = 1; c <= cols_; ++c) cp437::appendUtf8(out, cell(row, c).ch);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string VtScreen::text() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += rowText(r) + "\n";
  return out;
}

bool VtScreen::contains(std::string_view utf8) const {
  // Each row is searched by itself, so a text that wraps onto the next row is not found, nor are
  // blanks at a row's end.
  for (int r = 1; r <= rows_; ++r)
    if (rowText(r).find(utf8) != std::string::npos) return true;
  return false;
}

VtCell VtScreen::blank() const {
  // An erased cell takes only the pen's background: after "44" it is a blue blank, with no bold or
  // blink.
  VtCell b;
  b.bg = pen_.bg;
  return b;
}

void VtScreen::eraseCells(int row, int from, int to) {
  // Both ends are inclusive and clipped to the row, so callers may pass a column past the edge.
  // The row itself must be valid.
  for (int c = std::max(from, 0); c <= std::min(to, cols_ - 1); ++c) cells_[row * cols_ + c] = blank();
}

void VtScreen::scrollUp(int top, int bottom, int n) {
  for (; n > 0; --n) {
    // Copies from the top down so that each row is read before it is overwritten; scrollDown()
    // goes the other way for the same reason.
    for (int r = top; r < bottom; ++r)
      std::copy_n(cells_.begin() + (r + 1) * cols_, cols_, cells_.begin() + r * cols_);
    eraseCells(bottom, 0, cols_ - 1);
  }
}

void VtScreen::scrollDown(int top, int bottom, int n) {
  for (; n > 0; --n) {
    for (int r = bottom; r > top; --r)
      std::copy_n(cells_.begin() + (r - 1) * cols_, cols_, cells_.begin() + r * cols_);
    eraseCells(top, 0, cols_ - 1);
  }
}

void VtScreen::lineFeed() {
  wrapPending_ = false;
  // Only the bottom margin scrolls. Below the region the cursor moves down and stops at the last
  // row.
  if (row_ == bottom_) scrollUp(top_, bottom_, 1);
  else if (row_ < rows_ - 1) ++row_;
}

void VtScreen::put(char32_t ch) {
  // The wrap is put off until another character comes. A row filled to its last column and
  // followed by CR LF therefore leaves no empty line, and filling the bottom right corner does not
  // scroll.
  if (wrapPending_) {
    col_ = 0;
    lineFeed();
  }
  VtCell c = pen_;
  c.ch = ch;
  cells_[row_ * cols_ + col_] = c;
  if (col_ == cols_ - 1) wrapPending_ = true;
  else ++col_;
}

void VtScreen::feed(std::string_view bytes) {
  for (unsigned char b : bytes) {
    switch (state_) {
      case State::Esc:
        if (b == '[') {
          state_ = State::Csi;
          params_.clear();
        } else if (b == ']') {
          state_ = State::Osc;
        } else if (b == '(' || b == ')') {
          state_ = State::EscCharset;
        } else {
          // Any other byte ends the escape, and those not listed below have no effect. ESC c
          // starts again with a new screen, which also zeroes the bell count.
          state_ = State::Text;
          if (b == '7') { savedRow_ = row_; savedCol_ = col_; }
          else if (b == '8') { row_ = savedRow_; col_ = savedCol_; wrapPending_ = false; }
          else if (b == 'M') { if (row_ == top_) scrollDown(top_, bottom_, 1); else if (row_ > 0) --row_; }
          else if (b == 'D') lineFeed();
          else if (b == 'E') { col_ = 0; lineFeed(); }
          else if (b == 'c') { *this = VtScreen(rows_, cols_); }
        }
        continue;
      case State::EscCharset:
        // The one byte that names the character set is swallowed, so it does not show up as text.
        state_ = State::Text;
        continue;
      case State::Osc:
        if (b == 7 || b == '\\') state_ = State::Text;
        continue;
      case State::Csi:
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::Text;
          csi(static_cast<char>(b), params_);
        } else {
          params_ += static_cast<char>(b);
          // Gives up on an overlong sequence; the bytes that follow are read as text again.
          if (params_.size() > 64) state_ = State::Text;
        }
        continue;
      case State::Text:
        break;
    }
    if (utf8Left_ > 0) {
      if ((b & 0xC0) == 0x80) {
        utf8_ = (utf8_ << 6) | (b & 0x3F);
        if (--utf8Left_ == 0) put(utf8_);
        continue;
      }
      // The character broke off early: a replacement is shown for it, and the present byte is then
      // handled in its own right.
      utf8Left_ = 0;
      put(U'\uFFFD');
    }
    if (b >= 0xC0 && b < 0xF8) {
      utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
      // The mask keeps the lead byte's data bits. For E2 94 80, two bytes are left, 0x3F >> 2 is
      // 0x0F and the value starts at 2; the next two bytes make it 0x2500.
      utf8_ = b & (0x3F >> utf8Left_);
      continue;
    }
    switch (b) {
      case 27: state_ = State::Esc; break;
      case 7: ++bells_; break;
      case 8: if (col_ > 0) --col_; wrapPending_ = false; break;
      // Goes to the next multiple of 8, so column 10 becomes 16, but not past the last column.
      case 9: col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8); break;
      case 10: case 11: case 12: lineFeed(); break;
      case 13: col_ = 0; wrapPending_ = false; break;
      default:
        if (b >= 32) put(b < 0x80 ? b : U'\uFFFD');
    }
  }
}

void VtScreen::csi(char final, const std::string& params) {
  bool priv = !params.empty() && params[0] == '?';
  std::vector<int> args;
  {
    int v = -1;
    for (char ch : params) {
      // A missing number is kept as -1: "5;;7" gives 5, -1, 7. The '?' of a private sequence is
      // passed over here.
      if (ch >= '0' && ch <= '9') v = (v < 0 ? 0 : v) * 10 + (ch - '0');
      else if (ch == ';') { args.push_back(v); v = -1; }
      // The cap keeps the next multiplication by ten from overflowing, however many digits come.
      v = std::min(v, 100000);
    }
    // Pushed even when there are no parameters, so args[0] exists for the cases below.
    args.push_back(v);
  }
  // Zero counts as missing, so "0A" moves up one row just as "A" does.
  auto arg = [&](size_t i, int def) { return i < args.size() && args[i] > 0 ? args[i] : def; };
  auto clampCursor = [&] {
    row_ = std::clamp(row_, 0, rows_ - 1);
    col_ = std::clamp(col_, 0, cols_ - 1);
    wrapPending_ = false;
  };
  switch (final) {
    case 'H': case 'f': row_ = arg(0, 1) - 1; col_ = arg(1, 1) - 1; clampCursor(); break;
    case 'A': row_ -= arg(0, 1); clampCursor(); break;
    case 'B': row_ += arg(0, 1); clampCursor(); break;
    case 'C': col_ += arg(0, 1); clampCursor(); break;
    case 'D': col_ -= arg(0, 1); clampCursor(); break;
    case 'G': col_ = arg(0, 1) - 1; clampCursor(); break;
    case 'd': row_ = arg(0, 1) - 1; clampCursor(); break;
    case 'J': {
      int mode = std::max(args[0], 0);
      if (mode == 0) { eraseCells(row_, col_, cols_ - 1); for (int r = row_ + 1; r < rows_; ++r) eraseCells(r, 0, cols_ - 1); }
      else if (mode == 1) { eraseCells(row_, 0, col_); for (int r = 0; r < row_; ++r) eraseCells(r, 0, cols_ - 1); }
      else for (int r = 0; r < rows_; ++r) eraseCells(r, 0, cols_ - 1);
      break;
    }
    case 'K': {
      int mode = std::max(args[0], 0);
      if (mode == 0) eraseCells(row_, col_, cols_ - 1);
      else if (mode == 1) eraseCells(row_, 0, col_);
      else eraseCells(row_, 0, cols_ - 1);
      break;
    }
    case 'X': eraseCells(row_, col_, col_ + arg(0, 1) - 1); break;
    case 'm': sgr(args); break;
    case 'r':
      top_ = arg(0, 1) - 1;
      bottom_ = arg(1, rows_) - 1;
      // "5;20" sets rows 4 to 19. A region of fewer than two rows, or one reaching below the
      // screen, becomes the whole screen.
      if (top_ >= bottom_ || bottom_ >= rows_) { top_ = 0; bottom_ = rows_ - 1; }
      row_ = 0; col_ = 0; wrapPending_ = false;
      break;
    case 'S': scrollUp(top_, bottom_, arg(0, 1)); break;
    case 'T': scrollDown(top_, bottom_, arg(0, 1)); break;
    // Inserting lines is a scroll of the part from the cursor to the bottom margin; outside the
    // region it does nothing.
    case 'L': if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, arg(0, 1)); break;
    case 'M': if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, arg(0, 1)); break;
    case 's': savedRow_ = row_; savedCol_ = col_; break;
    case 'u': row_ = savedRow_; col_ = savedCol_; clampCursor(); break;
    case 'h': case 'l': {
      if (!priv) break;
      bool on = final == 'h';
      for (int a : args) {
        if (a == 25) cursorVisible_ = on;
        // A repeated switch to the same screen is ignored, otherwise the alternate screen's cells
        // would overwrite the saved main screen.
        if ((a == 1049 || a == 47 || a == 1047) && on != alternate_) {
          alternate_ = on;
          if (on) {
            saved_ = cells_;
            savedRow_ = row_; savedCol_ = col_;
            for (auto& c : cells_) c = VtCell{};
          } else if (!saved_.empty()) {
            cells_ = saved_;
            row_ = savedRow_; col_ = savedCol_;
          }
        }
      }
      break;
    }
    default: break;
  }
}

void VtScreen::sgr(const std::vector<int>& args) {
  // Parameters act in order on the pen. Extended colours are stepped over without changing it: at
  // 38 in "38;5;196", i grows by 2 and the loop's own step passes the 196.
  for (size_t i = 0; i < args.size(); ++i) {
    // An empty parameter counts as 0, so a bare "m" resets the pen.
    int a = std::max(args[i], 0);
    if (a == 0) pen_ = VtCell{};
    else if (a == 1) pen_.bold = true;
    else if (a == 22) pen_.bold = false;
    else if (a == 5) pen_.blink = true;
    else if (a == 25) pen_.blink = false;
    else if (a >= 30 && a <= 37) pen_.fg = a - 30;
    else if (a == 39) pen_.fg = -1;
    else if (a >= 40 && a <= 47) pen_.bg = a - 40;
    else if (a == 49) pen_.bg = -1;
    else if (a >= 90 && a <= 97) pen_.fg = a - 90 + 8;
    else if (a >= 100 && a <= 107) pen_.bg = a - 100 + 8;
    else if ((a == 38 || a == 48) && i + 1 < args.size()) i += args[i + 1] == 5 ? 2 : 4;  // skip 256/rgb
  }
}

}  // namespace vx::test
