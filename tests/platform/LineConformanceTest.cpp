// The same behaviour checked on every kind of caller's line: a pseudo-terminal, a
// socket pair, a TCP connection, standard I/O over pipes, and the shared fake.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix/FdLine.h"
#include "platform/posix/PosixLineProvider.h"
#include "platform/posix/SocketLine.h"
#include "platform/posix/StdioLine.h"
#include "tests/support/Fakes.h"

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

// The far end of a line: what the caller's terminal sees.
struct Peer {
  virtual ~Peer() = default;
  virtual void write(const std::string& bytes) = 0;
  // Reads until count bytes arrived or the time is up.
  virtual std::string read(size_t count, int ms = 2000) = 0;
  virtual void hangUp() = 0;
  // Bytes written just before hanging up still reach the program.
  virtual bool keepsLastBytes() const { return true; }
};

// A socket or a pty master puts one descriptor in both fields; the stdio pipes need two, because a
// pipe carries bytes one way only. Whoever fills the fields hands the descriptors over, and hangUp
// closes them.
struct FdPeer : Peer {
  int in = -1, out = -1;  // in: what the line sends arrives here; out: feeds the line
  // May follow an explicit hangUp: both fields are -1 by then, so nothing is closed twice.
  ~FdPeer() override { hangUp(); }
  void write(const std::string& bytes) override {
    size_t done = 0;
    // A write may take only part of the bytes, so it goes on from what was accepted. A failed
    // assertion leaves just this function, not the test that called it.
    while (done < bytes.size()) {
      const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<size_t>(n);
    }
  }
  // Polls in 20 ms slices so that the deadline is looked at even when nothing comes. End of file,
  // an error or the deadline gives a short result, which the caller's comparison then reports.
  std::string read(size_t count, int ms) override {
    std::string got;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < count && Clock::now() < end) {
      pollfd p{in, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[65536];
      // Asks for no more than is still missing, so surplus bytes stay in the descriptor for a
      // later read.
      const ssize_t n = ::read(in, buf, std::min(sizeof buf, count - got.size()));
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void hangUp() override {
    // With one shared descriptor only the second close runs; closing the same number twice could
    // hit a descriptor opened in between.
    if (out >= 0 && out != in) ::close(out);
    if (in >= 0) ::close(in);
    in = out = -1;
  }
};

struct PtyPeer : FdPeer {
  bool keepsLastBytes() const override { return false; }  // a hang-up discards the slave's input
};

struct FakePeer : Peer {
  // Not owned. Harness destroys the line before the peer, so nothing may use this pointer during
  // the peer's destruction.
  test::FakeLine* line;
  explicit FakePeer(test::FakeLine* l) : line(l) {}
  void write(const std::string& bytes) override { line->inject(bytes); }
  // Ignores the time limit: it takes what the fake has captured so far and removes it, so the next
  // read starts after it.
  std::string read(size_t count, int) override {
    std::string s = line->sent.substr(0, count);
    line->sent.erase(0, s.size());
    return s;
  }
  void hangUp() override { line->hangUpWhenDrained = true; }
};

struct Harness {
  std::unique_ptr<Line> line;
  std::unique_ptr<Peer> peer;
  std::vector<int> closeAfter;  // descriptors the line uses but does not own
  Harness() = default;
  // The destructor below suppresses the implicit moves, which SetUp needs for its assignment. The
  // moved-from vector has to end up empty, or the temporary's destructor would close descriptors
  // the line still uses.
  Harness(Harness&&) = default;
  Harness& operator=(Harness&&) = default;
  // The line goes first because it may still use the borrowed descriptors while it is destroyed.
  // The peer is a member and follows after this body.
  ~Harness() {
    line.reset();
    for (int fd : closeAfter) ::close(fd);
  }
};

// The name becomes the suffix of the test's name, so it must hold only characters that gtest
// accepts there. Some tests also compare it with "Fake" to choose their path.
struct Kind {
  const char* name;
  std::function<Harness(HangupFlag)> make;
};

Harness makePty(HangupFlag flag) {
  int master = -1, slave = -1;
  char name[128];
  EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::close(slave);  // the line opens the slave by its path, as COMDEVICE does
  Harness h;
  // The provider is gone when this function returns, while the line lives on, so a line must not
  // lean on its provider. The same holds for the socket factories.
  PosixLineProvider provider(flag);
  h.line = provider.openDevice(name);
  // A function that returns a value can't use ASSERT, so this only records the failure; SetUp's
  // check on the line stops the test.
  EXPECT_NE(h.line, nullptr) << provider.error();
  auto peer = std::make_unique<PtyPeer>();
  peer->in = peer->out = master;
  h.peer = std::move(peer);
  return h;
}

Harness makeSocketPair(HangupFlag flag) {
  int sv[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  Harness h;
  PosixLineProvider provider(flag);
  h.line = provider.adoptSocket(sv[0], false);
  EXPECT_NE(h.line, nullptr) << provider.error();
  auto peer = std::make_unique<FdPeer>();
  peer->in = peer->out = sv[1];
  h.peer = std::move(peer);
  return h;
}

Harness makeTcp(HangupFlag flag) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port stays zero, so the kernel picks a free one at bind. getsockname then writes it back
  // into addr for the connect below.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  ::listen(listener, 1);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  // Connecting before accept works in a single thread because the kernel completes the connection
  // in the listener's queue.
  EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const int server = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  Harness h;
  PosixLineProvider provider(flag);
  h.line = provider.adoptSocket(server, false);
  EXPECT_NE(h.line, nullptr) << provider.error();
  auto peer = std::make_unique<FdPeer>();
  peer->in = peer->out = client;
  h.peer = std::move(peer);
  return h;
}

Harness makeStdio(HangupFlag flag) {
  int toLine[2], fromLine[2];
  EXPECT_EQ(::pipe(toLine), 0);
  EXPECT_EQ(::pipe(fromLine), 0);
  std::string error;
  Harness h;
  // The line reads from the first pipe and writes to the second; the peer gets the opposite ends.
  // When the peer closes them, the line meets end of file on input and a failing write on output.
  h.line = StdioLine::open(flag, error, toLine[0], fromLine[1]);
  EXPECT_NE(h.line, nullptr) << error;
  auto peer = std::make_unique<FdPeer>();
  peer->in = fromLine[0];
  peer->out = toLine[1];
  h.peer = std::move(peer);
  h.closeAfter = {toLine[0], fromLine[1]};
  return h;
}

Harness makeFake(HangupFlag) {
  Harness h;
  auto line = std::make_unique<test::FakeLine>();
  // The raw pointer is taken before the move and stays valid, because moving a unique_ptr leaves
  // the object where it is.
  h.peer = std::make_unique<FakePeer>(line.get());
  h.line = std::move(line);
  return h;
}

const Kind kKinds[] = {
    {"Pty", makePty}, {"SocketPair", makeSocketPair}, {"Tcp", makeTcp}, {"Stdio", makeStdio}, {"Fake", makeFake},
};

class LineConformance : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);  // as the program's signal set-up does
    h = GetParam().make([this] { return hangup.load(); });
    ASSERT_NE(h.line, nullptr);
  }
  // Receives count bytes, waiting for them a bounded time.
  std::string receive(size_t count, int ms = 2000) {
    std::string got;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < count && Clock::now() < end) {
      const int b = h.line->receive();
      if (b >= 0)
        got.push_back(static_cast<char>(b));
      else
        waitInput(20);
    }
    return got;
  }
  // Waits for input without consuming any. A line with no descriptor returns at once, so the loops
  // that call this spin until their own deadline.
  void waitInput(int ms) {
    const int fd = h.line->pollHandle();
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, ms);
  }
  bool carrierGoneWithin(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      // Reads before asking for the carrier, since input may still be queued ahead of the hang-up.
      // The bytes are thrown away, so a test must fetch those it cares about first.
      h.line->receive();
      if (!h.line->carrier()) return true;
      waitInput(20);
    }
    return false;
  }
  // Declared ahead of h and so destroyed after it: the line's callback reads this flag through the
  // fixture.
  std::atomic<bool> hangup{false};
  Harness h;
};

