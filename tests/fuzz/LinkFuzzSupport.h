// Stand-ins for the link's and Xmodem's services in the fuzz targets: a line that plays
// the input and then falls silent (or hangs up), a clock that moves only when the code
// waits, and a scratch directory for the files a transfer or the screen cache writes.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <system_error>
#include <string>

#include "platform/Clock.h"
#include "platform/KeySource.h"
#include "platform/Line.h"
#include "platform/Waiter.h"

namespace vx::fuzz {

class ScriptLine : public Line {
 public:
  ScriptLine(const uint8_t* data, size_t size, bool hangUpAtEnd) : in_(data, data + size), hangUp_(hangUpAtEnd) {
    setSpeed(19200);
  }
  int receive() override {
    if (in_.empty()) return -1;
    const int b = in_.front();
    in_.pop_front();
    return b;
  }
  bool byteWaiting() override { return !in_.empty(); }
  void send(const uint8_t*, size_t count) override { sent += count; }
  using Line::send;
  void flush() override {}
  bool carrier() override { return !(hangUp_ && in_.empty()); }
  void drain() override {}
  void purgeInput() override { in_.clear(); }
  void purgeOutput() override {}
  size_t sent = 0;

 private:
  std::deque<uint8_t> in_;
  bool hangUp_;
};

class StepClock : public Clock {
 public:
  DateTime now() override {
    DateTime t;
    const int64_t s = ms_ / 1000;
    t.hour = static_cast<int>(s / 3600 % 24);
    t.minute = static_cast<int>(s / 60 % 60);
    t.second = static_cast<int>(s % 60);
    return t;
  }
  int64_t monotonicMs() override { return ms_; }
  void pauseMs(int ms) override { ms_ += ms > 0 ? ms : 0; }
  int64_t ms_ = 0;
};

// A directory of this process's own, made once, reused by every input, removed at exit.
inline const std::string& scratchDirectory() {
  struct Scratch {
    Scratch() {
      std::string templ = (std::filesystem::temp_directory_path() / "vx-linkfuzz-XXXXXX").string();
      if (mkdtemp(templ.data())) path = templ;
    }
    ~Scratch() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
  };
  static const Scratch scratch;
  return scratch.path;
}

// Keys that never run out: Down, Enter, ESC, again and again, so every window the
// link opens (a message, a remote menu, a number being entered) comes to its end.
class EndlessKeys : public KeySource {
 public:
  bool keyWaiting() override { return true; }
  int readKey() override {
    static const int cycle[] = {0, 80, 13, 27};
    return cycle[next_++ % 4];
  }

 private:
  unsigned next_ = 0;
};

// Idling that gives up (throws) once the simulated time passes a limit.
struct WaitedTooLong {};
class BudgetWaiter : public Waiter {
 public:
  BudgetWaiter(StepClock& clock, int64_t limitMs) : clock_(clock), limitMs_(limitMs) {}
  void idle(int ms) override {
    clock_.pauseMs(ms > 0 ? ms : 1);
    if (clock_.ms_ > limitMs_) throw WaitedTooLong{};
  }

 private:
  StepClock& clock_;
  int64_t limitMs_;
};

}  // namespace vx::fuzz
