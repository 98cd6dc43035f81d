#include "platform/posix/FdLine.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vx {

namespace {
constexpr int64_t kMinDrainMs = 2000;
// After the input of a standard-I/O line has ended, output may still wait this long
// (in total) for a slow reader, so the caller's last screen is not cut off.
constexpr int64_t kFarewellMs = 2000;
constexpr int kWaitSliceMs = 100;

void waitWritable(int fd, int ms) {
  pollfd p{fd, POLLOUT, 0};
  ::poll(&p, 1, ms);
}
}  // namespace

int64_t lineNowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

FdLine::FdLine(int inFd, int outFd, HangupFlag hangup)
    : inFd_(inFd), outFd_(outFd), hangup_(std::move(hangup)) {
  output_.reserve(kOutputBuffer * 2);
}

FdLine::~FdLine() = default;

void FdLine::finish() {
  if (finished_) return;
  finished_ = true;
  writeOut(lineNowMs());  // one round of writes, no waiting
  discardOutput();
}

long FdLine::rawRead(uint8_t* into, size_t count) { return ::read(inFd_, into, count); }

long FdLine::rawWrite(const uint8_t* bytes, size_t count) { return ::write(outFd_, bytes, count); }

void FdLine::decode(const uint8_t* bytes, size_t count, std::deque<uint8_t>& into) {
  into.insert(into.end(), bytes, bytes + count);
}

void FdLine::encode(const uint8_t* bytes, size_t count, std::vector<uint8_t>& into) {
  into.insert(into.end(), bytes, bytes + count);
}

void FdLine::discardKernelInput() {
  uint8_t scrap[4096];
  while (rawRead(scrap, sizeof scrap) > 0) {
  }
}

// Reads what has arrived. The end of input (read() == 0) and device errors such as
// EIO on a pseudo-terminal whose master is gone mean the caller has hung up.
void FdLine::fill() {
  if (lost_ || inFd_ < 0) return;
  // A driver asks for every byte it sends; one look at the device per millisecond
  // is plenty and keeps a screen burst from costing a read call per byte.
  const int64_t now = lineNowMs();
  if (now == lastFillMs_) return;
  lastFillMs_ = now;
  uint8_t chunk[4096];
  for (;;) {
    const long n = rawRead(chunk, sizeof chunk);
    if (n > 0) {
      decode(chunk, static_cast<size_t>(n), input_);
      if (static_cast<size_t>(n) < sizeof chunk) return;
      continue;
    }
    if (n == 0) {
      markLost();
      return;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    markLost();
    return;
  }
}

int FdLine::receive() {
  if (input_.empty()) fill();
  if (input_.empty()) return -1;
  const int b = input_.front();
  input_.pop_front();
  return b;
}

bool FdLine::byteWaiting() {
  if (input_.empty()) fill();
  return !input_.empty();
}

// The carrier holds while the device says so and the connection has not ended; bytes
// the caller sent before hanging up are still delivered.
bool FdLine::carrier() {
  if (hangupRequested()) return false;
  if (modemCarrier() == 0) return false;
  if (input_.empty()) fill();
  return !lost_ || !input_.empty();
}

bool FdLine::mayWait() {
  if (outputDead_ || hangupRequested()) return false;
  if (carrier()) return true;
  if (!outputOutlivesInput()) return false;
  if (farewellDeadline_ < 0) farewellDeadline_ = lineNowMs() + kFarewellMs;
  return lineNowMs() < farewellDeadline_;
}

void FdLine::discardOutput() {
  output_.clear();
  outputStart_ = 0;
}

bool FdLine::writeOut(int64_t deadlineMs) {
  while (outputStart_ < output_.size()) {
    if (outputDead_) {
      discardOutput();
      return false;
    }
    const long n = rawWrite(output_.data() + outputStart_, output_.size() - outputStart_);
    writeCalls_++;
    if (n > 0) {
      outputStart_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!mayWait()) {
        // Nobody is there to take the bytes: drop them rather than hang.
        if (!carrier() || hangupRequested()) discardOutput();
        return false;
      }
      int slice = kWaitSliceMs;
      if (deadlineMs >= 0) {
        const int64_t left = deadlineMs - lineNowMs();
        if (left <= 0) return false;
        slice = static_cast<int>(std::min<int64_t>(left, kWaitSliceMs));
      }
      waitWritable(outFd_, slice);
      continue;
    }
    // EIO, EPIPE, ECONNRESET and the like: the other end is gone.
    outputDead_ = true;
    if (!outputOutlivesInput()) markLost();
    discardOutput();
    return false;
  }
  discardOutput();
  return true;
}

void FdLine::send(const uint8_t* bytes, size_t count) {
  if (count == 0 || outputDead_) return;
  if (lost_ && input_.empty() && !outputOutlivesInput()) return;
  if (outputStart_ > 0 && outputStart_ == output_.size()) discardOutput();
  encode(bytes, count, output_);
  while (output_.size() - outputStart_ >= kOutputBuffer) {
    if (!writeOut(-1)) {
      // Not written and not dropped: the device was not writable and waiting is not
      // allowed. Keep at most one buffer's worth, the oldest bytes first.
      if (output_.size() - outputStart_ > kOutputBuffer * 4) discardOutput();
      break;
    }
  }
}

void FdLine::flush() { writeOut(-1); }

int64_t FdLine::drainBoundMs(long pendingBytes) const {
  const long bps = speed_ > 0 ? speed_ : 115200;
  const int64_t need = static_cast<int64_t>(pendingBytes) * 10 * 1000 * 2 / bps;
  return std::max<int64_t>(kMinDrainMs, need);
}

void FdLine::drain() {
  if (!carrier()) {
    // Without a caller there is nothing to wait for; standard output may still be
    // read by someone, so it gets its last bytes within the farewell time.
    if (outputOutlivesInput()) writeOut(-1);
    discardOutput();
    return;
  }
  const long pending = static_cast<long>(output_.size() - outputStart_) + kernelOutputPending();
  const int64_t deadline = lineNowMs() + drainBoundMs(pending);
  writeOut(deadline);
  while (kernelOutputPending() > 0 && carrier() && lineNowMs() < deadline) {
    ::poll(nullptr, 0, 10);
  }
}

void FdLine::purgeInput() {
  input_.clear();
  lastFillMs_ = -1;
  if (!lost_) discardKernelInput();
}

void FdLine::purgeOutput() {
  discardOutput();
  discardKernelOutput();
}

}  // namespace vx
