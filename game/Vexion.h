// The game program: the order in which everything starts, the title screen and menu,
// the maintenance run, the hand-over to play, and what is written back at the end.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/DoorConsole.h"
#include "data/Files.h"
#include "data/Lock.h"
#include "data/Tables.h"
#include "door/DoorStart.h"
#include "game/GameContext.h"
#include "platform/FileSystem.h"
#include "platform/Line.h"
#include "platform/MemoryProbe.h"
#include "platform/Random.h"
#include "terminal/ConsoleLink.h"

namespace vx {

// What a program's main hands the game: the platform pieces and the run's settings.
struct VexionPlatform {
  DoorServices door;
  LineProvider& lines;
  MemoryProbe& memory;
  FileSystem& fs;
  SerialFactory makeSerial = makeSerialPort;
  // VEXION_SEED when it is set; otherwise the random source is seeded from the clock.
  std::optional<uint64_t> seed;
  // Told once the door has started: whether the caller's line is standard I/O (the
  // local console must then stay headless), and the door state for crash reports.
  std::function<void(DoorSession&)> doorStarted;
};

class VexionProgram {
 public:
  explicit VexionProgram(VexionPlatform& platform);
  ~VexionProgram();
  VexionProgram(const VexionProgram&) = delete;
  VexionProgram& operator=(const VexionProgram&) = delete;

  // Runs the program with the command-line arguments after its name. Ends by throwing
  // ProgramExit; the caller then runs the exit handlers while this object lives.
  [[noreturn]] void run(const std::vector<std::string>& args);

  DoorSession& door() { return door_; }
  GameSession& session() { return session_; }
  Random& random() { return random_; }
  Universe* universe() { return universe_.get(); }
  DataFiles& files() { return files_; }
  // The game's context; valid once the universe is loaded.
  GameContext context();

  // A data-file failure ends the run: its message on the local screen, and from then on
  // nothing is written back.
  void reportDataError(const DataError& error);

 private:
  void loadUniverse();
  [[noreturn]] void titleMenu();
  void gameExitHandler();

  VexionPlatform& platform_;
  DoorSession door_;
  ConsoleLink link_;  // the accelerated link with the player's terminal, for the whole run
  GameSession session_;
  SeededRandom random_{0};
  DataFiles files_;
  std::unique_ptr<Universe> universe_;
  GameLockResult lock_;
  std::vector<std::string> args_;
  bool maintenanceRun_ = false;
  ExitStack::Token gameHandler_ = 0;
};

}  // namespace vx
