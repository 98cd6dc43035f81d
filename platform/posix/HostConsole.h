// The sysop's console on the local terminal: raw-mode keyboard decoded into PC
// keys, and the TextScreen mirrored onto the terminal's alternate screen. Without a
// terminal (stdin or stdout not a tty), or when the caller's line is standard I/O,
// the console is headless: the model is kept, nothing is drawn, no key arrives.
//
// The terminal is given back (modes restored, alternate screen left) by shutdown(),
// by the destructor, and - through the SignalBridge - when a fatal signal ends the
// program.
#pragma once
#include <termios.h>

#include <memory>

#include "platform/Clock.h"
#include "platform/KeyDecoder.h"
#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/posix/HostRenderer.h"

namespace vx {

class HostConsole final : public KeySource {
 public:
  struct Options {
    int inFd = 0;
    int outFd = 1;
    bool headless = false;  // forced, e.g. when the caller's line is standard I/O
  };

  HostConsole(TextScreen& screen, Clock& clock, Options options);
  HostConsole(TextScreen& screen, Clock& clock) : HostConsole(screen, clock, Options{}) {}
  ~HostConsole() override;
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  bool headless() const { return headless_; }
  // The descriptor to poll for local keys; -1 when headless.
  int keyboardFd() const { return headless_ ? -1 : in_; }

  // Takes the terminal: raw mode, alternate screen, the whole model drawn.
  void start();
  // Gives it back: the alternate screen is left, the modes restored. The model stays.
  void shutdown();
  // Hands the terminal to another program (the sysop's shell) and takes it back,
  // drawing the model again.
  void suspend();
  void resume();

  // Acts on a resize (SIGWINCH): reads the terminal's size and repaints. Called by
  // keyWaiting(), so the wait loop keeps the screen right.
  void serviceSignals();

  bool keyWaiting() override;
  int readKey() override;
  bool attached() const override { return !headless_ && !inputGone_; }

 private:
  void write(std::string_view bytes);
  void readInput();
  void enterRaw();
  void leaveRaw();
  void updateSize();
  void setNonBlocking(bool on);

  TextScreen& screen_;
  Clock& clock_;
  int in_, out_;
  bool headless_;
  bool active_ = false;     // the terminal is ours (raw, alternate screen)
  bool outputBroken_ = false;
  bool inputGone_ = false;
  bool stalled_ = false;        // the terminal took nothing lately: output is dropped
  bool repaintWanted_ = false;  // output was dropped: draw everything once it flows
  int originalFlags_ = -1;      // the output descriptor's flags before start()
  termios original_{};
  KeyDecoder decoder_;
  HostRenderer renderer_;
};

}  // namespace vx
