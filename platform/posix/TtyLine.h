// The caller's line on a terminal device: a serial port (carrier from the modem
// lines) or a pseudo-terminal slave (no modem lines: carrier until hang-up). The
// device runs raw 8N1 with HUPCL off, so closing it never hangs the caller up.
#pragma once
#include <memory>
#include <string>

#include <termios.h>

#include "platform/posix/FdLine.h"

namespace vx {

class TtyLine final : public FdLine {
 public:
  // Opens a device by path (it stays open until the line is destroyed). Returns
  // nullptr with a message in error when it cannot be opened or is not a terminal.
  static std::unique_ptr<TtyLine> open(const std::string& path, HangupFlag hangup, std::string& error);
  // Takes a descriptor the board already opened. Its settings and flags are put
  // back when the line is destroyed; the descriptor is closed, the board keeps its own.
  static std::unique_ptr<TtyLine> adopt(int fd, HangupFlag hangup, std::string& error);
  ~TtyLine() override;

  void setSpeed(long bitsPerSecond) override;
  void setDtr(bool on) override;
  // True when the device reports modem lines (TIOCMGET works).
  bool hasModemLines() const { return modemLines_; }

 protected:
  int modemCarrier() override;
  long kernelOutputPending() override;
  void discardKernelInput() override;
  void discardKernelOutput() override;

 private:
  TtyLine(int fd, HangupFlag hangup, bool adopted);
  bool configure(std::string& error);

  bool adopted_;
  bool modemLines_ = false;
  bool restore_ = false;
  termios saved_{};
  int savedFlags_ = -1;
};

// termios speed constant for a standard rate, or 0 when there is none.
speed_t standardSpeed(long bitsPerSecond);
// Sets any rate through the kernel's arbitrary-speed interface; false when refused.
bool setCustomSpeed(int fd, long bitsPerSecond);

}  // namespace vx
