/*
 * Reads local wall time and a monotonic millisecond count from the system, and sleeps for a full
 * interval despite signals.
 */
#include "platform/posix/PosixClock.h"

#include <cerrno>
#include <ctime>

namespace vx {

DateTime PosixClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.dayOfWeek = local.tm_wday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second shows as :59
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return t;
}

int64_t PosixClock::monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void PosixClock::pauseMs(int ms) {
  if (ms <= 0) return;
  // 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the unslept rest back into left, so a
  // restart after a signal waits only for what remains.
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // A signal (a resize, say) must not shorten the pause.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace vx
