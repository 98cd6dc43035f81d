// The caller's line on the program's standard input and output (boards that connect
// the caller to a door's standard I/O). The carrier holds until the input ends or
// hangs up. A terminal on standard input is put in raw mode; settings and descriptor
// flags are put back when the line is destroyed.
#pragma once
#include <memory>
#include <string>

#include <termios.h>

#include "platform/posix/FdLine.h"

namespace vx {

class StdioLine final : public FdLine {
 public:
  static std::unique_ptr<StdioLine> open(HangupFlag hangup, std::string& error, int inFd = 0, int outFd = 1);
  ~StdioLine() override;

 protected:
  long kernelOutputPending() override;
  void discardKernelInput() override;
  bool outputOutlivesInput() const override { return true; }

 private:
  StdioLine(int inFd, int outFd, HangupFlag hangup);
  bool inTty_ = false, outTty_ = false;
  termios savedIn_{};
  int savedInFlags_ = -1, savedOutFlags_ = -1;
};

}  // namespace vx
