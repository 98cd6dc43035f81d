// The emulated Hayes modem the terminal dials with: AT commands and their answers,
// calls over TCP (with telnet framing) and to a terminal device, the far end hanging
// up, a refused call, DTR, and the dial strings it refuses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/posix/HayesModemLine.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

using std::string_literals::operator""s;
using Steady = std::chrono::steady_clock;
using Kind = DialTarget::Kind;

TEST(DialTarget, WhatADialStringNames) {
  // A missing port means 23. Blanks around the text are dropped but one inside refuses it, and a
  // dash is accepted within a name but not at its start.
  const struct {
    const char* dial;
    Kind kind;
    const char* host;
    int port;
  } cases[] = {
      {"localhost:2323", Kind::Tcp, "localhost", 2323},
      {" bbs.example.org ", Kind::Tcp, "bbs.example.org", 23},
      {"10.0.0.7:65535", Kind::Tcp, "10.0.0.7", 65535},
      {"[::1]:2323", Kind::Tcp, "::1", 2323},
      {"[::1]", Kind::Tcp, "::1", 23},
      {"555-1212", Kind::Tcp, "555-1212", 23},
      {"host:0", Kind::Invalid, "", 23},
      {"host:65536", Kind::Invalid, "", 23},
      {"host:12a", Kind::Invalid, "", 23},
      {"host:", Kind::Invalid, "", 23},
      {"", Kind::Invalid, "", 23},
      {"two words", Kind::Invalid, "", 23},
      {"-oProxy", Kind::Invalid, "", 23},
      {"host;rm -rf", Kind::Invalid, "", 23},
      {"$(reboot)", Kind::Invalid, "", 23},
      {"[::1", Kind::Invalid, "", 23},
  };
  for (const auto& c : cases) {
    const DialTarget t = parseDialTarget(c.dial);
    EXPECT_EQ(t.kind, c.kind) << c.dial;
    // Host and port are compared for TCP targets only, so those columns are just filler in the
    // Invalid rows.
    if (c.kind == Kind::Tcp) {
      EXPECT_EQ(t.host, c.host) << c.dial;
      EXPECT_EQ(t.port, c.port) << c.dial;
    }
  }
  EXPECT_EQ(parseDialTarget("/dev/ttyUSB0").kind, Kind::Device);
  EXPECT_EQ(parseDialTarget("/dev/pts/7").device, "/dev/pts/7");
  // Being below /dev/ is not enough: empty, "." and ".." parts and blanks are refused too, and
  // "/devx/tty" shows that the prefix has to end at the slash.
  for (const char* refused : {"/etc/passwd", "/dev/../etc/passwd", "/dev/./tty", "/dev/", "/dev//tty", "/devx/tty",
                              "/dev/tty S0"})
    EXPECT_EQ(parseDialTarget(refused).kind, Kind::Invalid) << refused;
}

