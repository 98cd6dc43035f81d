// A tiny terminal emulator for tests: enough of VT100/xterm to show what a program
// drew (cursor moves, erase, scroll regions, SGR colours, the alternate screen).
// Characters are kept as Unicode; colours as ANSI indexes (0..7, +8 for 90..97).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

struct VtCell {
  char32_t ch = U' ';
  int fg = -1;  // -1 default, 0..7 (30..37), 8..15 (90..97)
  int bg = -1;  // -1 default, 0..7 (40..47), 8..15 (100..107)
  bool bold = false;
  bool blink = false;
  // The PC colour number shown: ANSI order turned into PC order (1 blue, 4 red),
  // bold or bright adding 8. Default foreground counts as 7, default background 0.
  int pcForeground() const;
  int pcBackground() const;
};

class VtScreen {
 public:
  explicit VtScreen(int rows = 25, int cols = 80);

  void feed(std::string_view bytes);
  void resize(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // 1-based.
  const VtCell& cell(int row, int col) const;
  std::string rowText(int row) const;  // UTF-8, trailing blanks removed
  std::string text() const;            // every row, each followed by '\n'
  bool contains(std::string_view utf8) const;
  int cursorRow() const { return row_ + 1; }
  int cursorCol() const { return col_ + 1; }
  bool cursorVisible() const { return cursorVisible_; }
  bool alternate() const { return alternate_; }
  int bells() const { return bells_; }

 private:
  void put(char32_t ch);
  void lineFeed();
  void scrollUp(int top, int bottom, int n);
  void scrollDown(int top, int bottom, int n);
  void csi(char final, const std::string& params);
  void sgr(const std::vector<int>& args);
  void eraseCells(int row, int from, int to);
  VtCell blank() const;

  int rows_, cols_;
  std::vector<VtCell> cells_, saved_;
  int row_ = 0, col_ = 0, savedRow_ = 0, savedCol_ = 0;
  int top_ = 0, bottom_;
  bool wrapPending_ = false;
  bool cursorVisible_ = true;
  bool alternate_ = false;
  int bells_ = 0;
  VtCell pen_;
  // Parser state.
  enum class State { Text, Esc, Csi, Osc, EscCharset } state_ = State::Text;
  std::string params_;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
};

}  // namespace vx::test