// Holds 00h to FEh, including NUL, so it has to be handled by length. The test below sends 255 + 2
// + 255 = 512 bytes.
std::string allBytesBut255() {
  std::string s;
  for (int i = 0; i < 255; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST_P(LineConformance, SentBytesArriveUnchangedAndInOrderAfterFlush) {
  const std::string bytes = allBytesBut255() + "\r\n" + allBytesBut255();
  h.line->send(bytes);
  h.line->flush();
  EXPECT_EQ(h.peer->read(bytes.size()), bytes);
}

TEST_P(LineConformance, ReceiveIsNonBlockingAndKeepsOrder) {
  EXPECT_FALSE(h.line->byteWaiting());
  EXPECT_EQ(h.line->receive(), -1);
  // The length is given because the literal contains a NUL. 80h guards against sign extension: a
  // byte returned as -128 would look like "nothing there" to the receive helper.
  h.peer->write(std::string("ab\r\0c\x80", 6));
  EXPECT_EQ(receive(6), std::string("ab\r\0c\x80", 6));
  EXPECT_EQ(h.line->receive(), -1);
}

TEST_P(LineConformance, PurgeInputDropsWhatArrivedButWasNotRead) {
  h.peer->write("xyz");
  // Arrival takes time on a real line. Purging too early would find nothing, and the old bytes
  // would turn up afterwards.
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (!h.line->byteWaiting() && Clock::now() < end) waitInput(20);
  h.line->purgeInput();
  EXPECT_EQ(h.line->receive(), -1);
  h.peer->write("k");
  EXPECT_EQ(receive(1), "k");
}

TEST_P(LineConformance, PurgeOutputDropsWhatWasNotSent) {
  if (std::string(GetParam().name) == "Fake") GTEST_SKIP() << "the fake sends at once";
  h.line->send(std::string("dropped"));
  h.line->purgeOutput();
  h.line->send(std::string("kept"));
  h.line->drain();
  // Had the first text leaked out, these four bytes would read "drop".
  EXPECT_EQ(h.peer->read(4, 500), "kept");
}

TEST_P(LineConformance, DrainDeliversEverythingPending) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big.push_back(static_cast<char>('a' + i % 26));
  std::string got;
  // A real line's peer reads while the line writes; the fake's captured bytes are read
  // once the sending is over (it is not meant to be shared between threads).
  const bool fake = std::string(GetParam().name) == "Fake";
  std::thread reader;
  // The thread fills got, and the main thread looks at it only after the join.
  if (!fake) reader = std::thread([&] { got = h.peer->read(big.size(), 5000); });
  // Null for a line that is not an FdLine; the write count is then not checked.
  auto* fd = dynamic_cast<FdLine*>(h.line.get());
  const size_t writesBefore = fd ? fd->writeCalls() : 0;
  for (char c : big) h.line->send(static_cast<uint8_t>(c));  // one byte per call, as drivers send
  h.line->drain();
  if (fake) {
    got = h.peer->read(big.size(), 5000);
  } else {
    reader.join();
  }
  EXPECT_EQ(got, big);
  if (fd) {
    // 20000 / 128 is 156.25, so 156 writes pass (19968) and 157 fail (20096). Writing each byte as
    // it is sent would need 20000.
    EXPECT_LE((fd->writeCalls() - writesBefore) * 128, big.size());  // at most one write per 128 bytes
  }
}

TEST_P(LineConformance, CarrierHoldsUntilThePeerHangsUp) {
  EXPECT_TRUE(h.line->carrier());
  h.peer->hangUp();
  EXPECT_TRUE(carrierGoneWithin(2000));
  // Nothing blocks once the caller is gone.
  const auto start = Clock::now();
  // The one-second limit covers all three calls together, with far more output than a screen and
  // nobody to take it.
  h.line->send(std::string(50000, 'x'));
  h.line->flush();
  h.line->drain();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

TEST_P(LineConformance, BytesSentJustBeforeHangingUpAreStillRead) {
  if (!h.peer->keepsLastBytes()) GTEST_SKIP() << "a hang-up discards unread input here";
  h.peer->write("q");
  h.peer->hangUp();
  // The byte has to come out before the loss of the carrier is acted on, though both may already
  // be known to the line.
  EXPECT_EQ(receive(1), "q");
  EXPECT_TRUE(carrierGoneWithin(2000));
}

TEST_P(LineConformance, HangupRequestEndsTheCarrier) {
  if (std::string(GetParam().name) == "Fake") GTEST_SKIP() << "the fake has no signal flag";
  EXPECT_TRUE(h.line->carrier());
  hangup = true;
  // The peer is still connected and no receive comes between, so carrier() itself has to consult
  // the flag.
  EXPECT_FALSE(h.line->carrier());
}

INSTANTIATE_TEST_SUITE_P(AllLines, LineConformance, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx
