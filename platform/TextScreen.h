// The model of the PC text screen: 80 columns by 25, 43 or 50 rows of cells, each a
// code page 437 character and a colour attribute (background x 16 + foreground, + 80h
// for blink), a cursor, an output window, and save and restore of the whole screen.
// All local output goes into it; tests read it cell by cell. A renderer may observe it
// and mirror every change onto a host terminal.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// Told about every change as it happens (write-through): a text written twice at the
// same place is reported twice. Coordinates are 1-based screen rows and columns.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void cellWritten(int row, int col, Cell cell) = 0;
  virtual void cursorMoved(int row, int col) = 0;
  // Rows top..bottom between columns left..right moved up one row; the bottom row of
  // that region is now blank in the given attribute.
  virtual void regionScrolled(int top, int bottom, int left, int right, uint8_t attr) = 0;
  // The whole screen may have changed (clear, restore, new row count).
  virtual void repaint() = 0;
  virtual void bell() = 0;
  virtual void cursorShown(bool visible) = 0;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;

  struct Snapshot {
    int rows = 25;
    std::vector<Cell> cells;
    int cursorRow = 1, cursorCol = 1;
    int winLeft = 1, winTop = 1, winRight = kColumns, winBottom = 25;
    uint8_t attr = 7;
    bool cursorVisible = true;
  };

  explicit TextScreen(int rows = 25);

  // Rows: 25, 43 or 50 (other values give 25). Clears the screen, the window becomes
  // the whole screen, the cursor goes home.
  void setRows(int rows);
  int rows() const { return rows_; }

  // The output window, in 1-based screen coordinates, inclusive. Invalid windows are
  // ignored. The cursor moves to the window's top left corner.
  void setWindow(int left, int top, int right, int bottom);
  int windowLeft() const { return winLeft_; }
  int windowTop() const { return winTop_; }
  int windowRight() const { return winRight_; }
  int windowBottom() const { return winBottom_; }

  // Cursor, relative to the window (1, 1 = its top left). A position outside the
  // window is ignored.
  void gotoXY(int x, int y);
  int whereX() const { return cursorCol_ - winLeft_ + 1; }
  int whereY() const { return cursorRow_ - winTop_ + 1; }
  // Cursor in screen coordinates.
  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }

  // The attribute used for writing and clearing.
  void setAttr(uint8_t attr) { attr_ = attr; }
  uint8_t attr() const { return attr_; }
  void setForeground(int colour);  // 0..15, 16..31 adds blink (as +128)
  void setBackground(int colour);  // 0..7

  // Writes one character with the text-window rules of the PC: 7 rings the bell
  // (nothing drawn), 8 moves left within the window, 10 moves down (scrolling the
  // window at its bottom), 13 goes to the window's first column; any other byte is
  // drawn at the cursor, which advances and wraps at the window's right edge.
  void write(uint8_t ch);
  void write(std::string_view text);
  void writeLine(std::string_view text);  // text, then CR LF

  void clearWindow();      // blank the window in the current attribute, cursor home
  void clearToLineEnd();   // from the cursor to the window's right edge

  // Cursor shape: start and end scan lines of a 16-line cell; a start of 32 hides it.
  void setCursorShape(int start, int end);
  bool cursorVisible() const { return cursorVisible_; }

  Cell cell(int row, int col) const;       // screen coordinates; outside gives a blank
  std::string rowText(int row) const;      // the 80 characters of a row
  std::string text() const;                // every row, each followed by '\n'

  Snapshot snapshot() const;
  void restore(const Snapshot& snapshot);

  void setObserver(ScreenObserver* observer) { observer_ = observer; }

 private:
  void scrollWindowUp();
  void putCell(int row, int col, Cell cell);
  void notifyCursor();

  int rows_ = 25;
  std::vector<Cell> cells_;
  int cursorRow_ = 1, cursorCol_ = 1;
  int winLeft_ = 1, winTop_ = 1, winRight_ = kColumns, winBottom_ = 25;
  uint8_t attr_ = 7;
  bool cursorVisible_ = true;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace vx
