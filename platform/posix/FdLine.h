// The common part of the POSIX caller's lines: a non-blocking input descriptor read
// into a queue, an output buffer written in large pieces, and the carrier and
// hang-up bookkeeping. TtyLine, SocketLine and StdioLine add the device specifics.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/Line.h"

namespace vx {

// Answers true once the program has been asked to hang up (SIGHUP, SIGTERM). An empty
// function never asks.
using HangupFlag = std::function<bool()>;

class FdLine : public Line {
 public:
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  int receive() override;
  bool byteWaiting() override;
  void send(const uint8_t* bytes, size_t count) override;
  using Line::send;
  void flush() override;
  bool carrier() override;
  void drain() override;
  void purgeInput() override;
  void purgeOutput() override;
  int pollHandle() const override { return inFd_; }

  // Number of write system calls made so far (for the throughput bench).
  size_t writeCalls() const { return writeCalls_; }
  // Bytes the output buffer collects before it writes on its own.
  static constexpr size_t kOutputBuffer = 4096;

 protected:
  FdLine(int inFd, int outFd, HangupFlag hangup);

  // Called by the derived destructor (while its overrides still exist): writes what
  // is buffered without waiting.
  void finish();

  // Device hooks.
  virtual long rawRead(uint8_t* into, size_t count);         // read(); -1 with errno
  virtual long rawWrite(const uint8_t* bytes, size_t count);  // write(); -1 with errno
  // Turns received bytes into the caller's bytes (telnet framing on sockets).
  virtual void decode(const uint8_t* bytes, size_t count, std::deque<uint8_t>& into);
  // Turns the program's bytes into bytes on the wire.
  virtual void encode(const uint8_t* bytes, size_t count, std::vector<uint8_t>& into);
  // 1 or 0 when the device reports carrier detect, -1 when it has no modem lines.
  virtual int modemCarrier() { return -1; }
  // Bytes accepted by the kernel but not yet sent (0 when unknown).
  virtual long kernelOutputPending() { return 0; }
  virtual void discardKernelInput();
  virtual void discardKernelOutput() {}
  // Standard I/O: the end of input does not mean the output is gone.
  virtual bool outputOutlivesInput() const { return false; }

  bool hangupRequested() const { return hangup_ && hangup_(); }
  // The connection is gone for good (end of input, device error).
  void markLost() { lost_ = true; }
  bool lost() const { return lost_; }

  int inFd_;
  int outFd_;

 private:
  void fill();
  // Writes the buffer out. Waits for the device only while mayWait() allows and,
  // with deadlineMs >= 0, until that moment. Returns true when everything went out.
  bool writeOut(int64_t deadlineMs);
  bool mayWait();
  void discardOutput();
  int64_t drainBoundMs(long pendingBytes) const;

  HangupFlag hangup_;
  std::deque<uint8_t> input_;
  std::vector<uint8_t> output_;
  size_t outputStart_ = 0;
  bool lost_ = false;
  bool outputDead_ = false;
  bool finished_ = false;
  int64_t farewellDeadline_ = -1;
  int64_t lastFillMs_ = -1;  // how long output may still wait after input ended
  size_t writeCalls_ = 0;
};

// Monotonic milliseconds for line deadlines.
int64_t lineNowMs();

}  // namespace vx
