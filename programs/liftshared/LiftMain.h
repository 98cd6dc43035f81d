// The common main of the converter programs: the game directory is the working
// directory, the console is standard input and output, and the game lock is held for
// the whole run. Included by the main.cpp of lifta, liftb and liftc.
#pragma once
#include <unistd.h>

#include <iostream>
#include <string>

#include "converters/Lift.h"
#include "data/Lock.h"
#include "platform/posix/PosixFileSystem.h"

namespace vx::lift {

class StdioLiftConsole final : public LiftConsole {
 public:
  void clearScreen() override {
    if (isatty(STDOUT_FILENO)) std::cout << "\x1b[2J\x1b[H";
  }
  void write(std::string_view text) override { std::cout << text << std::flush; }
  std::optional<std::string> readLine() override {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
};

inline int liftMain(int (*program)(FileSystem&, LiftConsole&)) {
  PosixFileSystem fs(".");
  StdioLiftConsole console;
  GameLockResult lock = lockGameDirectory(fs);
  if (lock.inUse) {
    console.writeLine(kGameInUseText);
    return 0;
  }
  if (!lock.lock) {
    console.writeLine(std::string("Cannot open ") + kLockFile + ": error " + std::to_string(lock.error));
    return 1;
  }
  return program(fs, console);
}

}  // namespace vx::lift
