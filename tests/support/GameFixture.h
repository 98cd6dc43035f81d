// An in-process game over fakes: the real door console on a scripted caller's line (or
// local keys), a fake clock, an in-memory game directory with open data files, a small
// hand-made universe, a scripted random source and a session, bundled as a GameContext.
//
// The small universe (kSectors sectors):
//  - sector s warps to s - 1 and s + 1 (those that exist), packed from slot 1 in that
//    order: sector 1 "2", sector 5 "4, 6", sector 20 "19";
//  - sectors 1..10 hold ports 1..10 (the special ports and port 10), sector 12 holds
//    port 11 "Dunmore Station" (class 1), sector 14 port 12 "Pike Market" (class 5);
//  - sector 1 holds planet 1 "Earth" (owner code 99, the Federation), and sectors 1..7
//    5000 Federation fighters (program 399), as a new universe has them;
//  - players 97, 98, 99 are the Renegades, the Cabal and the Federation; 1..96 free;
//  - the general record has its creation defaults (250 turns, 25 holds, 200 fighters,
//    35000 credits).
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "data/Files.h"
#include "data/Tables.h"
#include "door/DoorConsole.h"
#include "game/GameContext.h"
#include "platform/ExitStack.h"
#include "platform/Shell.h"
#include "platform/TextScreen.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/FakeSerial.h"
#include "tests/support/Fakes.h"
#include "tests/support/MemFileSystem.h"
#include "tests/support/ScriptedRandom.h"

namespace vx::test {

// A caller who answers prompts: bytes queued with after(trigger, bytes) become readable
// once the program has sent trigger (searched from where the previous trigger was
// found); type(bytes) makes bytes readable at once. When the line is empty and the next
// trigger has not been sent, nothing more can arrive, so the carrier drops and the
// session ends as a hang-up does ("Carrier Dropped, returning to BBS.").
class ScriptLine : public FakeLine {
 public:
  void after(const std::string& trigger, const std::string& bytes) { steps_.push_back({trigger, bytes}); }
  void type(const std::string& bytes) { inject(bytes); }
  using FakeLine::send;

  int receive() override;
  bool byteWaiting() override;
  void send(const uint8_t* bytes, size_t count) override;
  bool carrier() override;

  // Everything sent since the start (takeSent() does not clear it).
  const std::string& all() const { return everything_; }
  size_t pendingSteps() const { return steps_.size(); }

 private:
  void release();
  std::deque<std::pair<std::string, std::string>> steps_;
  std::string everything_;
  size_t searchFrom_ = 0;
};

// Text without ANSI sequences and without CR: what a caller reads.
std::string plainText(const std::string& bytes);

class GameFixture {
 public:
  static constexpr int kSectors = 20;

  struct Options {
    bool local = false;          // local mode: input from local keys, nothing sent
    bool ansi = true;            // the caller has ANSI (colour codes are sent)
    std::string firstName = "JOHN", lastName = "SMITH";
    int minutesAllowed = 60;
  };

  GameFixture() : GameFixture(Options{}) {}
  explicit GameFixture(const Options& options);
  ~GameFixture();
  GameFixture(const GameFixture&) = delete;
  GameFixture& operator=(const GameFixture&) = delete;

  GameContext ctx() { return GameContext{*door, universe, files, random, clock, session}; }

  // A ready player in record n: active, named, the starting ship, today's date, in
  // the given sector. Returns the record.
  UserRecord& addPlayer(int n, const std::string& realName, const std::string& alias, uint16_t sector = 1);
  // Makes player n the current player, in the player's sector.
  void enter(int n);
  // Sets the clock; the call starts at that moment (its minutes are counted from it).
  void setClock(const DateTime& t);

  // Caller input: at once, or once the program has sent trigger. In local mode the
  // keys go to the local keyboard at once (the trigger is ignored).
  void send(const std::string& keys);
  void after(const std::string& trigger, const std::string& keys);

  // What the caller was sent (in local mode: what was written locally is on the
  // screen; use screenText()). raw() with colour codes, text() without.
  const std::string& raw() const { return line.all(); }
  std::string text() const { return plainText(line.all()); }
  // Output since the last mark().
  void mark() { markAt_ = line.all().size(); }
  std::string textSinceMark() const { return plainText(line.all().substr(markAt_)); }
  // The local screen, rows joined with line ends, trailing blanks cut.
  std::string screenText() const;

  // Runs f; returns the exit code when it ended the program (doorExit, a hang-up at
  // the end of the script), or -1 when it returned.
  template <typename F>
  int run(F&& f) {
    try {
      f();
    } catch (const ProgramExit& e) {
      return e.code;
    } catch (const IdleBudgetExceeded&) {
      ADD_FAILURE() << "waited for input that never came";
      return -2;
    }
    return -1;
  }

  // Ports on disk.
  PortRecord port(int n) { return files.readPort(n); }

  FakeClock clock;
  FakeWaiter waiter{clock, 30 * 60 * 1000};
  FakeKeys keys;
  RecordingToneSink tones;
  NoShell shell;
  FakeFiles locator;  // screen and text files (doorShowFile)
  ExitStack exits;
  TextScreen screen{25};
  ScriptLine line;
  FakeSerial serial{&line};
  DoorState state;
  std::unique_ptr<DoorConsole> door;

  MemFileSystem fs;
  DataFiles files{fs};
  Universe universe;
  ScriptedRandom random;
  GameSession session;

 private:
  void buildUniverse();
  size_t markAt_ = 0;
};

// The fixture as a GoogleTest fixture.
class GameTest : public ::testing::Test, public GameFixture {};

}  // namespace vx::test
