// The real clock: local wall time from the system clock (so a faked time, as
// libfaketime gives, reaches the program), a monotonic clock for deadlines, and
// pauses that really wait.
#pragma once
#include "platform/Clock.h"

namespace vx {

class PosixClock final : public Clock {
 public:
  DateTime now() override;
  int64_t monotonicMs() override;
  void pauseMs(int ms) override;
};

}  // namespace vx
