// Ending the program from anywhere, and the exit handlers that run on every way out.
//
// Code below main never calls exit(): it throws ProgramExit, which unwinds to main;
// main then runs the installed handlers, newest first (each one once), and returns
// the exit code. A catch (...) below main must rethrow ProgramExit.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace vx {

struct ProgramExit {
  int code = 0;
};

[[noreturn]] inline void programExit(int code) { throw ProgramExit{code}; }

class ExitStack {
 public:
  using Handler = std::function<void()>;
  using Token = int;

  // Installs a handler; it becomes the current one and runs before those installed earlier.
  Token push(Handler handler) {
    handlers_.push_back({nextToken_, std::move(handler)});
    return nextToken_++;
  }
  // Removes a handler (the one installed before it becomes current again).
  void pop(Token token) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->first == token) {
        handlers_.erase(it);
        return;
      }
    }
  }
  bool installed(Token token) const {
    for (const auto& h : handlers_)
      if (h.first == token) return true;
    return false;
  }

  // Runs every remaining handler, newest first. A handler that ends the program again
  // (ProgramExit) or fails does not stop the others.
  void runAll() {
    exiting_ = true;
    while (!handlers_.empty()) {
      Handler h = std::move(handlers_.back().second);
      handlers_.pop_back();
      try {
        h();
      } catch (const ProgramExit&) {
      } catch (...) {
        if (runtimeError_ == 0) runtimeError_ = 217;
      }
    }
  }

  // True once the exit sequence has begun: waits for keys return at once.
  bool exiting() const { return exiting_; }

  // The run-time error code that is ending the program (0: none). Set by main
  // before runAll(); the error report handler acts only when it is non-zero.
  int runtimeError() const { return runtimeError_; }
  void setRuntimeError(int code) { runtimeError_ = code; }

 private:
  std::vector<std::pair<Token, Handler>> handlers_;
  Token nextToken_ = 1;
  bool exiting_ = false;
  int runtimeError_ = 0;
};

}  // namespace vx
