// The common main of the converter programs: the game directory is the working
// directory, the console is standard input and output, and the game lock is held for
// the whole run. Included by the main.cpp of lifta, liftb and liftc.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>

#include "converters/Lift.h"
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
  int error = 0;
  std::unique_ptr<FileLock> lock = fs.tryLock(kLockName, &error);
  if (!lock) {
    if (error == EWOULDBLOCK) {
      console.writeLine(kInUseMessage);
      return 0;
    }
    console.writeLine(std::string("Cannot open ") + kLockName + ": error " + std::to_string(error));
    return 1;
  }
  return program(fs, console);
}

}  // namespace vx::lift
