// The sysop's shell: the command interpreter named by COMSPEC, else SHELL, else
// /bin/sh (main passes the values in), run on the local terminal while the console
// steps aside. Not available when the console is headless.
#pragma once
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "platform/posix/HostConsole.h"

namespace vx {

class PosixShell final : public Shell {
 public:
  PosixShell(HostConsole& console, std::string comspec, std::string shell);
  // The interpreters tried, in order (the first that can be started runs).
  const std::vector<std::string>& candidates() const { return candidates_; }
  bool run() override;

 private:
  HostConsole& console_;
  std::vector<std::string> candidates_;
};

}  // namespace vx
