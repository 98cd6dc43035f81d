// The caller's line on a connected socket the board handed over. The carrier holds
// while the peer is connected. The socket is only ever closed, never shut down, since
// the board may hold a copy of it.
#pragma once
#include <memory>
#include <string>

#include "platform/posix/FdLine.h"
#include "platform/posix/Telnet.h"

namespace vx {

class SocketLine final : public FdLine {
 public:
  // Returns nullptr with a message in error when fd is not an open socket.
  static std::unique_ptr<SocketLine> adopt(int fd, bool telnet, HangupFlag hangup, std::string& error);
  ~SocketLine() override;

 protected:
  long rawRead(uint8_t* into, size_t count) override;
  long rawWrite(const uint8_t* bytes, size_t count) override;
  void decode(const uint8_t* bytes, size_t count, std::deque<uint8_t>& into) override;
  void encode(const uint8_t* bytes, size_t count, std::vector<uint8_t>& into) override;
  long kernelOutputPending() override;
  void discardKernelInput() override;

 private:
  SocketLine(int fd, bool telnet, HangupFlag hangup);
  bool telnet_;
  TelnetDecoder decoder_;
  int savedFlags_ = -1;
};

}  // namespace vx
