/*
 * Runs a terminal device as the caller's line, with FdLine reading and writing through the one
 * descriptor. open() and adopt() both check that the descriptor is a terminal, build the line and
 * run configure(), and they hand the line out only if that worked. configure() keeps a copy of the
 * settings it found, switches to raw mode and learns whether modem lines answer, which setDtr()
 * and modemCarrier() rely on afterwards. For an adopted descriptor the destructor puts settings
 * and flags back before it closes.
 */
#include "platform/posix/TtyLine.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {

namespace {
struct SpeedEntry {
  long bps;
  speed_t code;
};
// Searched in both directions, by rate and by code. B0, whose value is 0, is not listed, so a
// lookup result of 0 means no entry.
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

long speedOf(speed_t code) {
  for (const auto& s : kSpeeds)
    if (s.code == code) return s.bps;
  return 0;
}
}  // namespace

speed_t standardSpeed(long bitsPerSecond) {
  for (const auto& s : kSpeeds)
    if (s.bps == bitsPerSecond) return s.code;
  return 0;
}

TtyLine::TtyLine(int fd, HangupFlag hangup, bool adopted) : FdLine(fd, fd, std::move(hangup)), adopted_(adopted) {}

std::unique_ptr<TtyLine> TtyLine::open(const std::string& path, HangupFlag hangup, std::string& error) {
  // O_NONBLOCK keeps the open from waiting for carrier on a serial port, and O_NOCTTY keeps the
  // device from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "Can't open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    error = path + " is not a terminal device";
    return nullptr;
  }
  std::unique_ptr<TtyLine> line(new TtyLine(fd, std::move(hangup), false));
  // No close() is needed on failure: the line already owns the descriptor, and its destructor
  // closes it on return.
  if (!line->configure(error)) {
    error = path + ": " + error;
    return nullptr;
  }
  return line;
}

std::unique_ptr<TtyLine> TtyLine::adopt(int fd, HangupFlag hangup, std::string& error) {
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
    error = "handle " + std::to_string(fd) + " is not an open descriptor";
    return nullptr;
  }
  if (!::isatty(fd)) {
    error = "handle " + std::to_string(fd) + " is not a serial device";
    return nullptr;
  }
  std::unique_ptr<TtyLine> line(new TtyLine(fd, std::move(hangup), true));
  // Read before configure() adds O_NONBLOCK, so the destructor can restore the flags as the board
  // had them.
  line->savedFlags_ = ::fcntl(fd, F_GETFL);
  if (!line->configure(error)) {
    error = "handle " + std::to_string(fd) + ": " + error;
    line->adopted_ = false;  // nothing to put back, and the board's handle stays open
    line->savedFlags_ = -1;
    // With -1 here the destructor skips its close().
    line->inFd_ = line->outFd_ = -1;
    return nullptr;
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // a sysop shell must not inherit the caller's line
  return line;
}

// Raw 8 data bits, no parity, 1 stop bit, receiver on, HUPCL off. The speed stays as
// the board set it. CLOCAL is cleared only where modem lines exist, so a device
// without them (a pseudo-terminal) keeps working.
bool TtyLine::configure(std::string& error) {
  termios t{};
  if (::tcgetattr(inFd_, &t) != 0) {
    error = std::string("cannot read the line settings: ") + std::strerror(errno);
    return false;
  }
  saved_ = t;
  int bits = 0;
  // Only the success of the call matters here; the bits themselves are read afresh in
  // modemCarrier().
  modemLines_ = ::ioctl(inFd_, TIOCMGET, &bits) == 0;
  ::cfmakeraw(&t);
  // CSIZE masks the whole size field, so it must be cleared before CS8 goes in.
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | HUPCL);
  t.c_cflag |= CS8 | CREAD;
  if (modemLines_)
    t.c_cflag &= ~CLOCAL;
  else
    t.c_cflag |= CLOCAL;
  t.c_cc[VMIN] = 1;  // with O_NONBLOCK an empty read gives EAGAIN, and 0 only at hang-up
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(inFd_, TCSANOW, &t) != 0) {
    error = std::string("cannot set the line to raw 8N1: ") + std::strerror(errno);
    return false;
  }
  restore_ = adopted_;
  const int flags = ::fcntl(inFd_, F_GETFL);
  if (flags >= 0) ::fcntl(inFd_, F_SETFL, flags | O_NONBLOCK);
  speed_ = speedOf(::cfgetospeed(&t));
  return true;
}

TtyLine::~TtyLine() {
  finish();
  if (restore_) {
    // Put the board's settings back, but never turn HUPCL on under the caller.
    termios t = saved_;
    ::tcsetattr(inFd_, TCSANOW, &t);
  }
  // Status flags belong to the open file description, which a duplicate held by the board shares,
  // so a leftover O_NONBLOCK would change the board's reads too.
  if (adopted_ && savedFlags_ >= 0) ::fcntl(inFd_, F_SETFL, savedFlags_);
  if (inFd_ >= 0) ::close(inFd_);
}

void TtyLine::setSpeed(long bitsPerSecond) {
  Line::setSpeed(bitsPerSecond);
  if (bitsPerSecond <= 0) return;
  termios t{};
  if (::tcgetattr(inFd_, &t) != 0) return;
  // 9600 has a constant and is set here; 14400 has none, gives 0 and goes on to setCustomSpeed().
  if (const speed_t code = standardSpeed(bitsPerSecond)) {
    ::cfsetispeed(&t, code);
    ::cfsetospeed(&t, code);
    ::tcsetattr(inFd_, TCSANOW, &t);
    return;
  }
  setCustomSpeed(inFd_, bitsPerSecond);
}

void TtyLine::setDtr(bool on) {
  if (!modemLines_) return;
  // TIOCMBIS and TIOCMBIC touch just the bits passed in, so RTS keeps its state.
  int bit = TIOCM_DTR;
  ::ioctl(inFd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

// Gives 1 or 0 for carrier, and -1 when the device cannot tell.
int TtyLine::modemCarrier() {
  if (!modemLines_) return -1;
  int bits = 0;
  if (::ioctl(inFd_, TIOCMGET, &bits) != 0) return -1;
  return (bits & TIOCM_CAR) ? 1 : 0;
}

long TtyLine::kernelOutputPending() {
  int n = 0;
  if (::ioctl(inFd_, TIOCOUTQ, &n) != 0) return 0;
  return n;
}

void TtyLine::discardKernelInput() { ::tcflush(inFd_, TCIFLUSH); }

void TtyLine::discardKernelOutput() { ::tcflush(inFd_, TCOFLUSH); }

}  // namespace vx
