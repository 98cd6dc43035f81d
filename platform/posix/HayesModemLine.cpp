/*
 * Emulates a modem on top of network and terminal-device lines. In command mode, sent bytes pass
 * through commandByte, which collects an AT line for execute; a dial command goes to startDial,
 * which opens a device at once or leaves a pending Dial for pollDial to advance. Nothing runs in
 * the background: service, called from receive, byteWaiting, send and carrier, completes the dial
 * and notices a lost call, so the user of the line must keep calling one of them. Echo and result
 * words queue in replies_ and are read before the call's own bytes.
 */
#include "platform/posix/HayesModemLine.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/SocketLine.h"
#include "platform/posix/TelnetClient.h"
#include "platform/posix/TtyLine.h"

namespace vx {

namespace {

constexpr uint8_t kCr = 13, kBs = 8;
constexpr size_t kMaxCommand = 255;

std::string trimmed(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return std::string(text.substr(a, b - a));
}

bool hostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

bool validHost(std::string_view host, bool v6) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = v6 ? (std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.') : hostChar(c);
    if (!ok) return false;
  }
  return v6 || host.front() != '-';
}

bool parsePort(std::string_view text, int& port) {
  // The five-digit cap keeps value at 99999 or less, so the sum cannot overflow; "70000" passes
  // here and fails the range test. port is written only on success, which lets the caller preset a
  // default.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

// A device path: under /dev/, plain characters only, no "." or ".." components.
bool validDevice(std::string_view path) {
  if (path.rfind("/dev/", 0) != 0 || path.size() <= 5) return false;
  size_t start = 5;
  // With <=, a trailing slash gets one more round and is refused: "/dev/pts/" is 9 long, start
  // reaches 9 and part is empty. "/dev/pts/3" ends normally with start at 11, past its size of 10.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '+' || c == ':'))
        return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// The kind is set only once the checks for it have passed, so a rejected string comes back as
// Invalid with host and device empty.
DialTarget parseDialTarget(std::string_view dial) {
  DialTarget t;
  const std::string s = trimmed(dial);
  if (s.empty()) return t;
  if (s.front() == '/') {
    if (validDevice(s)) {
      t.kind = DialTarget::Kind::Device;
      t.device = s;
    }
    return t;
  }
  std::string host;
  int port = 23;
  if (s.front() == '[') {
    const size_t close = s.find(']');
    if (close == std::string::npos) return t;
    // For "[::1]:2323" close is 4, host becomes "::1" and rest ":2323". The brackets are required
    // for IPv6, since the other branch splits at the first colon.
    host = s.substr(1, close - 1);
    const std::string rest = s.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !parsePort(std::string_view(rest).substr(1), port))) return t;
    if (!validHost(host, true)) return t;
  } else {
    const size_t colon = s.find(':');
    host = s.substr(0, colon);
    if (colon != std::string::npos && !parsePort(std::string_view(s).substr(colon + 1), port)) return t;
    if (!validHost(host, false)) return t;
  }
  t.kind = DialTarget::Kind::Tcp;
  t.host = host;
  t.port = port;
  return t;
}

// A TCP call being placed: the addresses of the host, tried in turn without blocking.
struct HayesModemLine::Dial {
  // Runs parallel to lengths: the same index describes one address in both.
  std::vector<sockaddr_storage> addresses;
  std::vector<socklen_t> lengths;
  // Only grows, so each address gets at most one attempt.
  size_t next = 0;
  int fd = -1;
  bool refused = false;  // some address answered with a refusal: the board is busy
  // One limit for the whole call, not restarted for each address.
  int64_t deadlineMs = 0;

  ~Dial() {
    if (fd >= 0) ::close(fd);
  }
  // Starts connecting to the next address; false when none is left.
  bool tryNext() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    while (next < addresses.size()) {
      const sockaddr_storage& a = addresses[next];
      const socklen_t len = lengths[next];
      ++next;
      fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) continue;
      // EINPROGRESS is the normal answer of a non-blocking connect; pollDial learns the outcome
      // later. An immediate failure moves on to the next address.
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0 || errno == EINPROGRESS) return true;
      if (errno == ECONNREFUSED) refused = true;
      ::close(fd);
      fd = -1;
    }
    return false;
  }
};

HayesModemLine::HayesModemLine(Options options) : options_(std::move(options)) {}

HayesModemLine::~HayesModemLine() = default;

// The word is framed by CR LF on both sides, so "OK" queues six bytes.
void HayesModemLine::result(std::string_view word) {
  for (char c : std::string_view("\r\n")) replies_.push_back(static_cast<uint8_t>(c));
  for (char c : word) replies_.push_back(static_cast<uint8_t>(c));
  for (char c : std::string_view("\r\n")) replies_.push_back(static_cast<uint8_t>(c));
}

// Returns to command mode from any state and drops a half-typed command. Replies already queued
// stay, and the word is added behind them.
void HayesModemLine::hangUp(const char* word) {
  dial_.reset();
  call_.reset();
  mode_ = Mode::Command;
  scan_ = Scan::WaitA;
  command_.clear();
  if (word) result(word);
}

