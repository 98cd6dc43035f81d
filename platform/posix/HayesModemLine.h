// The player's modem, on a system that has none: a line that behaves like a Hayes
// modem towards the terminal program (AT commands with echo, "ATDT" dialling, the
// result words "CONNECT", "NO CARRIER", "BUSY", "OK", "ERROR", hanging up when DTR
// drops) and places its calls over real connections:
//   ATDT host:port   a TCP connection with telnet framing (port 23 when none is given;
//                    "[::1]:2323" for an IPv6 address),
//   ATDT /dev/...    the terminal device of that name, e.g. a serial cable to a board.
// The dial string comes from the dialing directory or the keyboard: it is never given
// to a shell, and a device must be a terminal under /dev/ reached without "..".
// Dialling does not block: the connection is completed while the terminal polls, and
// any byte the terminal sends meanwhile aborts the call ("NO CARRIER"), as on a modem.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Line.h"
#include "platform/posix/FdLine.h"

namespace vx {

// What a dial string names.
struct DialTarget {
  enum class Kind { Invalid, Tcp, Device };
  Kind kind = Kind::Invalid;
  std::string host;  // Tcp: a host name or address (IPv6 without its brackets)
  int port = 23;     // Tcp
  std::string device;  // Device: the path
};
DialTarget parseDialTarget(std::string_view dial);

class HayesModemLine final : public Line {
 public:
  struct Options {
    int dialTimeoutMs = 28000;  // no answer in this time: "NO CARRIER" (before a 30 s dialer gives up)
    HangupFlag hangup{};        // passed to the lines of the calls
  };
  explicit HayesModemLine(Options options);
  HayesModemLine() : HayesModemLine(Options{}) {}
  ~HayesModemLine() override;
  HayesModemLine(const HayesModemLine&) = delete;
  HayesModemLine& operator=(const HayesModemLine&) = delete;

  int receive() override;
  bool byteWaiting() override;
  void send(const uint8_t* bytes, size_t count) override;
  using Line::send;
  void flush() override;
  bool carrier() override;
  void drain() override;
  void purgeInput() override;
  void purgeOutput() override;
  void setSpeed(long bitsPerSecond) override;
  void setDtr(bool on) override;
  int pollHandle() const override;

  enum class Mode { Command, Dialling, Online };
  Mode mode() const { return mode_; }
  // The connection of the call in progress (for tests); nullptr when none.
  Line* call() { return call_.get(); }

 private:
  struct Dial;
  void service();
  void commandByte(uint8_t byte);
  void execute(const std::string& commands);
  void startDial(const std::string& dialString);
  void pollDial();
  void connected(std::unique_ptr<Line> line);
  void hangUp(const char* result);
  void result(std::string_view word);

  Options options_;
  Mode mode_ = Mode::Command;
  bool echo_ = true;
  bool dtr_ = true;
  std::deque<uint8_t> replies_;  // what the modem itself says: echo and result words
  enum class Scan { WaitA, WaitT, Collect };
  Scan scan_ = Scan::WaitA;
  std::string command_;
  std::unique_ptr<Dial> dial_;
  std::unique_ptr<Line> call_;
};

}  // namespace vx
