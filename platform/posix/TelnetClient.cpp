/*
 * Speaks the client's side of telnet and wraps it around another line. Raw bytes pass from inner_
 * through decode, which queues data in input_ and collects answers that fill sends back; outgoing
 * bytes pass through encode. The options agreed in request steer how both directions treat CR.
 */
#include "platform/posix/TelnetClient.h"

namespace vx {

namespace {
constexpr uint8_t kCr = 13, kNul = 0;
}  // namespace

// Answers one request, changing an option's state only when asked to, so two sides
// that both answer every change never loop. A refusal is sent once per option.
void TelnetClient::request(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply) {
  auto answer = [&reply](uint8_t v, uint8_t o) {
    reply.push_back(IAC);
    reply.push_back(v);
    reply.push_back(o);
  };
  switch (verb) {
    case WILL:
      // A request for a state already in force gets no answer, which is what ends the exchange.
      // The first WILL for an allowed option is answered with DO, a repeated one with silence.
      if (him_[option]) return;
      if (heMay(option)) {
        him_[option] = true;
        answer(DO, option);
      } else if (!refusedHim_[option]) {
        refusedHim_[option] = true;
        answer(DONT, option);
      }
      return;
    case WONT:
      // An option that was never on needs no confirmation that it is off.
      if (!him_[option]) return;
      him_[option] = false;
      answer(DONT, option);
      return;
    case DO:
      if (us_[option]) return;
      if (weAccept(option)) {
        us_[option] = true;
        answer(WILL, option);
      } else if (!refusedUs_[option]) {
        refusedUs_[option] = true;
        answer(WONT, option);
      }
      return;
    case DONT:
      if (!us_[option]) return;
      us_[option] = false;
      answer(WONT, option);
      return;
    default:
      return;
  }
}

void TelnetClient::decode(const uint8_t* bytes, size_t count, std::deque<uint8_t>& into, std::vector<uint8_t>& reply) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::Data:
        if (b == IAC) {
          state_ = State::Iac;
          break;
        }
        if (afterCr_ && b == kNul && negotiated_ && !him_[kBinary]) {
          afterCr_ = false;
          break;
        }
        into.push_back(b);
        afterCr_ = b == kCr;
        break;
      case State::Iac:
        if (b == IAC) {
          into.push_back(IAC);
          afterCr_ = false;
          state_ = State::Data;
          break;
        }
        // Reached for real commands only: IAC IAC returned to Data above, since a doubled FFh may
        // be plain data from a raw socket.
        negotiated_ = true;
        if (b == WILL || b == WONT || b == DO || b == DONT) {
          verb_ = b;
          state_ = State::Option;
        } else if (b == SB) {
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // NOP, GA, AYT, a stray SE, ...
        }
        break;
      case State::Option:
        // verb_ holds the verb from the byte before, so a request split over two reads is still
        // answered correctly.
        request(verb_, b, reply);
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == IAC) state_ = State::SubIac;
        break;
      case State::SubIac:
        state_ = b == SE ? State::Data : State::Sub;
        break;
    }
  }
}

// Outside binary mode 0D 0A goes out as 0D 00 0A; once we send binary it stays 0D 0A. FFh is
// doubled in both modes.
void TelnetClient::encode(const uint8_t* bytes, size_t count, std::vector<uint8_t>& into) const {
  for (size_t i = 0; i < count; ++i) {
    into.push_back(bytes[i]);
    if (bytes[i] == IAC)
      into.push_back(IAC);
    else if (bytes[i] == kCr && !us_[kBinary])
      into.push_back(kNul);
  }
}

TelnetClientLine::TelnetClientLine(std::unique_ptr<Line> inner) : inner_(std::move(inner)) {
  speed_ = inner_->speed();
}

// Empties the inner line until receive returns a negative value. Answers go straight to inner_,
// because this class's send would double their IAC bytes and spoil the commands.
void TelnetClientLine::fill() {
  std::vector<uint8_t> raw, reply;
  for (int b = inner_->receive(); b >= 0; b = inner_->receive()) raw.push_back(static_cast<uint8_t>(b));
  if (raw.empty()) return;
  codec_.decode(raw.data(), raw.size(), input_, reply);
  if (!reply.empty()) {
    inner_->send(reply.data(), reply.size());
    inner_->flush();
  }
}

int TelnetClientLine::receive() {
  if (input_.empty()) fill();
  // Still empty does not mean nothing arrived: the bytes may all have been telnet commands.
  if (input_.empty()) return -1;
  const uint8_t b = input_.front();
  input_.pop_front();
  return b;
}

bool TelnetClientLine::byteWaiting() {
  if (input_.empty()) fill();
  return !input_.empty();
}

void TelnetClientLine::send(const uint8_t* bytes, size_t count) {
  std::vector<uint8_t> framed;
  // Leaves room for about one escape in eight bytes: 800 bytes reserve 901. More escapes merely
  // make the vector grow.
  framed.reserve(count + count / 8 + 1);
  codec_.encode(bytes, count, framed);
  inner_->send(framed.data(), framed.size());
}

// Decoded bytes not yet read count as carrier, so the last data can be read before the loss shows.
bool TelnetClientLine::carrier() { return !input_.empty() || inner_->carrier(); }

// Drops bytes on both levels. codec_ keeps its state, as the agreed options still hold.
void TelnetClientLine::purgeInput() {
  inner_->purgeInput();
  input_.clear();
}

void TelnetClientLine::setSpeed(long bitsPerSecond) {
  Line::setSpeed(bitsPerSecond);
  inner_->setSpeed(bitsPerSecond);
}

}  // namespace vx
