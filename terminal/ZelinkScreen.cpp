/*
 * Compares the saved screen with the present one cell by cell and rewrites the differences, then
 * puts back window, cursor, colour and cursor shape. Where that cannot work it falls back to the
 * full restore.
 */
#include "terminal/ZelinkScreen.h"

#include <string>

#include "terminal/ScreenBox.h"

namespace vx {

void restoreChanged(TextScreen& screen, const TextScreen::Snapshot& saved) {
  const int rows = saved.rows;
  const size_t cells = static_cast<size_t>(rows) * TextScreen::kColumns;
  const Cell corner = cells == saved.cells.size() ? saved.cells.back() : Cell{};
  // The bottom right cell cannot be written without scrolling: a difference there
  // (or another screen size) takes the whole restore.
  if (rows != screen.rows() || saved.cells.size() != cells || screen.cell(rows, TextScreen::kColumns) != corner) {
    screen.restore(saved);
    return;
  }
  // The loop counts rows and columns of the whole screen, so no smaller window may be set.
  useWholeScreen(screen);
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= TextScreen::kColumns; ++col) {
      const Cell c = saved.cells[static_cast<size_t>(row - 1) * TextScreen::kColumns + static_cast<size_t>(col - 1)];
      if (screen.cell(row, col) != c) putText(screen, col, row, std::string(1, static_cast<char>(c.ch)), c.attr);
    }
  screen.setWindow(saved.winLeft, saved.winTop, saved.winRight, saved.winBottom);
  // gotoXY counts from the window's corner, so the window is set first: saved column 12 with left
  // edge 5 gives 8.
  screen.gotoXY(saved.cursorCol - saved.winLeft + 1, saved.cursorRow - saved.winTop + 1);
  screen.setAttr(saved.attr);
  screen.setCursorShape(saved.cursorVisible ? 6 : 32, 7);
}

}  // namespace vx
