// How the terminal program shows the bytes from the line: through the ANSI
// interpreter into the terminal window, with tab stops every 8 columns, a 200-line
// scrollback of what was drawn, the log file, and a hold while one of its own windows
// covers the terminal area (up to 4096 bytes are kept and replayed in order when the
// last window closes).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "door/Ansi.h"
#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/ToneSink.h"
#include "terminal/ZelinkScanner.h"

namespace vx {

class ZelinkDisplay {
 public:
  static constexpr size_t kHoldBytes = 4096;
  static constexpr size_t kScrollbackLines = 200;
  using Line = std::array<Cell, TextScreen::kColumns>;

  ZelinkDisplay(TextScreen& screen, ToneSink& tones, KeySource* stopKeys, ZelinkScanner& scanner);

  // A byte from the line (or from the link, as if from the line).
  void show(uint8_t byte);
  // The link's colour packets: applied now, or queued in order while held.
  void setForeground(uint8_t colour);
  void setBackground(uint8_t colour);

  // Windows over the terminal area hold the display while they are open.
  void hold() { ++holdDepth_; }
  void release();      // one window closed (never below 0); at 0 the held bytes are shown
  void releaseAll();   // the terminal is back in its plain state
  bool held() const { return holdDepth_ > 0; }
  int holdDepth() const { return holdDepth_; }
  size_t heldBytes() const { return ring_.size(); }

  // The scrollback, oldest line first; the newest is the one being written.
  const std::deque<Line>& scrollback() const { return lines_; }

  // The log: a name creates (or empties) the text file; false when it cannot.
  bool startLog(const std::string& path);
  void stopLog();
  bool logging() const { return log_ != nullptr; }

 private:
  struct Held {
    enum Kind : uint8_t { Byte, Fore, Back } kind;
    uint8_t value;
  };
  void replay();
  void display(uint8_t byte);
  // A byte that the screen draws as a character; direct: written without the interpreter.
  void draw(uint8_t byte, bool direct);
  void newLine();
  void logByte(uint8_t byte);
  // Follows the interpreter's escape sequences: true when byte is part of one.
  bool inEscape(uint8_t byte);

  TextScreen& screen_;
  AnsiInterpreter ansi_;
  ZelinkScanner& scanner_;
  int holdDepth_ = 0;
  std::deque<Held> ring_;
  std::deque<Line> lines_;
  std::unique_ptr<std::ofstream> log_;
  bool collecting_ = false, escPending_ = false;
  std::string sequence_;
};

}  // namespace vx
