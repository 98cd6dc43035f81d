#include "platform/posix/HostRenderer.h"

#include <algorithm>

#include "platform/Cp437.h"

namespace vx {

namespace {
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
const char* const kEnter = "\x1b[?1049h";
const char* const kLeave = "\x1b[0m\x1b[?25h\x1b[?1049l";
}  // namespace

HostRenderer::HostRenderer(const TextScreen& screen, Output output)
    : screen_(screen), output_(std::move(output)) {}

std::string HostRenderer::sgr(uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";
  s += std::to_string(fg < 8 ? 30 + kPcToAnsi[fg] : 90 + kPcToAnsi[fg - 8]);
  s += ';';
  s += std::to_string(40 + kPcToAnsi[bg]);
  if (attr & 0x80) s += ";5";
  s += 'm';
  return s;
}

void HostRenderer::setHostSize(int rows, int cols) {
  hostRows_ = std::max(rows, 1);
  hostCols_ = std::max(cols, 1);
}

void HostRenderer::begin() {
  output_(kEnter);
  repaint();
}

void HostRenderer::end() {
  output_(kLeave);
  hostRow_ = hostCol_ = 0;
  hostAttr_ = -1;
}

void HostRenderer::moveTo(std::string& out, int row, int col) {
  if (row == hostRow_ && col == hostCol_) return;
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
  hostRow_ = row;
  hostCol_ = col;
}

void HostRenderer::putCell(std::string& out, int row, int col, Cell cell) {
  if (!visible(row, col)) return;
  moveTo(out, row, col);
  if (cell.attr != hostAttr_) {
    out += sgr(cell.attr);
    hostAttr_ = cell.attr;
  }
  // 00h is drawn blank; every other byte is its glyph.
  cp437::appendUtf8(out, cell.ch == 0 ? U' ' : cp437::toUnicode(cell.ch));
  // After the last column a terminal holds the cursor in a "wrap pending" state
  // whose position differs between terminals: count it as unknown.
  if (col >= hostCols_) hostRow_ = hostCol_ = 0;
  else ++hostCol_;
}

void HostRenderer::cellWritten(int row, int col, Cell cell) {
  std::string out;
  putCell(out, row, col, cell);
  emit(out);
}

void HostRenderer::cursorMoved(int row, int col) {
  if (!visible(row, col)) return;
  std::string out;
  moveTo(out, row, col);
  emit(out);
}

void HostRenderer::regionScrolled(int top, int bottom, int left, int right, uint8_t /*attr*/) {
  std::string out;
  bottom = std::min(bottom, hostRows_);
  if (top > bottom) return;
  if (left == 1 && (right == TextScreen::kColumns || right >= hostCols_) && bottom > top) {
    // Full-width window: the terminal scrolls its own region (a line feed on its
    // bottom margin), then the new bottom row is drawn from the model, so its
    // colour does not depend on the terminal.
    out += "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
    out += "\x1b[" + std::to_string(bottom) + ";1H\n\x1b[r";
    hostRow_ = hostCol_ = 0;
    for (int col = 1; col <= std::min(right, hostCols_); ++col) putCell(out, bottom, col, screen_.cell(bottom, col));
  } else {
    for (int row = top; row <= bottom; ++row)
      for (int col = left; col <= right; ++col) putCell(out, row, col, screen_.cell(row, col));
  }
  emit(out);
}

void HostRenderer::repaint() {
  std::string out = "\x1b[0m\x1b[2J";
  hostAttr_ = -1;
  hostRow_ = hostCol_ = 0;
  const int rows = std::min(screen_.rows(), hostRows_);
  const int cols = std::min(TextScreen::kColumns, hostCols_);
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= cols; ++col) putCell(out, row, col, screen_.cell(row, col));
  out += screen_.cursorVisible() ? "\x1b[?25h" : "\x1b[?25l";
  if (visible(screen_.cursorRow(), screen_.cursorCol())) moveTo(out, screen_.cursorRow(), screen_.cursorCol());
  emit(out);
}

void HostRenderer::bell() { output_("\a"); }

void HostRenderer::cursorShown(bool visible) { output_(visible ? "\x1b[?25h" : "\x1b[?25l"); }

}  // namespace vx
