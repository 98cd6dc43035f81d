// Finding files that a sysop or a board supplies, whatever their case, as DOS did.
#pragma once
#include <optional>
#include <string>

namespace vx {

class FileLocator {
 public:
  virtual ~FileLocator() = default;
  // The path of the file called name in the game directory: the exact name when it
  // exists, else the one entry whose name matches ignoring case. A name containing
  // "/" is looked up as given (directory part exact, last part case-insensitive).
  // Nothing when no such file exists.
  virtual std::optional<std::string> find(const std::string& name) = 0;
  // Reads the whole file; nothing when it cannot be opened.
  virtual std::optional<std::string> readAll(const std::string& path) = 0;
  // Appends text to a file, creating it when absent. False on failure.
  virtual bool append(const std::string& path, const std::string& text) = 0;
};

}  // namespace vx
