/*
 * Checks the clock, the idle wait and the silent tone output. The first two run against real time,
 * so their limits are a firm minimum and a generous maximum, while the tone test uses a fake clock
 * and needs no waiting.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>

#include "platform/posix/PollWaiter.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/ToneSinks.h"
#include "tests/support/Fakes.h"

namespace vx {
namespace {

TEST(PosixClock, NowMatchesTheSystemsLocalTime) {
  PosixClock clock;
  DateTime t = clock.now();
  time_t secs = ::time(nullptr);
  tm local{};
  localtime_r(&secs, &local);
  // Only the date is compared, so a second that ticks over between the two readings does no harm.
  EXPECT_EQ(t.year, local.tm_year + 1900);
  EXPECT_EQ(t.month, local.tm_mon + 1);
  EXPECT_EQ(t.dayOfWeek, local.tm_wday);
  EXPECT_GE(t.hundredths, 0);
  EXPECT_LE(t.hundredths, 99);
}

TEST(PosixClock, PauseWaitsOnTheMonotonicClock) {
  PosixClock clock;
  int64_t before = clock.monotonicMs();
  clock.pauseMs(30);
  clock.pauseMs(0);
  clock.pauseMs(-5);
  int64_t took = clock.monotonicMs() - before;
  EXPECT_GE(took, 30);
  EXPECT_LT(took, 1000);
}

TEST(PollWaiter, ReturnsAsSoonAsInputArrivesAndOtherwiseAfterTheTimeout) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  PosixClock clock;
  PollWaiter waiter;
  int flushed = 0;
  waiter.add(fds[0]);
  // The duplicate and the -1 must do no harm, and the single remove further down has to end all
  // watching of this descriptor.
  waiter.add(fds[0]);
  waiter.add(-1);
  waiter.addFlusher([&] { ++flushed; });

  int64_t t0 = clock.monotonicMs();
  waiter.idle(20);
  EXPECT_GE(clock.monotonicMs() - t0, 20);

  ASSERT_EQ(write(fds[1], "k", 1), 1);
  t0 = clock.monotonicMs();
  waiter.idle(5000);
  EXPECT_LT(clock.monotonicMs() - t0, 1000);
  // The flusher ran once for each of the two waits, whether it ended by timeout or by input.
  EXPECT_EQ(flushed, 2);

  // Once removed, the waiting byte no longer ends the wait.
  waiter.remove(fds[0]);
  t0 = clock.monotonicMs();
  waiter.idle(20);
  EXPECT_GE(clock.monotonicMs() - t0, 20);
  close(fds[0]);
  close(fds[1]);
}

TEST(SilentToneSink, LetsTheToneTimePassOnTheClock) {
  test::FakeClock clock;
  SilentToneSink sink(clock);
  sink.start(440);
  sink.waitMs(125);
  sink.stop();
  sink.waitMs(0);
  // 125 + 0: the whole wait is passed to the clock, and starting or stopping the tone adds
  // nothing.
  EXPECT_EQ(clock.pausedMs(), 125);
}

}  // namespace
}  // namespace vx
