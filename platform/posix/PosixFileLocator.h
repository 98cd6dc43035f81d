// Files by name in a directory, found whatever their case, as DOS found them.
// Paths it returns are ready to open: "NAME" in the current directory, else
// "dir/NAME".
#pragma once
#include <string>

#include "platform/FileLocator.h"

namespace vx {

class PosixFileLocator final : public FileLocator {
 public:
  explicit PosixFileLocator(std::string directory = ".");

  std::optional<std::string> find(const std::string& name) override;
  std::optional<std::string> readAll(const std::string& path) override;
  bool append(const std::string& path, const std::string& text) override;

 private:
  std::string directory_;
};

}  // namespace vx