// A listening socket on the loopback address.
class Listener {
 public:
  // The port is left at zero, so the system picks a free one and getsockname() reads it back.
  // Tests can then run side by side without agreeing on a number.
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
    ::listen(fd_, 1);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  int accept() {
    pollfd p{fd_, POLLIN, 0};
    // A call that does not come within 3 seconds gives -1 instead of blocking the test. Otherwise
    // the caller owns the returned descriptor and closes it.
    if (::poll(&p, 1, 3000) != 1) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  void close() {
    ::close(fd_);
    // Marks it closed, so that the destructor does not close the same number again.
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class ModemTest : public ::testing::Test {
 protected:
  void type(const std::string& text) { modem.send(text); }
  // What the modem says until text has come (or 3 s have passed).
  std::string until(const std::string& text) {
    std::string got;
    const auto end = Steady::now() + std::chrono::seconds(3);
    // Stops at the last byte of text and leaves the rest for the next read. On a time-out the
    // caller gets what has come so far, so the result still has to be checked.
    while (got.find(text) == std::string::npos && Steady::now() < end) {
      const int b = modem.receive();
      if (b >= 0) {
        got += static_cast<char>(b);
      } else {
        modem.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    return got;
  }
  // What the modem says within a short while.
  std::string drain(int ms = 50) {
    std::string got;
    const auto end = Steady::now() + std::chrono::milliseconds(ms);
    // Runs for the whole time even when the answer is complete, so an exact comparison also shows
    // that nothing more followed.
    while (Steady::now() < end) {
      const int b = modem.receive();
      if (b >= 0)
        got += static_cast<char>(b);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }
  static std::string readPeer(int fd, size_t want) {
    std::string got;
    const auto end = Steady::now() + std::chrono::seconds(3);
    while (got.size() < want && Steady::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) == 1) {
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // The peer closing, or an error, ends the wait early, so the result can be shorter than
        // want.
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
      }
    }
    return got;
  }

  HayesModemLine modem;
};

TEST_F(ModemTest, AtCommandsAreEchoedAndAnswered) {
  type("AT\r");
  // The echo ends in the typed "\r" and the answer starts with its own "\r\n", hence the two
  // carriage returns in a row.
  EXPECT_EQ(drain(), "AT\r\r\nOK\r\n");
  type("xx at&f s0=1 e0\r");  // what comes before "AT" is not a command
  // The line is echoed in full because e0 takes effect only when the line is carried out. Its
  // three commands get a single OK.
  EXPECT_EQ(drain(), "xx at&f s0=1 e0\r\r\nOK\r\n");
  type("ATZ\r");
  EXPECT_EQ(drain(), "\r\nOK\r\n");  // echo was off; ATZ puts it back
  type("AT!\r");
  EXPECT_EQ(drain(), "AT!\r\r\nERROR\r\n");
  type("ATDTno such host\r");
  // The blank makes the dial string invalid, so the call fails without a connection being tried.
  EXPECT_EQ(drain(), "ATDTno such host\r\r\nNO CARRIER\r\n");
  EXPECT_FALSE(modem.carrier());
}

TEST_F(ModemTest, ACallOverTcpWithTelnetFramingUntilTheBoardHangsUp) {
  Listener board;
  type("ATDT 127.0.0.1:" + std::to_string(board.port()) + "\r");
  const int peer = board.accept();
  ASSERT_GE(peer, 0);
  EXPECT_NE(until("CONNECT").find("\r\nCONNECT"), std::string::npos);
  EXPECT_TRUE(modem.carrier());
  EXPECT_EQ(modem.mode(), HayesModemLine::Mode::Online);
  // Telnet doubles a data byte of 0xFF, so five bytes on the wire are four for the caller.
  ASSERT_EQ(::write(peer, "hi\xff\xff!", 5), 5);
  // Begins with the line end of the CONNECT message, since until() stopped right after the word.
  EXPECT_EQ(until("!"), "\r\nhi\xff!");
  modem.send("a\rb\xff"s);
  modem.flush();
  // Four bytes become six: the carriage return is followed by a zero and 0xFF is doubled. The s
  // suffix keeps the zero from ending the literal.
  EXPECT_EQ(readPeer(peer, 6), "a\r\0b\xff\xff"s);
  ::close(peer);
  EXPECT_EQ(until("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(modem.carrier());
  EXPECT_EQ(modem.mode(), HayesModemLine::Mode::Command);
  type("AT\r");
  EXPECT_EQ(drain(), "AT\r\r\nOK\r\n");
}

TEST_F(ModemTest, ARefusedCallIsBusy) {
  int port;
  {
    // Borrows a port that was free a moment ago; the end of the block closes it and leaves only
    // the number.
    Listener gone;
    port = gone.port();
  }  // closed: nobody listens there any more
  type("ATDT127.0.0.1:" + std::to_string(port) + "\r");
  EXPECT_NE(until("\r\nBUSY\r\n").find("BUSY"), std::string::npos);
  EXPECT_FALSE(modem.carrier());
}

TEST_F(ModemTest, DroppingDtrHangsUp) {
  Listener board;
  modem.setSpeed(9600);
  // E0 and the dial command share one line. Echo is off from here on, so the later answers are
  // compared without it.
  type("ATE0DT127.0.0.1:" + std::to_string(board.port()) + "\r");
  const int peer = board.accept();
  ASSERT_GE(peer, 0);
  EXPECT_NE(until("CONNECT 9600\r\n").find("CONNECT 9600"), std::string::npos);
  modem.setDtr(false);
  EXPECT_EQ(drain(), "\r\nNO CARRIER\r\n");
  EXPECT_FALSE(modem.carrier());
  EXPECT_EQ(readPeer(peer, 1), "");  // the board sees the call end
  type("AT\r");  // without DTR the modem takes no commands
  EXPECT_EQ(drain(), "");
  modem.setDtr(true);
  type("AT\r");
  // No "AT" in front: the echo setting has survived the loss of DTR.
  EXPECT_EQ(drain(), "\r\nOK\r\n");
  ::close(peer);
}

TEST_F(ModemTest, ACallToATerminalDevice) {
  test::PtyPair cable;
  type("ATDT" + cable.slavePath() + "\r");
  EXPECT_NE(until("CONNECT").find("CONNECT"), std::string::npos);
  // Takes the rest of the CONNECT line, so that "back" can be compared exactly below.
  until("\r\n");
  EXPECT_TRUE(modem.carrier());
  modem.send("x\ry"s);
  modem.flush();
  EXPECT_TRUE(cable.expect("x\ry", 3000)) << test::visible(cable.received().all());  // no telnet framing
  cable.send("back");
  EXPECT_EQ(until("back"), "back");
  // A device that is not a terminal is not a call.
  type("");
  // A second modem, because the first is still in its call and would send the command as data.
  // /dev/null has an acceptable path, so the refusal comes from the device itself.
  HayesModemLine other;
  other.send(std::string("ATDT/dev/null\r"));
  std::string said;
  // Reads without waiting: the refusal is already there when send() returns.
  for (int b = other.receive(); b >= 0; b = other.receive()) said += static_cast<char>(b);
  EXPECT_EQ(said, "ATDT/dev/null\r\r\nNO CARRIER\r\n");
}

}  // namespace
}  // namespace vx
