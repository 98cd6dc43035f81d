// Mirrors the TextScreen model onto a host terminal as it changes (write-through):
// every cell written goes out at once, even when it holds what it held before, so
// a prompt written twice is seen twice in the terminal's byte stream. The cursor is
// moved only when the host cursor is not already where the next cell goes.
// Characters go out as UTF-8 glyphs of code page 437, colours as SGR (foreground
// 0..7 as 30..37, 8..15 as 90..97, background 40..47, blink 5).
// A host smaller than the model shows its top left part (clipped, never scrolled).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/TextScreen.h"

namespace vx {

class HostRenderer final : public ScreenObserver {
 public:
  using Output = std::function<void(std::string_view)>;

  HostRenderer(const TextScreen& screen, Output output);

  // Enters the alternate screen and draws the whole model.
  void begin();
  // Leaves the alternate screen with normal colours and a visible cursor.
  void end();
  // The host's size (rows, columns); the next repaint uses it.
  void setHostSize(int rows, int cols);

  void cellWritten(int row, int col, Cell cell) override;
  void cursorMoved(int row, int col) override;
  void regionScrolled(int top, int bottom, int left, int right, uint8_t attr) override;
  void repaint() override;
  void bell() override;
  void cursorShown(bool visible) override;

  // The SGR sequence for a PC attribute, e.g. 1Eh -> ESC [0;93;44m.
  static std::string sgr(uint8_t attr);

 private:
  bool visible(int row, int col) const { return row >= 1 && col >= 1 && row <= hostRows_ && col <= hostCols_; }
  void moveTo(std::string& out, int row, int col);
  void putCell(std::string& out, int row, int col, Cell cell);
  void emit(const std::string& out) {
    if (!out.empty()) output_(out);
  }

  const TextScreen& screen_;
  Output output_;
  int hostRows_ = 25, hostCols_ = 80;
  int hostRow_ = 0, hostCol_ = 0;  // where the host cursor is; 0 = not known
  int hostAttr_ = -1;              // the SGR in force; -1 = not known
};

}  // namespace vx
