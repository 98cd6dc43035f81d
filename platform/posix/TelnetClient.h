// The calling side of a telnet connection, for the player's terminal dialling a board
// over TCP. Unlike the door's framing (Telnet.h), which serves a session the board has
// already negotiated, the terminal meets the server directly: it answers the server's
// option requests, and it frames its own data the way RFC 854 asks of a client, so the
// link's binary answers and Xmodem blocks reach the door unchanged.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/Line.h"

namespace vx {

class TelnetClient {
 public:
  static constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
  static constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;

  // Bytes from the server: data goes to into, answers to its requests to reply.
  // IAC IAC is one FFh; commands and sub-negotiations are taken out. The NUL of CR NUL
  // is dropped only once the server has shown it speaks telnet (it sent a command) and
  // while it does not send binary: a door on a raw socket sends CR followed by a data
  // NUL inside its packets, and those must stay.
  void decode(const uint8_t* bytes, size_t count, std::deque<uint8_t>& into, std::vector<uint8_t>& reply);
  // Bytes to the server: FFh as IAC IAC, and, unless we send binary, CR as CR NUL (so
  // a CR followed by a data byte 10 or 0 is never read as an end of line).
  void encode(const uint8_t* bytes, size_t count, std::vector<uint8_t>& into) const;

  bool serverSendsBinary() const { return him_[kBinary]; }
  bool weSendBinary() const { return us_[kBinary]; }
  bool serverEchoes() const { return him_[kEcho]; }

 private:
  void request(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply);
  static bool weAccept(uint8_t option) { return option == kBinary || option == kSuppressGoAhead; }
  static bool heMay(uint8_t option) { return option == kBinary || option == kEcho || option == kSuppressGoAhead; }

  enum class State { Data, Iac, Option, Sub, SubIac };
  State state_ = State::Data;
  uint8_t verb_ = 0;
  bool afterCr_ = false;
  bool negotiated_ = false;
  std::array<bool, 256> him_{};  // options the server has on
  std::array<bool, 256> us_{};   // options we have on
  std::array<bool, 256> refusedHim_{}, refusedUs_{};  // refused once already: never again
};

// A Line with the client's telnet framing over another line (a raw socket).
class TelnetClientLine final : public Line {
 public:
  explicit TelnetClientLine(std::unique_ptr<Line> inner);

  int receive() override;
  bool byteWaiting() override;
  void send(const uint8_t* bytes, size_t count) override;
  using Line::send;
  void flush() override { inner_->flush(); }
  bool carrier() override;
  void drain() override { inner_->drain(); }
  void purgeInput() override;
  void purgeOutput() override { inner_->purgeOutput(); }
  void setSpeed(long bitsPerSecond) override;
  int pollHandle() const override { return inner_->pollHandle(); }

  const TelnetClient& codec() const { return codec_; }

 private:
  void fill();

  std::unique_ptr<Line> inner_;
  TelnetClient codec_;
  std::deque<uint8_t> input_;
};

}  // namespace vx
