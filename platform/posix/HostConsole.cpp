/*
 * Takes over the local terminal, mirrors the screen model onto it and turns its input bytes into
 * keys. start() and resume() go through raw mode, size, observer and first drawing in that order;
 * shutdown() detaches the observer, ends the drawing and then restores the modes. In between,
 * model changes reach write() through the renderer's callback, while keyWaiting() handles resizes
 * and pending repaints, reads input and feeds the decoder that readKey() draws from.
 */
#include "platform/posix/HostConsole.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/SignalBridge.h"

namespace vx {

HostConsole::HostConsole(TextScreen& screen, Clock& clock, Options options)
    : screen_(screen),
      clock_(clock),
      in_(options.inFd),
      out_(options.outFd),
      headless_(options.headless || !isatty(options.inFd) || !isatty(options.outFd)),
      renderer_(screen, [this](std::string_view bytes) { write(bytes); }) {}

HostConsole::~HostConsole() { shutdown(); }

// The terminal is written without blocking: a terminal that nobody reads (a board
// running the door under a detached session, a sysop who pressed scroll lock) loses
// local output, never the caller's game. Once it takes bytes again the whole screen is
// drawn anew, since what it missed is unknown.
void HostConsole::write(std::string_view bytes) {
  if (outputBroken_) return;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(out_, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
      // First bytes accepted after a stall. The repaint is only requested here, because drawing
      // now would re-enter write() halfway through the current output; serviceSignals() carries it
      // out.
      if (stalled_) {
        stalled_ = false;
        repaintWanted_ = true;
      }
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd pfd{out_, POLLOUT, 0};
      // Only the first full buffer waits, up to 200 ms. While stalled the timeout is 0, so a stuck
      // terminal does not delay every later cell.
      if (poll(&pfd, 1, stalled_ ? 0 : 200) <= 0) {
        stalled_ = true;
        return;
      }
    } else {
      outputBroken_ = true;  // the terminal is gone
      return;
    }
  }
}

void HostConsole::enterRaw() {
  termios raw = original_;
  // With ICRNL off Enter arrives as byte 13, and with ISIG off CTRL-C arrives as byte 3 instead of
  // raising a signal.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF | PARMRK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;  // reads return at once with what is there
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_, TCSANOW, &raw);
  setNonBlocking(true);
  setFatalTty(in_, &original_, out_);
}

void HostConsole::leaveRaw() {
  setFatalTty(-1, nullptr, -1);
  setNonBlocking(false);
  tcsetattr(in_, TCSANOW, &original_);
}

void HostConsole::updateSize() {
  winsize size{};
  if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    renderer_.setHostSize(size.ws_row, size.ws_col);
}

void HostConsole::start() {
  if (headless_ || active_) return;
  if (tcgetattr(in_, &original_) != 0) {
    headless_ = true;
    return;
  }
  active_ = true;
  enterRaw();
  updateSize();
  screen_.setObserver(&renderer_);
  renderer_.begin();
}

void HostConsole::setNonBlocking(bool on) {
  if (on) {
    // These flags belong to the open file description, which other processes may share, so they
    // are saved and put back by leaveRaw(); -1 means nothing to restore.
    originalFlags_ = fcntl(out_, F_GETFL);
    if (originalFlags_ >= 0) fcntl(out_, F_SETFL, originalFlags_ | O_NONBLOCK);
  } else if (originalFlags_ >= 0) {
    fcntl(out_, F_SETFL, originalFlags_);
    originalFlags_ = -1;
  }
}

void HostConsole::shutdown() {
  if (!active_) return;
  screen_.setObserver(nullptr);
  // Must precede leaveRaw(): the output is still non-blocking here, so a stalled terminal cannot
  // hang the exit.
  renderer_.end();
  leaveRaw();
  active_ = false;
}

void HostConsole::suspend() { shutdown(); }

void HostConsole::resume() {
  if (headless_ || active_) return;
  active_ = true;
  enterRaw();
  updateSize();
  // A fresh decoder drops keys and partial sequences left from before the suspension.
  decoder_ = KeyDecoder{};
  screen_.setObserver(&renderer_);
  renderer_.begin();
}

void HostConsole::serviceSignals() {
  const bool resized = takeResizeRequest();
  if (!active_) return;
  if (resized) updateSize();
  if (resized || std::exchange(repaintWanted_, false)) renderer_.repaint();
}

void HostConsole::readInput() {
  if (!active_ || inputGone_) return;
  char buffer[256];
  for (;;) {
    ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), clock_.monotonicMs());
      if (static_cast<size_t>(n) < sizeof buffer) break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // With VMIN at 0 a read of 0 bytes means no input yet, so only a real error marks the
      // keyboard as gone.
      if (n < 0 && errno != EAGAIN) inputGone_ = true;  // the terminal has gone away
      break;
    }
  }
  decoder_.expire(clock_.monotonicMs());
}

bool HostConsole::keyWaiting() {
  if (headless_) return false;
  serviceSignals();
  if (!decoder_.keyWaiting()) readInput();
  return decoder_.keyWaiting();
}

int HostConsole::readKey() {
  if (!keyWaiting()) return -1;
  return decoder_.readKey();
}

}  // namespace vx
