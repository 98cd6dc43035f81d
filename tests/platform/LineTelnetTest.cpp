// Telnet framing on a handed-over socket, and callers that stall or vanish.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/posix/PosixLineProvider.h"
#include "platform/posix/Telnet.h"

namespace vx {
namespace {

using Steady = std::chrono::steady_clock;

// The decoder belongs to the caller and keeps its state between calls, while the output queue is
// new each time. The result is therefore just the keys that this piece of wire produced.
std::string decodeAll(TelnetDecoder& d, const std::string& wire) {
  std::deque<uint8_t> out;
  d.decode(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), out);
  return std::string(out.begin(), out.end());
}

TEST(TelnetDecoder, CommandsAreStrippedAndEnterIsOneCr) {
  struct Case {
    const char* name;
    std::string wire, keys;
  };
  // Literals are split where a hex digit follows an escape: "\x03b" would be read as the single
  // byte 3Bh. An explicit length keeps the cases that contain a NUL whole.
  const Case cases[] = {
      {"IAC DO ECHO", std::string("\xff\xfd\x01", 3), ""},
      {"WILL, WONT, DONT around keys", std::string("a\xff\xfb\x03" "b\xff\xfc\x22" "c\xff\xfe\x18" "d"), "abcd"},
      {"subnegotiation", std::string("x\xff\xfa\x18\x00VT100\xff\xf0y", 13), "xy"},
      {"IAC IAC inside a subnegotiation", std::string("\xff\xfa\x18\xff\xff\x01\xff\xf0z"), "z"},
      {"IAC IAC is one FFh", std::string("\xff\xff"), "\xff"},
      {"two-byte commands", std::string("\xff\xf1p\xff\xf9q"), "pq"},
      {"CR LF", "N\r\n", "N\r"},
      {"CR NUL", std::string("N\r\0", 3), "N\r"},
      {"CR CR LF", "\r\r\n", "\r\r"},
      {"lone LF kept", "\n", "\n"},
      {"NUL without CR kept", std::string("\0", 1), std::string("\0", 1)},
  };
  for (const auto& c : cases) {
    // A new decoder for each case, so that a trailing CR or an open command can't affect the next
    // one.
    TelnetDecoder d;
    EXPECT_EQ(decodeAll(d, c.wire), c.keys) << c.name;
  }
}

TEST(TelnetDecoder, StateCarriesAcrossReads) {
  TelnetDecoder d;
  EXPECT_EQ(decodeAll(d, "A\r"), "A\r");  // the Enter is delivered at once
  // The LF belongs to the CR of the previous read and is swallowed. The final FFh may start a
  // command, so it is held back.
  EXPECT_EQ(decodeAll(d, "\nB\xff"), "B");
  EXPECT_EQ(decodeAll(d, "\xfd"), "");
  // 01h completes the command begun two reads earlier, which makes C an ordinary key. The last two
  // bytes open a subnegotiation.
  EXPECT_EQ(decodeAll(d, "\x01" "C\xff\xfa"), "C");
  EXPECT_EQ(decodeAll(d, "junk\xff"), "");
  // F0h joins the FFh held from the last read and closes the subnegotiation; only then do keys
  // count again.
  EXPECT_EQ(decodeAll(d, "\xf0" "D"), "D");
}

TEST(TelnetEncoder, FfIsDoubled) {
  const std::string screen("a\xff" "b\xff\xff\r\n", 7);
  std::vector<uint8_t> wire;
  telnetEncode(reinterpret_cast<const uint8_t*>(screen.data()), screen.size(), wire);
  // Three FFh bytes are doubled, so 7 bytes become 10. CR LF passes as it is.
  EXPECT_EQ(std::string(wire.begin(), wire.end()), std::string("a\xff\xff" "b\xff\xff\xff\xff\r\n", 10));
}

// The line takes over one end of a socket pair, and the test keeps the other as a bare descriptor.
// Each test calls open first to choose between Telnet framing and plain bytes.
struct SocketFixture : ::testing::Test {
  int peer = -1;
  std::unique_ptr<Line> line;
  void open(bool telnet) {
    ::signal(SIGPIPE, SIG_IGN);
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    PosixLineProvider provider;
    line = provider.adoptSocket(sv[0], telnet);
    ASSERT_NE(line, nullptr) << provider.error();
    peer = sv[1];
  }
  ~SocketFixture() override {
    line.reset();
    // A test that closes the peer itself must set it to -1, or this would close the number a
    // second time.
    if (peer >= 0) ::close(peer);
  }
  void peerWrite(const std::string& s) { ASSERT_EQ(::write(peer, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  // Can return more than n bytes, because each read takes whatever is there. A surplus byte that
  // came along therefore makes the comparison fail.
  std::string peerRead(size_t n) {
    std::string got;
    const auto end = Steady::now() + std::chrono::seconds(2);
    while (got.size() < n && Steady::now() < end) {
      pollfd p{peer, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      const ssize_t r = ::read(peer, buf, sizeof buf);
      if (r <= 0) break;
      got.append(buf, static_cast<size_t>(r));
    }
    return got;
  }
  // Stops at exactly n bytes, so a test that wants to rule out extra input asks receive() once
  // more.
  std::string lineRead(size_t n) {
    std::string got;
    const auto end = Steady::now() + std::chrono::seconds(2);
    while (got.size() < n && Steady::now() < end) {
      const int b = line->receive();
      if (b >= 0) got.push_back(static_cast<char>(b));
      else {
        pollfd p{line->pollHandle(), POLLIN, 0};
        ::poll(&p, 1, 20);
      }
    }
    return got;
  }
};

TEST_F(SocketFixture, TelnetSocketDoublesFfAndStripsNegotiation) {
  open(true);
  line->send(std::string("\xff" "X", 2));
  line->flush();
  EXPECT_EQ(peerRead(3), std::string("\xff\xff" "X", 3));
  // Nine bytes on the wire give four keys: the three-byte command vanishes, and CR LF and CR NUL
  // each shrink to one CR.
  peerWrite(std::string("\xff\xfd\x01" "R\r\n" "E\r\0", 9));
  EXPECT_EQ(lineRead(4), "R\rE\r");
  EXPECT_EQ(line->receive(), -1);
}

TEST_F(SocketFixture, PlainSocketPassesEverything) {
  open(false);
  line->send(std::string("\xff" "X", 2));
  line->flush();
  EXPECT_EQ(peerRead(2), std::string("\xff" "X", 2));
  // The same command bytes as in the Telnet test, but here they are data and all five must come
  // through.
  peerWrite(std::string("\xff\xfd\x01\r\n", 5));
  EXPECT_EQ(lineRead(5), std::string("\xff\xfd\x01\r\n", 5));
}

TEST_F(SocketFixture, PurgeInputDoesNotLeaveHalfACommand) {
  open(true);
  // The data ends inside a subnegotiation. Purging must drop the keys but keep the decoder's place
  // in the command.
  peerWrite(std::string("junk\xff\xfa\x18", 7));
  const auto end = Steady::now() + std::chrono::seconds(2);
  while (!line->byteWaiting() && Steady::now() < end) {
  }
  line->purgeInput();
  peerWrite(std::string("\x00VT100\xff\xf0ok", 10));
  // Had the purge reset the decoder, the rest of the subnegotiation would show up as typed text
  // ahead of "ok".
  EXPECT_EQ(lineRead(2), "ok");
}

// A caller who stops reading while a long screen goes out, then disappears: the
// program gets its send back once the line is gone, not never.
void stalledThenGone(Line& line, const std::function<void()>& vanish) {
  std::atomic<bool> done{false};
  std::thread sender([&] {
    // 4 MiB is meant to exceed what the kernel queues for a reader who takes nothing, so that the
    // sender has to wait.
    line.send(std::string(4 * 1024 * 1024, 'S'));
    line.flush();
    line.drain();
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done) << "the send should be waiting for the stalled reader";
  // The clock starts before the caller vanishes, so the 1.5 s limit covers noticing the loss and
  // returning from send, flush and drain.
  const auto gone = Steady::now();
  vanish();
  sender.join();
  EXPECT_LT(Steady::now() - gone, std::chrono::milliseconds(1500));
  EXPECT_FALSE(line.carrier());
}

TEST_F(SocketFixture, StalledCallerWhoVanishesReleasesTheSend) {
  open(false);
  stalledThenGone(*line, [&] {
    ::close(peer);
    // Keeps the fixture's destructor from closing it again.
    peer = -1;
  });
}

TEST(PtyLine, StalledCallerWhoVanishesReleasesTheSend) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::close(slave);
  PosixLineProvider provider;
  auto line = provider.openDevice(name);
  ASSERT_NE(line, nullptr) << provider.error();
  // Closing the last master descriptor hangs up the terminal, which the waiting line has to
  // notice.
  stalledThenGone(*line, [&] { ::close(master); });
}

TEST(PtyLine, HangupRequestReleasesAStalledSend) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::close(slave);
  // Captured by reference, so it has to outlive both the provider and the line.
  std::atomic<bool> hangup{false};
  PosixLineProvider provider([&] { return hangup.load(); });
  auto line = provider.openDevice(name);
  ASSERT_NE(line, nullptr);
  // The master stays open and unread, so only the flag can release the send. The line has to look
  // at it while it waits.
  stalledThenGone(*line, [&] { hangup = true; });
  ::close(master);
}

TEST(PtyLine, DrainWithACallerWhoDoesNotReadIsBounded) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  // The slave stays open here, unlike in the tests above: it is the way to fill the queue without
  // going through the line.
  PosixLineProvider provider;
  auto line = provider.openDevice(name);
  ASSERT_NE(line, nullptr);
  line->setSpeed(115200);
  // The caller reads nothing: fill the terminal's queue to the brim.
  ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
  const std::string fill(4096, 'F');
  // The terminal moves bytes between its queues in the background: fill until two
  // rounds in a row find no room at all.
  for (int quiet = 0; quiet < 2;) {
    long added = 0;
    // Shrinking sizes use up the last gaps: once a large block finds no room, single bytes may
    // still fit.
    for (size_t size : {4096, 256, 16, 1}) {
      ssize_t n;
      while ((n = ::write(slave, fill.data(), size)) > 0) added += n;
    }
    // Any progress starts the count again, so the loop ends only after two empty rounds 50 ms
    // apart.
    quiet = added == 0 ? quiet + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  line->send(std::string(3000, 'D'));  // stays in the line's buffer
  const auto start = Steady::now();
  line->drain();  // 3000 bytes at 115200 need 0.26 s; the bound is the 2 s minimum
  const auto took = Steady::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::milliseconds(2600));
  line.reset();
  ::close(slave);
  ::close(master);
}

TEST(Provider, RefusesWhatIsNotALine) {
  PosixLineProvider provider;
  EXPECT_EQ(provider.openDevice("/nonexistent/tty"), nullptr);
  EXPECT_NE(provider.error().find("/nonexistent/tty"), std::string::npos);
  // This path does open, so the refusal has to come from checking what kind of device it is.
  EXPECT_EQ(provider.openDevice("/dev/null"), nullptr);
  EXPECT_NE(provider.error().find("not a terminal"), std::string::npos);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(provider.adoptSocket(fds[0], true), nullptr);
  EXPECT_EQ(provider.adoptSerial(fds[0]), nullptr);
  // A refused descriptor still belongs to the caller and must not be closed.
  EXPECT_TRUE(provider.handleIsOpen(fds[0]));
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_FALSE(provider.handleIsOpen(fds[0]));
  EXPECT_FALSE(provider.handleIsOpen(-1));
  EXPECT_EQ(provider.adoptSocket(fds[0], false), nullptr);
  EXPECT_NE(provider.error().find("not an open descriptor"), std::string::npos);
}

TEST(Provider, SocketGivenAsSerialHandleIsTakenAsPlainSocket) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  PosixLineProvider provider;
  // What the descriptor is decides here, not which method was called.
  auto line = provider.adoptSerial(sv[0]);
  ASSERT_NE(line, nullptr) << provider.error();
  line->send(std::string("\xff", 1));
  line->flush();
  char c = 0;
  EXPECT_EQ(::read(sv[1], &c, 1), 1);
  EXPECT_EQ(static_cast<uint8_t>(c), 0xFF);
  line.reset();
  ::close(sv[1]);
}

TEST(PtyLine, AdoptedHandlePutsTheBoardsSettingsBack) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  // A duplicate shares the open file description, so it shows the terminal settings and the status
  // flags that the line changes through its own descriptor.
  const int boardCopy = ::dup(slave);  // the board keeps its own descriptor
  termios before{};
  ASSERT_EQ(::tcgetattr(boardCopy, &before), 0);
  // The settings must differ from raw mode at the start, or the checks below would prove nothing.
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  const int flagsBefore = ::fcntl(boardCopy, F_GETFL);
  PosixLineProvider provider;
  // The slave is handed over with this call; the test closes only its copy and the master.
  auto line = provider.adoptSerial(slave);
  ASSERT_NE(line, nullptr) << provider.error();
  termios during{};
  ::tcgetattr(boardCopy, &during);
  EXPECT_EQ(during.c_lflag & ICANON, 0u);
  // No Enter follows: in canonical mode the terminal would hold the key back until the line was
  // complete.
  ASSERT_EQ(::write(master, "k", 1), 1);
  const auto end = Steady::now() + std::chrono::seconds(2);
  int b = -1;
  while ((b = line->receive()) < 0 && Steady::now() < end) {
  }
  EXPECT_EQ(b, 'k');
  line.reset();
  termios after{};
  ASSERT_EQ(::tcgetattr(boardCopy, &after), 0);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  // A non-blocking flag left behind would change the board's own reads, since both descriptors
  // share it.
  EXPECT_EQ(::fcntl(boardCopy, F_GETFL), flagsBefore);
  ::close(boardCopy);
  ::close(master);
}

TEST(PtyLine, IsRawAndKeepsHupclOff) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  PosixLineProvider provider;
  auto line = provider.openDevice(name);
  ASSERT_NE(line, nullptr);
  termios t{};
  // Settings belong to the terminal, not to a descriptor, so the test's own slave shows what the
  // line has set.
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  EXPECT_EQ(t.c_cflag & HUPCL, 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // A non-standard speed is accepted and recorded.
  line->setSpeed(16457);
  EXPECT_EQ(line->speed(), 16457);
  line->setSpeed(2400);
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  // For a standard speed the terminal itself is asked, not just the value the line has recorded.
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B2400));
  line.reset();
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace vx