// At a speed of 9600 the reply is "CONNECT 9600"; with no speed set it is plain "CONNECT".
void HayesModemLine::connected(std::unique_ptr<Line> line) {
  dial_.reset();
  call_ = std::move(line);
  if (speed_ > 0) call_->setSpeed(speed_);
  mode_ = Mode::Online;
  result(speed_ > 0 ? "CONNECT " + std::to_string(speed_) : std::string("CONNECT"));
}

void HayesModemLine::startDial(const std::string& dialString) {
  const DialTarget target = parseDialTarget(dialString);
  switch (target.kind) {
    case DialTarget::Kind::Invalid:
      result("NO CARRIER");
      return;
    case DialTarget::Kind::Device: {
      struct stat st {};
      // stat follows links, so a link to a character device is accepted, while a regular file or a
      // missing path is answered before any open is tried.
      if (::stat(target.device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        result("NO CARRIER");
        return;
      }
      std::string error;
      std::unique_ptr<Line> line = TtyLine::open(target.device, options_.hangup, error);
      if (!line) {
        result(errno == EBUSY ? "BUSY" : "NO CARRIER");
        return;
      }
      connected(std::move(line));
      return;
    }
    case DialTarget::Kind::Tcp:
      break;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(target.port);
  if (::getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    result("NO CARRIER");
    return;
  }
  auto dial = std::make_unique<Dial>();
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage s{};
    // The address is copied because the resolver's list is freed before the dial ends.
    std::memcpy(&s, a->ai_addr, a->ai_addrlen);
    dial->addresses.push_back(s);
    dial->lengths.push_back(a->ai_addrlen);
  }
  ::freeaddrinfo(found);
  dial->deadlineMs = lineNowMs() + options_.dialTimeoutMs;
  // The mode is still Command here, so a dial that fails at once needs only its result word, not
  // hangUp.
  if (!dial->tryNext()) {
    result(dial->refused ? "BUSY" : "NO CARRIER");
    return;
  }
  dial_ = std::move(dial);
  // Must be set before pollDial, which may already switch the mode to Online or back to Command.
  mode_ = Mode::Dialling;
  pollDial();
}

void HayesModemLine::pollDial() {
  while (dial_) {
    pollfd p{dial_->fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready == 0) {
      if (lineNowMs() >= dial_->deadlineMs) hangUp("NO CARRIER");
      return;
    }
    int error = 0;
    socklen_t len = sizeof error;
    // A connect that has ended, well or badly, makes poll report the socket; SO_ERROR tells which,
    // with 0 meaning connected.
    if (ready < 0 || ::getsockopt(dial_->fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno ? errno : EIO;
    if (error == 0) {
      std::string message;
      const int fd = dial_->fd;
      std::unique_ptr<Line> raw = SocketLine::adopt(fd, false, options_.hangup, message);
      if (raw) {
        // connected destroys dial_, whose destructor closes fd, so it must be given up first or
        // the new line would lose its socket.
        dial_->fd = -1;  // the line owns it now
        connected(std::make_unique<TelnetClientLine>(std::move(raw)));
        return;
      }
      error = EIO;
    }
    if (error == ECONNREFUSED) dial_->refused = true;
    if (!dial_->tryNext()) {
      const bool busy = dial_->refused;
      hangUp(busy ? "BUSY" : "NO CARRIER");
      return;
    }
  }
}

void HayesModemLine::service() {
  if (mode_ == Mode::Dialling) pollDial();
  // Bytes still waiting hold off the hang-up, because hangUp destroys the call together with its
  // unread input.
  if (mode_ == Mode::Online && call_ && !call_->byteWaiting() && !call_->carrier()) hangUp("NO CARRIER");
}

// Runs the commands from left to right and stops at the first unknown character, keeping earlier
// effects: "E0?" turns echo off and still answers ERROR. An empty line answers OK. Apart from E0,
// numbers are skipped without effect.
void HayesModemLine::execute(const std::string& commands) {
  size_t i = 0;
  auto digits = [&] {
    while (i < commands.size() && std::isdigit(static_cast<unsigned char>(commands[i]))) ++i;
  };
  bool ok = true;
  while (i < commands.size() && ok) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[i++])));
    switch (c) {
      case ' ':
        break;
      case 'D': {
        std::string number = commands.substr(i);
        size_t at = 0;
        while (at < number.size() && number[at] == ' ') ++at;
        // Drops one dial-type letter: "DT bbs:23" leaves " bbs:23", and parseDialTarget trims the
        // blank.
        if (at < number.size() && (std::toupper(static_cast<unsigned char>(number[at])) == 'T' ||
                                   std::toupper(static_cast<unsigned char>(number[at])) == 'P'))
          ++at;
        startDial(number.substr(at));
        return;  // the rest of the line is the number; the call's result answers
      }
      case 'H':
        digits();
        dial_.reset();
        call_.reset();
        break;
      case 'E':
        echo_ = !(i < commands.size() && commands[i] == '0');
        digits();
        break;
      case 'Z':
        echo_ = true;
        digits();
        break;
      case '&':
        if (i < commands.size()) ++i;
        digits();
        break;
      case 'S':
        digits();
        // Register commands are accepted but store nothing: for "S0=1" the 0, the equals sign and
        // the 1 are just skipped.
        if (i < commands.size() && (commands[i] == '=' || commands[i] == '?')) {
          ++i;
          digits();
        }
        break;
      default:
        if (std::isalpha(static_cast<unsigned char>(c)))
          digits();
        else
          ok = false;
        break;
    }
  }
  result(ok ? "OK" : "ERROR");
}

