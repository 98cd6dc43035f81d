// Where the start-up writes: the local screen only, never the caller's line. The game
// passes an adapter over its door console (StartUpConsoleScreen); tests record the calls.
#pragma once
#include <string_view>

#include "door/DoorConsole.h"

namespace vx {

class StartUpScreen {
 public:
  virtual ~StartUpScreen() = default;
  virtual void write(std::string_view text) = 0;
  virtual void writeLine(std::string_view text = {}) = 0;
  // PC text colour 0..15; a mono screen shows 0, 7 and 15 and anything else as 7.
  virtual void setColour(int colour) = 0;
  virtual void clear() = 0;
  // Cursor to column 1 of a screen row.
  virtual void gotoRow(int row) = 0;
};

// The local side of the door console.
class StartUpConsoleScreen final : public StartUpScreen {
 public:
  explicit StartUpConsoleScreen(DoorConsole& console) : console_(console) {}
  void write(std::string_view text) override { console_.localWrite(text); }
  void writeLine(std::string_view text) override { console_.localWriteLine(text); }
  void setColour(int colour) override {
    // A mono local screen shows black, grey and white only.
    const bool mono = !console_.state().localColour;
    if (mono && colour != 0 && colour != 7 && colour != 15) colour = 7;
    console_.screen().setForeground(colour);
  }
  void clear() override { console_.screen().clearWindow(); }
  void gotoRow(int row) override { console_.screen().gotoXY(1, row); }

 private:
  DoorConsole& console_;
};

}  // namespace vx
