/*
 * Keeps a text screen in memory as one row-by-row array of cells, each a character with its
 * attribute. Output passes through write(), which acts on control codes, stores the cell, moves
 * the cursor and wraps or scrolls within the current window. Stored positions are absolute and
 * start at 1; gotoXY() converts from window positions. An observer, when set, hears of each change
 * after the state already holds it.
 */
#include "platform/TextScreen.h"

#include <algorithm>

namespace vx {

namespace {
int validRows(int rows) { return rows == 43 || rows == 50 ? rows : 25; }
}  // namespace

TextScreen::TextScreen(int rows) { setRows(rows); }

// The window and cursor are reset because the old ones may lie outside the new size. The attribute
// survives and colours the blank cells.
void TextScreen::setRows(int rows) {
  rows_ = validRows(rows);
  cells_.assign(static_cast<size_t>(rows_) * kColumns, Cell{' ', attr_});
  winLeft_ = 1;
  winTop_ = 1;
  winRight_ = kColumns;
  winBottom_ = rows_;
  cursorRow_ = 1;
  cursorCol_ = 1;
  if (observer_) {
    observer_->repaint();
    observer_->cursorMoved(cursorRow_, cursorCol_);
  }
}

void TextScreen::setWindow(int left, int top, int right, int bottom) {
  // A window that does not fit is ignored whole, so the old window and cursor stay valid.
  if (left < 1 || top < 1 || right > kColumns || bottom > rows_ || left > right || top > bottom) return;
  winLeft_ = left;
  winTop_ = top;
  winRight_ = right;
  winBottom_ = bottom;
  cursorRow_ = top;
  cursorCol_ = left;
  notifyCursor();
}

void TextScreen::gotoXY(int x, int y) {
  // With the window's left edge at 11, x = 5 means screen column 15.
  const int col = winLeft_ + x - 1;
  const int row = winTop_ + y - 1;
  if (x < 1 || y < 1 || col > winRight_ || row > winBottom_) return;
  cursorCol_ = col;
  cursorRow_ = row;
  notifyCursor();
}

void TextScreen::setForeground(int colour) {
  const int fore = colour & 0x0F;
  // Blink may come as bit 4 or bit 7 of the colour; both end up in attribute bit 7. Colour 20
  // (14h) gives foreground 4 plus blink, 84h, over the kept background.
  const int blink = (colour & 0x10) || (colour & 0x80) ? 0x80 : 0;
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | fore | blink);
}

void TextScreen::setBackground(int colour) {
  // Only three colour bits are used, so a background of 9 becomes 1 and cannot switch on blink.
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void TextScreen::write(uint8_t ch) {
  switch (ch) {
    case 7:
      if (observer_) observer_->bell();
      return;
    case 8:
      if (cursorCol_ > winLeft_) {
        cursorCol_--;
        notifyCursor();
      }
      return;
    case 10:
      // A line feed keeps the column; only a carriage return goes back to the left edge.
      if (cursorRow_ < winBottom_) {
        cursorRow_++;
        notifyCursor();
      } else {
        scrollWindowUp();
      }
      return;
    case 13:
      cursorCol_ = winLeft_;
      notifyCursor();
      return;
    default:
      break;
  }
  putCell(cursorRow_, cursorCol_, Cell{ch, attr_});
  if (cursorCol_ < winRight_) {
    cursorCol_++;
  } else {
    // The wrap comes at once, not with the next character, so filling the window's bottom right
    // cell scrolls it.
    cursorCol_ = winLeft_;
    if (cursorRow_ < winBottom_) {
      cursorRow_++;
    } else {
      scrollWindowUp();
      // The scroll has already reported the cursor.
      return;
    }
  }
  notifyCursor();
}

void TextScreen::write(std::string_view text) {
  for (char c : text) write(static_cast<uint8_t>(c));
}

void TextScreen::writeLine(std::string_view text) {
  write(text);
  write(13);
  write(10);
}

void TextScreen::clearWindow() {
  for (int row = winTop_; row <= winBottom_; ++row)
    for (int col = winLeft_; col <= winRight_; ++col)
      cells_[static_cast<size_t>(row - 1) * kColumns + (col - 1)] = Cell{' ', attr_};
  cursorRow_ = winTop_;
  cursorCol_ = winLeft_;
  if (observer_) {
    // A full-screen window costs the observer one repaint; a smaller one is reported cell by cell.
    if (winTop_ == 1 && winLeft_ == 1 && winRight_ == kColumns && winBottom_ == rows_) {
      observer_->repaint();
    } else {
      for (int row = winTop_; row <= winBottom_; ++row)
        for (int col = winLeft_; col <= winRight_; ++col) observer_->cellWritten(row, col, cell(row, col));
    }
    observer_->cursorMoved(cursorRow_, cursorCol_);
  }
}

void TextScreen::clearToLineEnd() {
  for (int col = cursorCol_; col <= winRight_; ++col) putCell(cursorRow_, col, Cell{' ', attr_});
  notifyCursor();
}

void TextScreen::setCursorShape(int start, int /*end*/) {
  // A start line of 32 or more hides the cursor; no other shape is kept.
  const bool visible = start < 32;
  if (visible == cursorVisible_) return;
  cursorVisible_ = visible;
  if (observer_) observer_->cursorShown(visible);
}

Cell TextScreen::cell(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > kColumns) return Cell{};
  return cells_[static_cast<size_t>(row - 1) * kColumns + (col - 1)];
}

