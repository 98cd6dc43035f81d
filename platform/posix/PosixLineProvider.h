// Opens the caller's line over POSIX: a terminal device (serial port or
// pseudo-terminal), standard I/O, or a handle the board handed over.
#pragma once
#include <memory>
#include <string>

#include "platform/Line.h"
#include "platform/posix/FdLine.h"

namespace vx {

class PosixLineProvider final : public LineProvider {
 public:
  // hangupRequested: once it answers true (SIGHUP, SIGTERM), every line made here
  // reports no carrier.
  explicit PosixLineProvider(HangupFlag hangupRequested = {}) : hangup_(std::move(hangupRequested)) {}

  std::unique_ptr<Line> openDevice(const std::string& path) override;
  std::unique_ptr<Line> openStdio() override;
  // A terminal handle; a socket given as a serial handle is taken as a plain socket.
  std::unique_ptr<Line> adoptSerial(int handle) override;
  std::unique_ptr<Line> adoptSocket(int handle, bool telnet) override;
  bool handleIsOpen(int handle) override;
  std::string error() const override { return error_; }

 private:
  HangupFlag hangup_;
  std::string error_;
};

}  // namespace vx
