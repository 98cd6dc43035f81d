// Running the command interpreter for the sysop (the local "drop to shell" key).
#pragma once

namespace vx {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the sysop's interactive shell on the local console and waits for it to end.
  // The local display is handed over for the duration and repainted afterwards.
  // Returns false when no shell could be run (headless console, no interpreter).
  virtual bool run() = 0;
};

class NoShell final : public Shell {
 public:
  bool run() override { return false; }
};

}  // namespace vx
