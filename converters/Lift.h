// The three converters that bring the data files of older releases up to the current
// record layouts: lifta (4.x -> 5.x users), liftb (5.x -> 6.x planets, users and
// starbases) and liftc (6.x -> 7.x users and starbases). Each asks before each
// conversion. A conversion reads the old file record by record into a new file written
// under a temporary name, flushes it, renames it into place and only then deletes the
// old file, so a failure leaves the old file as it was.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace vx::lift {

// The plain console a converter talks through.
class LiftConsole {
 public:
  virtual ~LiftConsole() = default;
  virtual void clearScreen() = 0;
  virtual void write(std::string_view text) = 0;
  void writeLine(std::string_view text = {}) {
    write(text);
    write("\n");
  }
  // One line typed by the user, without its line end; nothing at the end of input.
  virtual std::optional<std::string> readLine() = 0;
};

using Lift = std::function<std::vector<uint8_t>(std::span<const uint8_t>)>;

struct Conversion {
  const char* question;
  const char* oldName;
  size_t oldSize;
  const char* newName;
  size_t newSize;
  Lift lift;
};

enum class Outcome { Converted, Skipped, Failed };

// The name under which a file exists in the game directory, whatever its case.
std::optional<std::string> findFile(FileSystem& fs, std::string_view name);

// Converts one file, refusing (with a message, changing nothing) when the old file is
// missing or not a whole number of records, or the new file already exists.
Outcome convert(FileSystem& fs, LiftConsole& console, const Conversion& c);

// The programs. Each returns its exit code: 0, or 1 after an I/O failure.
int runLiftA(FileSystem& fs, LiftConsole& console);
int runLiftB(FileSystem& fs, LiftConsole& console);
int runLiftC(FileSystem& fs, LiftConsole& console);

}  // namespace vx::lift
