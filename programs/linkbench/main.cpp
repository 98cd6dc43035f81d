// linkbench: what the accelerated link saves on the caller's line. One scripted session
// of main-loop rounds (the sector display, the prompt, a move to a neighbour and back)
// is played four times over a wire whose bytes are counted: to a plain terminal with the
// link off; to a new player's terminal that switches the link on (cold cache); to the
// same terminal again (warm: its screens in memory and in files); and to that terminal
// after a restart (warm from its cache files only). Prints the bytes; not a test.
//
//   linkbench [rounds]     default 30
#include <stdlib.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/CreateUniverse.h"
#include "data/Files.h"
#include "data/StartUp.h"
#include "door/DoorConsole.h"
#include "door/SerialPort.h"
#include "game/GameContext.h"
#include "game/MainLoop.h"
#include "platform/posix/PosixFileLocator.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ToneSinks.h"
#include "terminal/ConsoleLink.h"
#include "terminal/TerminalLink.h"

namespace {

// Time moves only when both ends have nothing to do.
class StepClock final : public vx::Clock {
 public:
  vx::DateTime now() override {
    vx::DateTime t{2026, 12, 22, 2, 10, 0, 0, 0};
    const int64_t s = ms_ / 1000;
    t.hour = static_cast<int>((10 + s / 3600) % 24);
    t.minute = static_cast<int>(s / 60 % 60);
    t.second = static_cast<int>(s % 60);
    return t;
  }
  int64_t monotonicMs() override { return ms_; }
  void pauseMs(int ms) override { ms_ += ms > 0 ? ms : 0; }
  int64_t ms_ = 0;
};

struct Wire {
  std::deque<uint8_t> toTerminal, toDoor;
  long doorBytes = 0;  // every byte the door put on the line
};

class WireLine final : public vx::Line {
 public:
  WireLine(Wire& wire, bool door) : wire_(wire), door_(door) {}
  int receive() override {
    auto& in = door_ ? wire_.toDoor : wire_.toTerminal;
    if (in.empty()) return -1;
    const int b = in.front();
    in.pop_front();
    return b;
  }
  bool byteWaiting() override { return !(door_ ? wire_.toDoor : wire_.toTerminal).empty(); }
  void send(const uint8_t* bytes, size_t count) override {
    auto& out = door_ ? wire_.toTerminal : wire_.toDoor;
    out.insert(out.end(), bytes, bytes + count);
    if (door_) wire_.doorBytes += static_cast<long>(count);
  }
  using vx::Line::send;
  void flush() override {}
  bool carrier() override { return true; }
  void drain() override {}
  void purgeInput() override { (door_ ? wire_.toDoor : wire_.toTerminal).clear(); }
  void purgeOutput() override {}

 private:
  Wire& wire_;
  bool door_;
};

// The door's serial port, straight onto the wire.
class WireSerial final : public vx::SerialPort {
 public:
  explicit WireSerial(vx::Line& line) : line_(line) {}
  void attachLine(int, vx::Line*) override {}
  void open(int) override {}
  bool portReady() const override { return true; }
  void setSpeed(long) override {}
  void send(uint8_t byte) override { line_.send(byte); }
  uint8_t receive() override {
    const int b = line_.receive();
    return b < 0 ? 0 : static_cast<uint8_t>(b);
  }
  bool charWaiting() override { return line_.byteWaiting(); }
  bool carrier() override { return line_.carrier(); }
  void drain() override {}
  void purgeOutput() override {}
  void purgeInput() override { line_.purgeInput(); }
  void close() override {}
  void setDtr(bool) override {}
  void flush() override {}

 private:
  vx::Line& line_;
};

// The caller: whenever the door waits and the line is quiet, the terminal (if any) has
// its turn, then the next line of the script is typed.
class Caller final : public vx::Waiter {
 public:
  Caller(StepClock& clock, Wire& wire) : clock_(clock), wire_(wire) {}
  void idle(int ms) override {
    if (terminal && !wire_.toTerminal.empty()) {
      terminal->serviceLine();
      return;
    }
    wire_.toTerminal.clear();  // a plain terminal only shows it
    if (wire_.toDoor.empty() && !script.empty()) {
      for (char c : script.front() + "\r") wire_.toDoor.push_back(static_cast<uint8_t>(c));
      script.pop_front();
      return;
    }
    clock_.pauseMs(ms);
  }
  vx::TerminalLink* terminal = nullptr;
  std::deque<std::string> script;