void HayesModemLine::commandByte(uint8_t byte) {
  // Echo comes before the byte is interpreted, so the line that turns echo off is itself still
  // echoed, CR included.
  if (echo_) replies_.push_back(byte);
  const char c = static_cast<char>(std::toupper(byte));
  switch (scan_) {
    case Scan::WaitA:
      if (c == 'A') scan_ = Scan::WaitT;
      return;
    case Scan::WaitT:
      // A repeated A keeps waiting for the T, so "AAT" is recognised too.
      if (c == 'T')
        scan_ = Scan::Collect;
      else if (c != 'A')
        scan_ = Scan::WaitA;
      command_.clear();
      return;
    case Scan::Collect:
      if (byte == kCr) {
        scan_ = Scan::WaitA;
        // execute gets a copy because command_ is emptied first, and a dial that fails during
        // execute can clear it again through hangUp.
        const std::string commands = command_;
        command_.clear();
        execute(commands);
      } else if (byte == kBs) {
        // Only the text after "AT" can be erased; the prefix itself is not stored.
        if (!command_.empty()) command_.pop_back();
      } else if (byte >= 32 && command_.size() < kMaxCommand) {
        // Other control bytes, such as a line feed, and characters beyond kMaxCommand are dropped,
        // though they were echoed.
        command_.push_back(static_cast<char>(byte));
      }
      return;
  }
}

int HayesModemLine::receive() {
  service();
  if (!replies_.empty()) {
    const uint8_t b = replies_.front();
    replies_.pop_front();
    return b;
  }
  if (mode_ == Mode::Online && call_) {
    const int b = call_->receive();
    // The read may have revealed the end of the call; service then queues "NO CARRIER", which the
    // next receive delivers.
    if (b < 0) service();
    return b;
  }
  return -1;
}

bool HayesModemLine::byteWaiting() {
  service();
  if (!replies_.empty()) return true;
  return mode_ == Mode::Online && call_ && call_->byteWaiting();
}

void HayesModemLine::send(const uint8_t* bytes, size_t count) {
  if (!dtr_) return;  // a modem without DTR takes no commands
  // The mode is checked again for every byte, since a CR may start a call in the middle of a
  // block. Once online, the rest goes to the call in one piece. A dial command should end in CR
  // alone, as a following line feed would abandon a call still connecting.
  for (size_t i = 0; i < count; ++i) {
    service();
    switch (mode_) {
      case Mode::Online:
        call_->send(bytes + i, count - i);
        return;
      case Mode::Dialling:
        hangUp("NO CARRIER");  // a key while dialling abandons the call; the key is gone
        break;
      case Mode::Command:
        commandByte(bytes[i]);
        break;
    }
  }
}

void HayesModemLine::flush() {
  if (call_) call_->flush();
}

bool HayesModemLine::carrier() {
  service();
  // False while dialling. After a lost call it is false although "NO CARRIER" may still be waiting
  // to be read.
  return mode_ == Mode::Online && call_ != nullptr;
}

void HayesModemLine::drain() {
  if (call_) call_->drain();
}

void HayesModemLine::purgeInput() {
  // Also discards unread result words, so a "CONNECT" not yet read is lost; a pending dial goes
  // on.
  replies_.clear();
  if (call_) call_->purgeInput();
}

void HayesModemLine::purgeOutput() {
  if (call_) call_->purgeOutput();
}

void HayesModemLine::setSpeed(long bitsPerSecond) {
  Line::setSpeed(bitsPerSecond);
  // Reaches only a call in progress; connected passes the speed to later ones.
  if (call_) call_->setSpeed(bitsPerSecond);
}

void HayesModemLine::setDtr(bool on) {
  // Only a change from on to off with something to end gives the result word; dropping DTR on an
  // idle modem is silent.
  if (dtr_ && !on && (mode_ != Mode::Command || call_)) hangUp("NO CARRIER");
  if (!on) {
    scan_ = Scan::WaitA;
    command_.clear();
  }
  dtr_ = on;
}

// Gives -1 while dialling too, and queued replies do not show on the handle, so waiting on it
// alone is not enough.
int HayesModemLine::pollHandle() const { return call_ ? call_->pollHandle() : -1; }

}  // namespace vx
