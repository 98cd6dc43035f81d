// Fakes of the platform interfaces for in-process tests.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/KeySource.h"
#include "platform/Line.h"
#include "platform/ToneSink.h"
#include "platform/Waiter.h"

namespace vx::test {

// Time moves only when the program pauses or idles.
class FakeClock : public Clock {
 public:
  FakeClock() { set({2026, 12, 22, 2, 10, 0, 0, 0}); }
  void set(const DateTime& t);
  DateTime now() override;
  int64_t monotonicMs() override { return ms_; }
  void pauseMs(int ms) override { advanceMs(ms); }
  void advanceMs(int64_t ms) { if (ms > 0) ms_ += ms; }
  int64_t pausedMs() const { return ms_; }

 private:
  DateTime base_;
  int64_t baseSeconds_ = 0;  // base_ as seconds since its own midnight-of-epoch
  int64_t ms_ = 0;
};

// Idling advances the fake clock. A budget of idle milliseconds guards against a test
// that would otherwise wait forever: when it runs out, the waiter throws.
class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock, int64_t budgetMs = 10 * 60 * 1000) : clock_(clock), budgetMs_(budgetMs) {}
  void idle(int ms) override;
  int64_t idledMs() const { return idled_; }

 private:
  FakeClock& clock_;
  int64_t budgetMs_;
  int64_t idled_ = 0;
};

struct IdleBudgetExceeded {};

// Local keys as PC codes. push("abc"), pushExtended(59) for F1.
class FakeKeys : public KeySource {
 public:
  void push(const std::string& keys) { for (unsigned char c : keys) queue_.push_back(c); }
  void pushKey(int key) { queue_.push_back(key); }
  void pushExtended(int scan) { queue_.push_back(0); queue_.push_back(scan); }
  bool keyWaiting() override { return !queue_.empty(); }
  int readKey() override;
  size_t pending() const { return queue_.size(); }

 private:
  std::deque<int> queue_;
};

// Records (hz, ms) pairs: a tone sounding hz for ms (hz 0 = silence).
class RecordingToneSink : public ToneSink {
 public:
  void start(int hz) override { current_ = hz > 0 ? hz : 0; }
  void stop() override { current_ = 0; stops_++; }
  void waitMs(int ms) override { if (ms > 0) tones.push_back({current_, ms}); }
  std::vector<std::pair<int, int>> tones;
  int stops() const { return stops_; }

 private:
  int current_ = 0;
  int stops_ = 0;
};

// A scripted line: inbound bytes queued by the test, outbound bytes captured, and
// logs of the control calls.
class FakeLine : public Line {
 public:
  void inject(const std::string& bytes) { for (unsigned char c : bytes) inbound_.push_back(c); }
  int receive() override;
  bool byteWaiting() override { return !inbound_.empty(); }
  void send(const uint8_t* bytes, size_t count) override;
  using Line::send;
  void flush() override { flushes++; }
  bool carrier() override;
  void drain() override { drains++; }
  void purgeInput() override { inbound_.clear(); inputPurges++; }
  void purgeOutput() override { outputPurges++; }
  void setSpeed(long bps) override { Line::setSpeed(bps); speeds.push_back(bps); }
  void setDtr(bool on) override { dtr.push_back(on); }

  // Everything sent so far, and a helper that returns and forgets it.
  std::string sent;
  std::string takeSent() { return std::exchange(sent, {}); }

  bool carrierOn = true;
  // When set, the carrier drops as soon as every injected byte has been read, so an
  // in-process session ends when its script is used up.
  bool hangUpWhenDrained = false;
  int flushes = 0, drains = 0, inputPurges = 0, outputPurges = 0;
  std::vector<long> speeds;
  std::vector<bool> dtr;

 private:
  std::deque<uint8_t> inbound_;
};

}  // namespace vx::test
