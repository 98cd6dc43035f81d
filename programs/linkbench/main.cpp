// linkbench: what the accelerated link saves on the caller's line. The game's main loop
// runs a scripted session (the sector display, the prompt, a move to a neighbour and
// back, then quit) over a pseudo-terminal; a caller at the other end types each answer
// when its prompt appears. The door's bytes to the caller are counted for:
//   link off      a plain terminal;
//   link on, cold a new player's terminal: it switches the link on, receives the line
//                 table by Xmodem and every screen in full;
//   link on, warm the same terminal calling again, with its cached screens and table;
//   after restart the terminal program started anew: only its cache files remain.
// Before these a recording session (ZELINKRECORD) writes the numbered lines, from which
// the line table is made as vxdef makes it. Prints the figures; not a test.
//
//   linkbench [rounds]     default 30
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "data/CreateUniverse.h"
#include "data/Files.h"
#include "data/StartUp.h"
#include "door/DoorConsole.h"
#include "door/SerialPort.h"
#include "game/GameContext.h"
#include "game/MainLoop.h"
#include "platform/posix/PollWaiter.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFileLocator.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ToneSinks.h"
#include "platform/posix/TtyLine.h"
#include "terminal/ConsoleLink.h"
#include "terminal/LineTable.h"
#include "terminal/TerminalLink.h"

namespace {

// The door's serial port straight onto its line, counting what it sends.
class CountingSerial final : public vx::SerialPort {
 public:
  explicit CountingSerial(vx::Line& line) : line_(line) {}
  void attachLine(int, vx::Line*) override {}
  void open(int) override {}
  bool portReady() const override { return true; }
  void setSpeed(long) override {}
  void send(uint8_t byte) override {
    ++sent;
    line_.send(byte);
  }
  uint8_t receive() override {
    const int b = line_.receive();
    return b < 0 ? 0 : static_cast<uint8_t>(b);
  }
  bool charWaiting() override { return line_.byteWaiting(); }
  bool carrier() override { return line_.carrier(); }
  void drain() override { line_.drain(); }
  void purgeOutput() override { line_.purgeOutput(); }
  void purgeInput() override { line_.purgeInput(); }
  void close() override {}
  void setDtr(bool) override {}
  void flush() override { line_.flush(); }
  long sent = 0;

 private:
  vx::Line& line_;
};

// The caller: answers each prompt as it appears on the terminal's display.
class Caller final : public vx::TerminalDisplay {
 public:
  Caller(vx::Line& line, int rounds, int a, int b, bool linked) : line_(line), linked_(linked) {
    for (int i = 0; i < rounds; ++i) {
      commands_.push_back("M");
      sectors_.push_back(std::to_string(i % 2 == 0 ? b : a));
    }
    commands_.push_back("Q");
  }
  void show(uint8_t byte) override {
    tail_ += static_cast<char>(byte);
    if (tail_.size() > 200) tail_.erase(0, tail_.size() - 200);
    if (ends("[ZELINK is off]")) invited_ = linked_;
    if (ends("Main Command (?=Help) ? ")) {
      // The terminal answers the invitation itself; the caller waits for the next prompt.
      if (invited_) {
        invited_ = false;
      } else if (!commands_.empty()) {
        type(commands_.front());
        commands_.pop_front();
      }
    } else if (ends("Move to what sector? ") && !sectors_.empty()) {
      type(sectors_.front());
      sectors_.pop_front();
    } else if (ends("Are you sure (Y/N) ? ")) {
      type("Y");
    }
  }
  void setForeground(uint8_t) override {}
  void setBackground(uint8_t) override {}

 private:
  bool ends(const std::string& text) const {
    return tail_.size() >= text.size() && tail_.compare(tail_.size() - text.size(), text.size(), text) == 0;
  }
  void type(const std::string& line) {
    line_.send(line + "\r");
    line_.flush();
  }
  vx::Line& line_;
  bool linked_;
  bool invited_ = false;
  std::string tail_;
  std::deque<std::string> commands_, sectors_;
};

// The caller's side in a thread: a plain terminal, or the link's terminal end.
class CallerThread {
 public:
  CallerThread(vx::Line& line, vx::TerminalLink* link, Caller& caller) : line_(line), link_(link), caller_(caller) {
    waiter_.add(line.pollHandle());
    thread_ = std::thread([this] {
      while (!stop_) {
        const int b = line_.receive();
        if (b < 0) {
          line_.flush();
          waiter_.idle(5);
        } else if (link_) {
          link_->handleByte(static_cast<uint8_t>(b));
        } else {
          caller_.show(static_cast<uint8_t>(b));
        }
      }
    });
  }
  ~CallerThread() {
    stop_ = true;
    thread_.join();
  }

 private:
  vx::Line& line_;
  vx::TerminalLink* link_;
  Caller& caller_;
  vx::PollWaiter waiter_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The terminal program outlives one call; each call gives it a new line and caller.
struct Terminal : vx::ByteChannel, vx::TerminalDisplay {
  explicit Terminal(const std::string& directory) : directory(directory) {}
  // The line of the current call.
  int receive() override { return line->receive(); }
  bool byteWaiting() override { return line->byteWaiting(); }
  void send(const uint8_t* bytes, size_t count) override { line->send(bytes, count); }
  using vx::ByteChannel::send;
  void flush() override { line->flush(); }
  bool carrier() override { return line->carrier(); }
  void purgeInput() override { line->purgeInput(); }
  long speed() override { return 19200; }
  // What it shows goes to the current caller's eyes.
  void show(uint8_t byte) override { caller->show(byte); }
  void setForeground(uint8_t) override {}
  void setBackground(uint8_t) override {}

