// Time of day, dates and pauses. Every "now", every pause and every timeout goes
// through a Clock, so tests drive time with a fake and nothing reads the system clock.
#pragma once
#include <cstdint>

namespace vx {

struct DateTime {
  int year = 1994;     // full year, e.g. 2026
  int month = 1;       // 1..12
  int day = 1;         // 1..31
  int dayOfWeek = 0;   // 0 = Sunday
  int hour = 0;        // 0..23
  int minute = 0;
  int second = 0;
  int hundredths = 0;  // 0..99
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local wall-clock time. Take one now() per use, so a date and a time printed
  // together never straddle midnight.
  virtual DateTime now() = 0;
  // Milliseconds on a clock that never goes back (for deadlines and timeouts).
  virtual int64_t monotonicMs() = 0;
  // Waits ms milliseconds (a fake clock advances instead). ms <= 0 returns at once.
  virtual void pauseMs(int ms) = 0;
};

}  // namespace vx
