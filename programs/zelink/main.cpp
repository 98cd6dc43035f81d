// zelink, the player's terminal program: builds the real platform (the host terminal
// as the PC screen and keyboard, an emulated Hayes modem on each of COM1..COM4 that
// dials over TCP or a terminal device, the chosen serial driver) and runs the terminal
// until ALT-X.
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "door/SerialPort.h"
#include "platform/TextScreen.h"
#include "platform/posix/HayesModemLine.h"
#include "platform/posix/HostConsole.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFileLocator.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/SignalBridge.h"
#include "platform/posix/ToneSinks.h"
#include "terminal/ZelinkSettings.h"
#include "terminal/ZelinkTerminal.h"

namespace {

using namespace vx;

constexpr int kPorts = 4;
using Modems = std::array<std::unique_ptr<HayesModemLine>, kPorts>;

// Idles on the keyboard and on whatever connection the modems hold at the moment.
class ZelinkWaiter final : public Waiter {
 public:
  ZelinkWaiter(int keyboardFd, const Modems& modems) : keyboard_(keyboardFd), modems_(modems) {}
  void idle(int ms) override {
    for (const auto& modem : modems_) modem->flush();
    std::vector<pollfd> fds;
    if (keyboard_ >= 0) fds.push_back({keyboard_, POLLIN, 0});
    for (const auto& modem : modems_)
      if (const int fd = modem->pollHandle(); fd >= 0) fds.push_back({fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), ms < 0 ? 0 : ms);
  }

 private:
  int keyboard_;
  const Modems& modems_;
};

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  SignalBridge signals;
  PosixClock clock;
  TextScreen screen;
  HostConsole console(screen, clock);
  if (console.headless()) {
    std::fprintf(stderr, "zelink: the terminal program needs a terminal to run on\n");
    return 1;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ZelinkCommandLine line = parseZelinkCommandLine(args);

  Modems modems;
  std::unique_ptr<SerialPort> serial = makeSerialPort(line.fossil, clock);
  for (int n = 0; n < kPorts; ++n) {
    HayesModemLine::Options options;
    options.hangup = hangupRequested;
    modems[static_cast<size_t>(n)] = std::make_unique<HayesModemLine>(options);
    serial->attachLine(n + 1, modems[static_cast<size_t>(n)].get());
  }
  ZelinkWaiter waiter(console.keyboardFd(), modems);
  std::unique_ptr<ToneSink> tones = makeToneSink(envOr("ZELINK_SOUND", "off"), clock);
  PosixFileSystem files(".");
  PosixFileLocator locator(".");

  int code = 0;
  std::string failure;
  console.start();
  try {
    ZelinkTerminal terminal({screen, console, clock, waiter, *tones, files, locator, *serial, ".", nullptr,
                             [] { return hangupRequested(); }},
                            args);
    code = terminal.run();
  } catch (const std::exception& e) {
    failure = e.what();
    code = 1;
  }
  serial->close();
  console.shutdown();
  if (!failure.empty()) std::fprintf(stderr, "zelink: %s\n", failure.c_str());
  return code;
}