  std::string directory;
  vx::Line* line = nullptr;
  Caller* caller = nullptr;
  vx::PosixClock clock;
  vx::PollWaiter waiter;
  vx::TextScreen screen{25};
  vx::NoKeys keys;
};

class NullScreen final : public vx::StartUpScreen {
 public:
  void write(std::string_view) override {}
  void writeLine(std::string_view) override {}
  void setColour(int) override {}
  void clear() override {}
  void gotoRow(int) override {}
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

enum class Mode { Record, Plain, Linked };

// One call: the door's main loop against the caller; the door's bytes to the caller.
long playCall(Game& g, int rounds, Mode mode, std::unique_ptr<vx::TerminalLink>* terminalLink, Terminal* terminal) {
  int master = -1, slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return -1;
  std::string error;
  std::unique_ptr<vx::Line> doorLine = vx::TtyLine::adopt(master, {}, error);
  std::unique_ptr<vx::Line> callerLine = vx::TtyLine::open(name, {}, error);
  if (!doorLine || !callerLine) return -1;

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
  vx::PosixClock clock;
  state.startTime = clock.now();
  vx::TextScreen screen(25);
  vx::NoKeys keys;
  vx::PollWaiter waiter;
  waiter.add(doorLine->pollHandle());
  vx::SilentToneSink tones(clock);
  vx::NoShell shell;
  vx::PosixFileLocator locator(g.directory);
  vx::ExitStack exits;
  vx::DoorConsole door(state, vx::DoorServices{screen, keys, clock, waiter, tones, shell, locator, exits});
  CountingSerial serial(*doorLine);
  door.setSerial(&serial);
  std::unique_ptr<vx::ConsoleLink> link;
  if (mode != Mode::Plain) link = std::make_unique<vx::ConsoleLink>(door, g.directory);
  if (mode == Mode::Record) link->link().recordLines();

  Caller caller(*callerLine, rounds, g.a, g.b, mode == Mode::Linked);
  if (terminal) {
    terminal->line = callerLine.get();
    terminal->caller = &caller;
    terminal->waiter = vx::PollWaiter();
    terminal->waiter.add(callerLine->pollHandle());
  }
  if (terminalLink && !*terminalLink) {
    *terminalLink = std::make_unique<vx::TerminalLink>(vx::TerminalLinkServices{
        *terminal, terminal->clock, terminal->waiter, terminal->screen, terminal->keys, *terminal, terminal->directory});
    (*terminalLink)->setOptions(1);  // the caller wants line codes
  }
  long sent = 0;
  {
    CallerThread callerThread(*callerLine, terminalLink ? terminalLink->get() : nullptr, caller);
    vx::GameSession session;
    session.currentPlayer = 1;
    session.currentSector = static_cast<uint16_t>(g.a);
    session.dataLoaded = true;
    vx::GameContext ctx{door, g.universe, g.files, g.random, clock, session};
    try {
      vx::commandLoop(ctx);
    } catch (const vx::ProgramExit&) {
    }
    if (link) {
      link->link().closeLineRecord();
      link->link().linkOff();
    }
    doorLine->drain();
    sent = serial.sent;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::close(slave);
  return sent;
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
    vx::PosixClock clock;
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

    // The sysop records the numbered lines once and makes the table from them.
    playCall(game, rounds, Mode::Record, nullptr, nullptr);
    {
      std::ifstream in(dir + "/Vextrion.ONL", std::ios::binary);
      const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string error;
      const auto table = vx::lineTableFromRecords(records, "Vextrion line table", error);
      if (!table) return 1;
      std::ofstream(dir + "/Vextrion.DEF", std::ios::binary) << *table;
    }

    const long off = playCall(game, rounds, Mode::Plain, nullptr, nullptr);
    Terminal terminal(terminalDir);
    std::unique_ptr<vx::TerminalLink> link;
    const long cold = playCall(game, rounds, Mode::Linked, &link, &terminal);
    const long warm = playCall(game, rounds, Mode::Linked, &link, &terminal);
    link.reset();  // the player's terminal program starts anew
    const long restarted = playCall(game, rounds, Mode::Linked, &link, &terminal);

    std::printf("%d main-loop rounds between sectors %d and %d of %d\n", rounds, a, b, u.numSectors);
    std::printf("bytes to the caller, link off:           %8ld\n", off);
    std::printf("bytes to the caller, link on, cold:      %8ld  (%.1f%% of link off)\n", cold, 100.0 * cold / off);
    std::printf("bytes to the caller, link on, warm:      %8ld  (%.1f%% of link off)\n", warm, 100.0 * warm / off);
    std::printf("bytes to the caller, warm after restart: %8ld  (%.1f%% of link off)\n", restarted,
                100.0 * restarted / off);
    std::printf("target, warm at most a quarter of link off: %s\n", warm * 4 <= off ? "met" : "not met");
    if (off <= 0 || cold <= 0 || warm <= 0) status = 1;
  }
  std::filesystem::remove_all(dir);
  return status;
}