std::string TextScreen::rowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (int col = 1; col <= kColumns; ++col) text.push_back(static_cast<char>(cell(row, col).ch));
  return text;
}

std::string TextScreen::text() const {
  std::string all;
  for (int row = 1; row <= rows_; ++row) {
    all += rowText(row);
    all += '\n';
  }
  return all;
}

TextScreen::Snapshot TextScreen::snapshot() const {
  Snapshot s;
  s.rows = rows_;
  s.cells = cells_;
  s.cursorRow = cursorRow_;
  s.cursorCol = cursorCol_;
  s.winLeft = winLeft_;
  s.winTop = winTop_;
  s.winRight = winRight_;
  s.winBottom = winBottom_;
  s.attr = attr_;
  s.cursorVisible = cursorVisible_;
  return s;
}

void TextScreen::restore(const Snapshot& s) {
  // A snapshot whose cell count does not match its row count is refused before anything changes.
  if (s.cells.size() != static_cast<size_t>(validRows(s.rows)) * kColumns) return;
  rows_ = validRows(s.rows);
  cells_ = s.cells;
  cursorRow_ = s.cursorRow;
  cursorCol_ = s.cursorCol;
  winLeft_ = s.winLeft;
  winTop_ = s.winTop;
  winRight_ = s.winRight;
  winBottom_ = s.winBottom;
  attr_ = s.attr;
  // Compared before the field is overwritten, or the change would be lost.
  const bool visibilityChanged = cursorVisible_ != s.cursorVisible;
  cursorVisible_ = s.cursorVisible;
  if (observer_) {
    observer_->repaint();
    if (visibilityChanged) observer_->cursorShown(cursorVisible_);
    observer_->cursorMoved(cursorRow_, cursorCol_);
  }
}

void TextScreen::scrollWindowUp() {
  // Going from the top down, each row is copied up before it is overwritten itself. A window of
  // one row skips this loop and is only blanked.
  for (int row = winTop_; row < winBottom_; ++row)
    for (int col = winLeft_; col <= winRight_; ++col)
      cells_[static_cast<size_t>(row - 1) * kColumns + (col - 1)] =
          cells_[static_cast<size_t>(row) * kColumns + (col - 1)];
  for (int col = winLeft_; col <= winRight_; ++col)
    cells_[static_cast<size_t>(winBottom_ - 1) * kColumns + (col - 1)] = Cell{' ', attr_};
  if (observer_) {
    observer_->regionScrolled(winTop_, winBottom_, winLeft_, winRight_, attr_);
    observer_->cursorMoved(cursorRow_, cursorCol_);
  }
}

void TextScreen::putCell(int row, int col, Cell c) {
  // Row 2, column 1 lands at index kColumns. Nothing is checked here, so callers must pass a
  // position on the screen.
  cells_[static_cast<size_t>(row - 1) * kColumns + (col - 1)] = c;
  if (observer_) observer_->cellWritten(row, col, c);
}

void TextScreen::notifyCursor() {
  if (observer_) observer_->cursorMoved(cursorRow_, cursorCol_);
}

}  // namespace vx
