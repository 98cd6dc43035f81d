// gamebench: the CPU cost of play on a 5000-sector universe: one main-loop round trip
// (the sector display, the prompt, a move to a neighbour) and one sensor scan. A local
// session with keys typed from a queue, output to the local screen only, data files on
// disk in a temporary directory. Prints the figures; not a test.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/CreateUniverse.h"
#include "data/Files.h"
#include "data/StartUp.h"
#include "door/DoorConsole.h"
#include "game/GameContext.h"
#include "game/MainLoop.h"
#include "game/SectorDisplay.h"
#include "platform/posix/PosixFileLocator.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ToneSinks.h"

namespace {

// A clock that never waits: the console's key pause and the start-up's pauses cost nothing.
class FixedClock final : public vx::Clock {
 public:
  vx::DateTime now() override { return {2026, 12, 22, 2, 10, 0, 0, 0}; }
  int64_t monotonicMs() override { return 0; }
  void pauseMs(int) override {}
};

// Holds the whole session's typing, queued before the loop starts and taken out one key at a time
// in order.
class QueuedKeys final : public vx::KeySource {
 public:
  void type(const std::string& keys) {
    // Going through uint8_t keeps a character above 127 from turning negative, where it could be
    // mistaken for the -1 of an empty queue.
    for (char c : keys) queue_.push_back(static_cast<uint8_t>(c));
  }
  bool keyWaiting() override { return !queue_.empty(); }
  int readKey() override {
    if (queue_.empty()) return -1;
    int k = queue_.front();
    queue_.pop_front();
    return k;
  }
  bool empty() const { return queue_.empty(); }

 private:
  std::deque<int> queue_;
};

// Returns at once, so idle time adds nothing to the wall figure.
class NoWait final : public vx::Waiter {
 public:
  void idle(int) override {}
};

// Used for the start-up alone; play draws on a TextScreen, so the display work there is part of
// the measurement.
class NullScreen final : public vx::StartUpScreen {
 public:
  void write(std::string_view) override {}
  void writeLine(std::string_view) override {}
  void setColour(int) override {}
  void clear() override {}
  void gotoRow(int) override {}
};

// CPU time used by the whole process, in milliseconds: 1 s and 500,000,000 ns give 1500. Only
// differences between two readings are used.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A sector with a two-way warp and no forces on either side, so every move is plain.
bool pickPair(vx::Universe& u, int& a, int& b) {
  for (int s = 1; s <= u.numSectors; ++s) {
    for (int k = 1; k <= 8; ++k) {
      // 0 is skipped as no warp, and a warp to the sector itself would not be a move.
      int w = u.warpTarget(u.sectors[static_cast<size_t>(s)], k);
      if (w == 0 || w == s) continue;
      for (int j = 1; j <= 8; ++j) {
        // Looks for a warp leading back. If sector 1 warps to 7 and 7 warps to 1, the pair is 1
        // and 7; the lowest sector that has such a partner wins.
        if (u.warpTarget(u.sectors[static_cast<size_t>(w)], j) != s) continue;
        a = s;
        b = w;
        // Clears both ends through references, so the change is made in the caller's universe.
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

}  // namespace

int main(int argc, char** argv) {
  // At least 10 rounds, so an argument of 5 still runs 10; without an argument it is 2000.
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  char pattern[] = "/tmp/gamebench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  std::ofstream(dir + "/VEXION.CTL") << "NUMSECTORS 5000\r\n";
  {
    // The stream lives in its own block and is closed at the end of it, before startUp() reads the
    // names.
    std::ofstream names(dir + "/PORTNAME.TXT");
    for (int i = 1; i <= vx::kMaxPortNames; ++i) names << "Port " << i << "\r\n";
  }
  // Declared outside the next block, so the exit code outlasts the game objects, which are
  // destroyed before the directory is removed.
  int status = 0;
  {
    vx::PosixFileSystem fs(dir);
    vx::DataFiles files(fs);
    vx::Universe u;
    vx::SeededRandom random(4242);
    FixedClock clock;
    NullScreen startScreen;
    vx::StartUpContext start{fs, files, u, random, clock, startScreen, vx::kDefaultEditorPassword, {}, false, false};
    if (!vx::startUp(start)) return 1;
    int a = 0, b = 0;
    if (!pickPair(u, a, b)) return 1;

    // A reference into the universe, so the turns the game takes off show up in p.turnsLeft after
    // the loop.
    vx::UserRecord& p = u.users[1];
    p.active = 1;
    p.realName.set("BENCH MARK");
    p.alias.set("BENCH");
    p.holds = 25;
    p.fighters = 200;
    p.credits = 35000;
    // Close to the int16_t limit of 32767. The move count below is taken from this figure, with
    // one turn per move.
    p.turnsLeft = 32000;
    p.sector = static_cast<uint16_t>(a);

    vx::DoorState state;
    state.localMode = true;
    state.ansiEnabled = true;
    state.graphicsMode = 3;
    state.minutesAllowed = 30000;
    state.pagerOn = false;
    state.statusLineOn = false;
    // From the same fixed clock the game reads, so none of the session's minutes are used up
    // however long the run takes.
    state.startTime = clock.now();
    vx::TextScreen screen(25);
    QueuedKeys keys;
    NoWait waiter;
    vx::SilentToneSink tones(clock);
    vx::NoShell shell;
    vx::PosixFileLocator locator(dir);
    vx::ExitStack exits;
    vx::DoorConsole door(state, vx::DoorServices{screen, keys, clock, waiter, tones, shell, locator, exits});
    vx::GameSession session;
    session.currentPlayer = 1;
    // The session's sector must agree with the player record's, and the first typed move goes from
    // here to b.
    session.currentSector = static_cast<uint16_t>(a);
    session.dataLoaded = true;
    vx::GameContext ctx{door, u, files, random, clock, session};

    // Round trips: "M", then the neighbour, back and forth; then quit.
    for (int i = 0; i < rounds; ++i) keys.type("M\r" + std::to_string(i % 2 == 0 ? b : a) + "\r");
    // The keys must end with the quit and its confirmation; otherwise the loop would find the
    // queue empty.
    keys.type("Q\rY\r");
    const int16_t turnsBefore = p.turnsLeft;
    double t0 = cpuMs();
    auto w0 = std::chrono::steady_clock::now();
    // Quitting may leave the loop by a ProgramExit, which is caught here so that the figures still
    // get printed.
    try {
      vx::commandLoop(ctx);
    } catch (const vx::ProgramExit&) {
    }
    double cpu = cpuMs() - t0;
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    // Counts the moves the game really made: 32000 turns before and 30000 after are 2000 moves.
    const int moves = turnsBefore - p.turnsLeft;
    std::printf("universe: %d sectors, moving between %d and %d\n", u.numSectors, a, b);
    std::printf("main-loop round trip (display, prompt, move): %d moves, %.4f ms CPU each (%.4f ms wall)\n", moves,
                moves > 0 ? cpu / moves : 0.0, moves > 0 ? wall / moves : 0.0);
    // A refused or misread move leaves the count short, and the average would then describe
    // something else, so the exit code becomes 1.
    if (moves != rounds) status = 1;

    // Five scans per round, 10000 by default; the total is divided by the count, which evens out
    // the cost of reading the clock.
    const int scans = rounds * 5;
    t0 = cpuMs();
    for (int i = 0; i < scans; ++i) vx::sensorScan(ctx);
    cpu = cpuMs() - t0;
    std::printf("sensor scan: %d scans, %.4f ms CPU each\n", scans, cpu / scans);
  }
  std::filesystem::remove_all(dir);
  return status;
}
