// The play stopwatch: whole minutes since it was started, across one midnight.
#pragma once
#include "platform/Clock.h"

namespace vx {

class Stopwatch {
 public:
  void start(const DateTime& now) {
    started_ = true;
    startSeconds_ = now.hour * 3600 + now.minute * 60 + now.second;
  }
  bool started() const { return started_; }
  // Whole minutes since start(); 0 when it was never started.
  int minutesSince(const DateTime& now) const {
    if (!started_) return 0;
    int minutesNow = (now.hour * 3600 + now.minute * 60 + now.second) / 60;
    const int minutesThen = startSeconds_ / 60;
    if (minutesNow < minutesThen) minutesNow += 1440;
    return minutesNow - minutesThen;
  }

 private:
  bool started_ = false;
  int startSeconds_ = 0;
};

}  // namespace vx
