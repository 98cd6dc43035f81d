// Telnet framing on a socket the board has already negotiated: the door only escapes
// IAC on output and takes the commands out of the input; it never negotiates.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace vx {

// Input side. Strips IAC commands (WILL/WONT/DO/DONT with their option, the two-byte
// commands, SB ... IAC SE), turns IAC IAC into one FFh, and delivers CR LF and CR NUL
// as a single CR (a client's Enter). The state survives between reads, so a command
// split over two packets is still removed.
class TelnetDecoder {
 public:
  void decode(const uint8_t* bytes, size_t count, std::deque<uint8_t>& into);

 private:
  enum class State { Data, Iac, Option, Sub, SubIac };
  State state_ = State::Data;
  bool afterCr_ = false;
};

// Output side: FFh goes out as IAC IAC; everything else unchanged.
void telnetEncode(const uint8_t* bytes, size_t count, std::vector<uint8_t>& into);

}  // namespace vx
