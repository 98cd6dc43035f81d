/*
 * Lets time, keys and line traffic run from memory, with no real waiting. Idling moves the clock
 * that the waiter shares with the test, and reads from an empty queue return -1 instead of
 * blocking.
 */
#include "tests/support/Fakes.h"

namespace vx::test {

namespace {
// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before. For 1970-01-01 that gives year 1969, day 306, and a result of 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateTime civilFromSeconds(int64_t secs, int hundredths) {
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  // Division rounds toward zero, so times before 1970 need this step: -1 second becomes day -1,
  // 23:59:59.
  if (rem < 0) { rem += 86400; days--; }
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DateTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  t.dayOfWeek = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  t.hour = static_cast<int>(rem / 3600);
  t.minute = static_cast<int>(rem / 60 % 60);
  t.second = static_cast<int>(rem % 60);
  t.hundredths = hundredths;
  return t;
}
}  // namespace

void FakeClock::set(const DateTime& t) {
  base_ = t;
  baseSeconds_ = daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  baseSeconds_ = baseSeconds_ * 100 + t.hundredths;  // in hundredths
  // Restarts the monotonic time and the pause count as well.
  ms_ = 0;
}

DateTime FakeClock::now() {
  const int64_t h = baseSeconds_ + ms_ / 10;
  return civilFromSeconds(h / 100, static_cast<int>(h % 100));
}

void FakeWaiter::idle(int ms) {
  // Counting at least 1 ms makes a loop of idle(0) use up its budget too.
  if (ms < 1) ms = 1;
  idled_ += ms;
  if (idled_ > budgetMs_) throw IdleBudgetExceeded{};
  clock_.advanceMs(ms);
}

int FakeKeys::readKey() {
  if (queue_.empty()) return -1;
  int k = queue_.front();
  queue_.pop_front();
  return k;
}

int FakeLine::receive() {
  if (inbound_.empty()) return -1;
  int b = inbound_.front();
  inbound_.pop_front();
  return b;
}

void FakeLine::send(const uint8_t* bytes, size_t count) {
  // Asking for the carrier may itself drop it once the script is drained, and then these bytes are
  // discarded.
  if (!carrier()) return;
  sent.append(reinterpret_cast<const char*>(bytes), count);
}

bool FakeLine::carrier() {
  if (hangUpWhenDrained && inbound_.empty()) carrierOn = false;
  return carrierOn;
}

}  // namespace vx::test
