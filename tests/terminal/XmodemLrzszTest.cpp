// Xmodem against an independent implementation: lrzsz's sx and rx run on pseudo-
// terminals, our side talks through their masters. Skipped where lrzsz is missing.
//
// The program's input and output are two pseudo-terminals: rx flushes its terminal's
// queues as it exits (just after its last ACK), and on a single pseudo-terminal that
// flush also throws away the ACK before our side has read it. A real serial line would
// have sent it; two terminals keep the test free of that race.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/TextScreen.h"
#include "platform/posix/PollWaiter.h"
#include "platform/posix/PosixClock.h"
#include "terminal/Xmodem.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

std::string findProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

std::string bytes(size_t size, unsigned seed) {
  std::string data;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    data += static_cast<char>((seed >> 16) & 0xFF);
  }
  return data;
}

// Our end: writes into the peer's input terminal, reads from its output terminal.
class SplitLine : public Line {
 public:
  SplitLine(int readFd, int writeFd) : in_(readFd), out_(writeFd) {}
  int receive() override {
    fill();
    if (queue_.empty()) return -1;
    const int b = queue_.front();
    queue_.pop_front();
    return b;
  }
  bool byteWaiting() override {
    fill();
    return !queue_.empty();
  }
  void send(const uint8_t* bytes, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::write(out_, bytes + done, count - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd p{out_, POLLOUT, 0};
        poll(&p, 1, 100);
      } else {
        return;
      }
    }
  }
  using Line::send;
  void flush() override {}
  bool carrier() override { return true; }
  void drain() override {}
  void purgeInput() override {
    fill();
    queue_.clear();
  }
  void purgeOutput() override {}
  int pollHandle() const override { return in_; }

 private:
  void fill() {
    uint8_t buffer[4096];
    for (ssize_t n; (n = ::read(in_, buffer, sizeof buffer)) > 0;) queue_.insert(queue_.end(), buffer, buffer + n);
  }
  int in_, out_;
  std::deque<uint8_t> queue_;
};

// One lrzsz program, reading the first terminal and writing the second.
class Peer {
 public:
  Peer(test::PtyPair& input, test::PtyPair& output, const std::vector<std::string>& argv, const std::string& cwd) {
    std::vector<std::string> args(argv);
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    const int in = ::open(input.slavePath().c_str(), O_RDWR | O_NOCTTY);
    const int out = ::open(output.slavePath().c_str(), O_RDWR | O_NOCTTY);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      dup2(in, 0);
      dup2(out, 1);
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      execv(raw[0], raw.data());
      _exit(127);
    }
    ::close(in);
    ::close(out);
  }
  ~Peer() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Its exit code; -1 when it had not ended within the time (it is then killed).
  int wait(int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

class XmodemLrzszTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sx = findProgram("sx");
    rx = findProgram("rx");
    if (sx.empty() || rx.empty()) GTEST_SKIP() << "lrzsz (sx, rx) is not installed";
    line = std::make_unique<SplitLine>(fromPeer.master(), toPeer.master());
    line->setSpeed(115200);
    channel = std::make_unique<LineChannel>(*line);
    waiter.add(line->pollHandle());
    xmodem = std::make_unique<Xmodem>(XmodemServices{*channel, clock, waiter, nullptr, &screen});
  }

  std::string sx, rx;
  test::TempDir mine, theirs;
  test::PtyPair toPeer, fromPeer;
  std::unique_ptr<Line> line;
  std::unique_ptr<LineChannel> channel;
  PosixClock clock;
  PollWaiter waiter;
  TextScreen screen;
  std::unique_ptr<Xmodem> xmodem;
};

std::string padTo(const std::string& data, size_t multiple) {
  std::string out = data;
  while (out.size() % multiple) out += '\x1A';
  return out;
}

// --- receiving from sx ---

struct ReceiveCase {
  const char* name;
  size_t size;
  bool oneK;
  bool tryCrc;
};

TEST_F(XmodemLrzszTest, ReceivesFromSx) {
  for (const ReceiveCase& c : {ReceiveCase{"crc, 300 bytes", 300, false, true}, ReceiveCase{"sum, 300 bytes", 300, false, false},
                               ReceiveCase{"1K, 2148 bytes", 2148, true, true}, ReceiveCase{"empty file", 0, false, true}}) {
    SCOPED_TRACE(c.name);
    const std::string data = bytes(c.size, static_cast<unsigned>(c.size));
    theirs.write("OUT.BIN", data);
    std::vector<std::string> argv{sx, "-X", "-q"};
    if (c.oneK) argv.push_back("-k");
    argv.push_back("OUT.BIN");
    Peer peer(toPeer, fromPeer, argv, theirs.path());
    EXPECT_EQ(xmodem->receive(mine.file("IN.BIN"), c.tryCrc), xmodem::kDone);
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_EQ(xmodem->stats().crc, c.tryCrc);
    // Whole blocks: the 300 bytes come as three blocks, the last with 84 characters 26.
    const std::string got = mine.read("IN.BIN");
    EXPECT_EQ(got, padTo(data, 128));
    if (c.size == 300) {
      EXPECT_EQ(got.substr(300), std::string(84, '\x1A'));
    }
    EXPECT_TRUE(mine.exists("IN.BIN"));
    line->purgeInput();
  }
}

// --- sending to rx ---

struct SendCase {
  const char* name;
  size_t size;
  bool crc;
  int errorsEvery;  // rx --errors: a damaged byte every so many
};

TEST_F(XmodemLrzszTest, SendsToRx) {
  for (const SendCase& c : {SendCase{"crc, 300 bytes", 300, true, 0}, SendCase{"sum, 300 bytes", 300, false, 0},
                            SendCase{"empty file", 0, true, 0}, SendCase{"crc with errors", 3000, true, 1000},
                            SendCase{"sum with errors", 3000, false, 1000}}) {
    SCOPED_TRACE(c.name);
    const std::string data = bytes(c.size, static_cast<unsigned>(c.size) + 7);
    mine.write("OUT.BIN", data);
    // rx waits one second, not ten, before it asks again: it may miss a first block that
    // arrives while it sets its terminal up, and a damaged block makes it wait for quiet.
    std::vector<std::string> argv{rx, "-X", "-q", "-y", "-t", "10"};
    if (c.crc) argv.push_back("-c");
    if (c.errorsEvery) {
      argv.push_back("--errors");
      argv.push_back(std::to_string(c.errorsEvery));
    }
    argv.push_back("IN.BIN");
    Peer peer(toPeer, fromPeer, argv, theirs.path());
    EXPECT_EQ(xmodem->send(mine.file("OUT.BIN"), true, false), xmodem::kDone);
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_EQ(xmodem->stats().crc, c.crc);
    if (c.errorsEvery) {
      EXPECT_GT(xmodem->stats().totalErrors, 0);
    }
    const std::string got = theirs.read("IN.BIN");
    // rx may cut the filling of the last block; what it keeps is filling.
    ASSERT_GE(got.size(), data.size());
    EXPECT_EQ(got.substr(0, data.size()), data);
    EXPECT_EQ(got.substr(data.size()), std::string(got.size() - data.size(), '\x1A'));
    std::remove(theirs.file("IN.BIN").c_str());
    line->purgeInput();
  }
}

}  // namespace
}  // namespace vx
