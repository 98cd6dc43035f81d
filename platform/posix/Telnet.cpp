/*
 * Removes telnet commands from the input one byte at a time and doubles FFh on output. The
 * decoder's position lives in state_ and afterCr_, so a buffer may end anywhere.
 */
#include "platform/posix/Telnet.h"

namespace vx {

namespace {
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uint8_t CR = 13, LF = 10, NUL = 0;
}  // namespace

void TelnetDecoder::decode(const uint8_t* bytes, size_t count, std::deque<uint8_t>& into) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::Data:
        if (b == IAC) {
          state_ = State::Iac;
        } else if (afterCr_ && (b == LF || b == NUL)) {
          afterCr_ = false;  // the second half of the caller's Enter
        } else {
          into.push_back(b);
          // CR LF yields one CR, while a second LF is kept as data. Commands leave this flag
          // alone, so CR, IAC NOP, LF is still a single Enter.
          afterCr_ = b == CR;
        }
        break;
      case State::Iac:
        if (b == IAC) {
          into.push_back(IAC);
          afterCr_ = false;
          state_ = State::Data;
        } else if (b == WILL || b == WONT || b == DO || b == DONT) {
          state_ = State::Option;
        } else if (b == SB) {
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // NOP, GA, AYT, ... and a stray SE
        }
        break;
      case State::Option:
        // The option byte is swallowed whatever its value, even 255.
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == IAC) state_ = State::SubIac;
        break;
      case State::SubIac:
        // Only IAC SE closes the block; SE without IAC before it is skipped as content.
        state_ = b == SE ? State::Data : State::Sub;  // IAC IAC inside stays in the block
        break;
    }
  }
}

void telnetEncode(const uint8_t* bytes, size_t count, std::vector<uint8_t>& into) {
  for (size_t i = 0; i < count; ++i) {
    into.push_back(bytes[i]);
    if (bytes[i] == IAC) into.push_back(IAC);
  }
}

}  // namespace vx
