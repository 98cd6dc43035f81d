// One program at a time per game directory: the game, a maintenance run, the editor and
// the converters each hold the exclusive lock on VEXION.LCK while they work on the data.
#pragma once
#include <memory>

#include "platform/FileSystem.h"

namespace vx {

inline constexpr const char* kLockFile = "VEXION.LCK";
inline constexpr const char* kGameInUseText = "The game is in use, please try again later.";

struct GameLockResult {
  std::unique_ptr<FileLock> lock;  // held while it lives; null when refused
  bool inUse = false;              // another program holds the lock
  int error = 0;                   // the lock file could not be opened (error number)
};

// Takes the lock without waiting. A program that gets inUse shows kGameInUseText and
// ends with exit code 0 without touching any data file.
GameLockResult lockGameDirectory(FileSystem& fs);

}  // namespace vx