 private:
  StepClock& clock_;
  Wire& wire_;
};

class NullScreen final : public vx::StartUpScreen {
 public:
  void write(std::string_view) override {}
  void writeLine(std::string_view) override {}
  void setColour(int) override {}
  void clear() override {}
  void gotoRow(int) override {}
};

class NoDisplay final : public vx::TerminalDisplay {
 public:
  void show(uint8_t) override {}
  void setForeground(uint8_t) override {}
  void setBackground(uint8_t) override {}
};

bool pickPair(vx::Universe& u, int& a, int& b) {
  for (int s = 1; s <= u.numSectors; ++s) {
    for (int k = 1; k <= 8; ++k) {
      const int w = u.warpTarget(u.sectors[static_cast<size_t>(s)], k);
      if (w == 0 || w == s) continue;
      for (int j = 1; j <= 8; ++j) {
        if (u.warpTarget(u.sectors[static_cast<size_t>(w)], j) != s) continue;
        a = s;
        b = w;
        for (int n : {a, b}) {
          vx::SectorRecord& r = u.sectors[static_cast<size_t>(n)];
          r.fighters = 0;
          r.fighterProgram = 0;
          r.mines = 0;
          r.mineProgram = 0;
        }
        return true;
      }
    }
  }
  return false;
}

struct Game {
  vx::Universe& universe;
  vx::DataFiles& files;
  vx::Random& random;
  std::string directory;
  int a, b;
};

// One session of the script; returns the bytes the door sent to the caller.
long playSession(Game& g, int rounds, vx::TerminalLink* terminal, Wire& wire, StepClock& clock) {
  vx::UserRecord& p = g.universe.users[1];
  p.sector = static_cast<uint16_t>(g.a);
  vx::DoorState state;
  state.localMode = false;
  state.ansiEnabled = true;
  state.graphicsMode = 3;
  state.baudRate = 19200;
  state.minutesAllowed = 30000;
  state.pagerOn = false;
  state.statusLineOn = false;
  state.statusTitle = "Vextrion";
  state.startTime = clock.now();
  vx::TextScreen screen(25);
  vx::NoKeys keys;
  Caller caller(clock, wire);
  caller.terminal = terminal;
  vx::SilentToneSink tones(clock);
  vx::NoShell shell;
  vx::PosixFileLocator locator(g.directory);
  vx::ExitStack exits;
  vx::DoorConsole door(state, vx::DoorServices{screen, keys, clock, caller, tones, shell, locator, exits});
  WireLine doorEnd(wire, true);
  WireSerial serial(doorEnd);
  door.setSerial(&serial);
  std::unique_ptr<vx::ConsoleLink> link;
  if (terminal) link = std::make_unique<vx::ConsoleLink>(door, g.directory);

  vx::GameSession session;
  session.currentPlayer = 1;
  session.currentSector = static_cast<uint16_t>(g.a);
  session.dataLoaded = true;
  vx::GameContext ctx{door, g.universe, g.files, g.random, clock, session};
  for (int i = 0; i < rounds; ++i) {
    caller.script.push_back("M");
    caller.script.push_back(std::to_string(i % 2 == 0 ? g.b : g.a));
  }
  caller.script.push_back("Q");
  caller.script.push_back("Y");
  const long before = wire.doorBytes;
  try {
    vx::commandLoop(ctx);
  } catch (const vx::ProgramExit&) {
  }
  if (link) link->link().linkOff();
  if (terminal) terminal->serviceLine();
  wire.toDoor.clear();
  wire.toTerminal.clear();
  return wire.doorBytes - before;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  char pattern[] = "/tmp/linkbench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  const std::string terminalDir = dir + "/terminal";
  std::filesystem::create_directory(terminalDir);
  std::ofstream(dir + "/VEXION.CTL") << "NUMSECTORS 1000\r\n";
  {
    std::ofstream names(dir + "/PORTNAME.TXT");
    for (int i = 1; i <= vx::kMaxPortNames; ++i) names << "Port " << i << "\r\n";
  }
  int status = 0;
  {
    vx::PosixFileSystem fs(dir);
    vx::DataFiles files(fs);
    vx::Universe u;
    vx::SeededRandom random(4242);
    StepClock clock;
    NullScreen startScreen;
    vx::StartUpContext start{fs, files, u, random, clock, startScreen, vx::kDefaultEditorPassword, {}, false, false};
    if (!vx::startUp(start)) return 1;
    int a = 0, b = 0;
    if (!pickPair(u, a, b)) return 1;
    vx::UserRecord& p = u.users[1];
    p.active = 1;
    p.realName.set("BENCH MARK");
    p.alias.set("BENCH");
    p.holds = 25;
    p.fighters = 200;
    p.credits = 35000;
    p.turnsLeft = 32000;
    Game game{u, files, random, dir, a, b};

    Wire wire;
    WireLine terminalEnd(wire, false);
    vx::LineChannel terminalLine(terminalEnd);
    vx::TextScreen terminalScreen(25);
    vx::NoKeys terminalKeys;
    NoDisplay display;
    class Idle final : public vx::Waiter {
     public:
      explicit Idle(StepClock& c) : c_(c) {}
      void idle(int ms) override { c_.pauseMs(ms); }
      StepClock& c_;
    } terminalWaiter(clock);
    auto newTerminal = [&] {
      auto t = std::make_unique<vx::TerminalLink>(vx::TerminalLinkServices{
          terminalLine, clock, terminalWaiter, terminalScreen, terminalKeys, display, terminalDir});
      t->setOptions(1);
      return t;
    };

    const long off = playSession(game, rounds, nullptr, wire, clock);
    auto terminal = newTerminal();
    const long cold = playSession(game, rounds, terminal.get(), wire, clock);
    const long warm = playSession(game, rounds, terminal.get(), wire, clock);
    terminal = newTerminal();  // the player calls again another day
    const long restarted = playSession(game, rounds, terminal.get(), wire, clock);

    std::printf("%d main-loop rounds between sectors %d and %d of %d\n", rounds, a, b, u.numSectors);
    std::printf("bytes to the caller, link off:           %8ld\n", off);
    std::printf("bytes to the caller, link on, cold:      %8ld  (%.1f%% of link off)\n", cold, 100.0 * cold / off);
    std::printf("bytes to the caller, link on, warm:      %8ld  (%.1f%% of link off)\n", warm, 100.0 * warm / off);
    std::printf("bytes to the caller, warm after restart: %8ld  (%.1f%% of link off)\n", restarted,
                100.0 * restarted / off);
    std::printf("target: warm at most a quarter of link off: %s\n", warm * 4 <= off ? "met" : "NOT met");
    if (off <= 0 || cold <= 0) status = 1;
  }
  std::filesystem::remove_all(dir);
  return status;
}
