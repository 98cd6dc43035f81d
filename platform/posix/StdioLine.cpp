/*
 * Runs the caller's line over a pair of descriptors, by default standard input and output. open
 * saves their state, then makes them raw and non-blocking; the destructor undoes this but leaves
 * both open.
 */
#include "platform/posix/StdioLine.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {

StdioLine::StdioLine(int inFd, int outFd, HangupFlag hangup) : FdLine(inFd, outFd, std::move(hangup)) {}

std::unique_ptr<StdioLine> StdioLine::open(HangupFlag hangup, std::string& error, int inFd, int outFd) {
  if (::fcntl(inFd, F_GETFL) < 0 || ::fcntl(outFd, F_GETFL) < 0) {
    error = "standard input or output is not open";
    return nullptr;
  }
  std::unique_ptr<StdioLine> line(new StdioLine(inFd, outFd, std::move(hangup)));
  // Set only if the settings were really saved, so the destructor cannot write back blank ones.
  line->inTty_ = ::isatty(inFd) && ::tcgetattr(inFd, &line->savedIn_) == 0;
  line->outTty_ = ::isatty(outFd);
  if (line->inTty_) {
    termios t = line->savedIn_;
    ::cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(inFd, TCSANOW, &t);
  }
  line->savedInFlags_ = ::fcntl(inFd, F_GETFL);
  ::fcntl(inFd, F_SETFL, line->savedInFlags_ | O_NONBLOCK);
  line->savedOutFlags_ = ::fcntl(outFd, F_GETFL);
  ::fcntl(outFd, F_SETFL, line->savedOutFlags_ | O_NONBLOCK);
  return line;
}

StdioLine::~StdioLine() {
  finish();
  // Output before input matters: if both share one open terminal, savedOutFlags_ was read after
  // input became non-blocking and includes O_NONBLOCK. Restoring input last brings the original
  // flags back.
  if (savedOutFlags_ >= 0) ::fcntl(outFd_, F_SETFL, savedOutFlags_);
  if (savedInFlags_ >= 0) ::fcntl(inFd_, F_SETFL, savedInFlags_);
  if (inTty_) ::tcsetattr(inFd_, TCSANOW, &savedIn_);
}

long StdioLine::kernelOutputPending() {
  if (!outTty_) return 0;
  int n = 0;
  if (::ioctl(outFd_, TIOCOUTQ, &n) != 0) return 0;
  return n;
}

void StdioLine::discardKernelInput() {
  if (inTty_) {
    ::tcflush(inFd_, TCIFLUSH);
    return;
  }
  FdLine::discardKernelInput();
}

}  // namespace vx
