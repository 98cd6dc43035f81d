// vexion, the game door: builds the real platform, runs the game, and turns every way
// out (a normal end, a lost caller, a run-time error) into the exit handlers and the
// exit code.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "data/Files.h"
#include "comms/Comms.h"
#include "door/ErrorReport.h"
#include "game/Vexion.h"
#include "holdings/Planets.h"
#include "holdings/Starbases.h"
#include "institutions/ShipComputer.h"
#include "maintenance/Maintenance.h"
#include "platform/ExitStack.h"
#include "platform/MemoryProbe.h"
#include "platform/TextScreen.h"
#include "platform/posix/HostConsole.h"
#include "platform/posix/PollWaiter.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFileLocator.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixLineProvider.h"
#include "platform/posix/PosixShell.h"
#include "platform/posix/SignalBridge.h"
#include "platform/posix/ToneSinks.h"

namespace {

using namespace vx;

// The local console is drawn only once it is known that the caller is not on standard
// I/O: at the first local key read, or when the door has opened the caller's line.
class LocalConsole final : public KeySource {
 public:
  LocalConsole(TextScreen& screen, Clock& clock) : host_(screen, clock) {}

  void begin() {
    if (decided_) return;
    decided_ = true;
    if (!host_.headless()) {
      host_.start();
      started_ = true;
    }
  }
  void stayHeadless() { decided_ = true; }
  bool decided() const { return decided_; }
  bool started() const { return started_; }
  bool headless() const { return host_.headless() || (decided_ && !started_); }
  HostConsole& host() { return host_; }

  bool keyWaiting() override {
    begin();
    return started_ && host_.keyWaiting();
  }
  int readKey() override {
    begin();
    return started_ ? host_.readKey() : -1;
  }
  bool attached() const override { return !headless(); }

 private:
  HostConsole host_;
  bool decided_ = false;
  bool started_ = false;
};

// The model's rows down to the last one in use, as plain text: left on the
// sysop's terminal after the program, as the PC's screen kept its last picture.
std::string finalPicture(const TextScreen& screen) {
  int last = 0;
  for (int row = 1; row <= screen.rows(); ++row)
    if (screen.rowText(row).find_first_not_of(' ') != std::string::npos) last = row;
  std::string out;
  for (int row = 1; row <= last; ++row) {
    std::string text = screen.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = ' ';
    out += text + "\n";
  }
  return out;
}

int errnoCode(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return 5;
    case EMFILE:
    case ENFILE:
      return 4;
    case ENOENT:
      return 2;
    case ENOSPC:
      return 101;
    default:
      return 100;
  }
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  SignalBridge signals;
  PosixClock clock;
  TextScreen screen;
  LocalConsole console(screen, clock);
  PollWaiter waiter;
  if (console.host().keyboardFd() >= 0) waiter.add(console.host().keyboardFd());
  std::unique_ptr<ToneSink> tones = makeToneSink(envOr("VEXION_SOUND", "off"), clock);
  PosixShell shell(console.host(), envOr("COMSPEC", ""), envOr("SHELL", ""));
  PosixFileLocator files(".");
  ExitStack exits;
  PosixLineProvider lines(hangupRequested);
  FixedMemoryProbe memory;
  PosixFileSystem fs(".");

  FatalReport fatal;
  fatal.screenText = [](int code) {
    std::string text;
    for (const std::string& line : errorReportLines(code)) text += line + "\r\n";
    return text;
  };
  armFatalReport(fatal);

  VexionPlatform platform{DoorServices{screen, console, clock, waiter, *tones, shell, files, exits}, lines, memory, fs,
                          makeSerialPort, std::nullopt, {}};
  if (const char* seed = std::getenv("VEXION_SEED"); seed && *seed) platform.seed = std::strtoull(seed, nullptr, 10);
  platform.doorStarted = [&](DoorSession& door) {
    if (door.state().lineKind == LineKind::Stdio) {
      console.stayHeadless();
    } else {
      console.begin();
    }
    if (Line* line = door.line(); line && line->pollHandle() >= 0) waiter.add(line->pollHandle());
    fatal.userName = door.state().userFirstName + " " + door.state().userLastName;
    armFatalReport(fatal);
  };

  std::vector<std::string> args(argv + 1, argv + argc);
  int code = 0;
  {
    VexionProgram program(platform);
    program.door().door().setHangupProbe(hangupRequested);
    // The parts of the game that build on it are reached through the session's hooks.
    installCommsHooks(program.session());
    installMaintenanceHooks(program.session());
    installPlanetHooks(program.session().holdings);
    installStarbaseHooks(program.session().holdings);
    installShipComputerHooks(program.session());
    try {
      program.run(args);
    } catch (const ProgramExit& e) {
      code = e.code;
    } catch (const DataError& e) {
      // A data file failed: its message, the run-time error report, nothing saved.
      program.reportDataError(e);
      exits.setRuntimeError(e.runtimeCode());
    } catch (const std::bad_alloc&) {
      exits.setRuntimeError(203);
    } catch (const std::system_error& e) {
      exits.setRuntimeError(errnoCode(e.code().value()));
    } catch (...) {
      exits.setRuntimeError(217);
    }
    exits.runAll();
  }

  const bool showPicture = console.started() || (!console.decided() && isatty(STDOUT_FILENO));
  if (console.started()) console.host().shutdown();
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  if (showPicture && poll(&out, 1, 200) == 1) {  // a terminal nobody reads gets nothing
    const std::string picture = finalPicture(screen);
    [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, picture.data(), picture.size());
  }
  return exits.runtimeError() != 0 ? exits.runtimeError() : code;
}
