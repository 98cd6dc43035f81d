// The door and terminal ends over real lines: a pseudo-terminal pair, and a telnet
// socket whose line doubles the byte FFh. Each end runs in its own thread with the real
// clock, as the two programs would on their two machines; the help file and line table
// really travel by Xmodem.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/posix/PollWaiter.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixFileLocator.h"
#include "platform/posix/SocketLine.h"
#include "platform/posix/TtyLine.h"
#include "terminal/DoorLink.h"
#include "terminal/LinkProtocol.h"
#include "terminal/TerminalLink.h"
#include "tests/support/Fakes.h"
#include "tests/support/Pty.h"
#include "tests/terminal/LinkTestSupport.h"

namespace vx {
namespace {

using std::string_literals::operator""s;

// Keeps a copy of every byte the door sends.
class RecordingChannel : public ByteChannel {
 public:
  explicit RecordingChannel(Line& line) : inner_(line) {}
  int receive() override { return inner_.receive(); }
  bool byteWaiting() override { return inner_.byteWaiting(); }
  void send(const uint8_t* bytes, size_t count) override {
    sent.append(reinterpret_cast<const char*>(bytes), count);
    inner_.send(bytes, count);
  }
  using ByteChannel::send;
  void flush() override { inner_.flush(); }
  bool carrier() override { return inner_.carrier(); }
  void purgeInput() override { inner_.purgeInput(); }
  long speed() override { return 19200; }
  std::string take() { return std::exchange(sent, {}); }
  std::string sent;

 private:
  LineChannel inner_;
};

// The far side of a telnet session as a binary-mode client sees it: FFh doubled on the
// wire both ways.
class TelnetClientLine : public Line {
 public:
  explicit TelnetClientLine(int fd) : fd_(fd) { fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK); }
  ~TelnetClientLine() override { ::close(fd_); }
  int receive() override {
    fill();
    if (in_.empty()) return -1;
    const int b = in_.front();
    in_.pop_front();
    return b;
  }
  bool byteWaiting() override {
    fill();
    return !in_.empty();
  }
  void send(const uint8_t* bytes, size_t count) override {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
      out += static_cast<char>(bytes[i]);
      if (bytes[i] == 0xFF) out += '\xFF';
    }
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    }
  }
  using Line::send;
  void flush() override {}
  bool carrier() override { return !closed_; }
  void drain() override {}
  void purgeInput() override {
    fill();
    in_.clear();
  }
  void purgeOutput() override {}
  int pollHandle() const override { return fd_; }

 private:
  void fill() {
    uint8_t buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n == 0) closed_ = true;
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) {
        if (pendingIac_) {
          pendingIac_ = false;
          if (buffer[i] == 0xFF) {
            in_.push_back(0xFF);
            continue;
          }
        }
        if (buffer[i] == 0xFF) {
          pendingIac_ = true;
          continue;
        }
        in_.push_back(buffer[i]);
      }
    }
  }
  int fd_;
  std::deque<uint8_t> in_;
  bool pendingIac_ = false;
  bool closed_ = false;
};

// The terminal program's main loop in a thread of its own.
class TerminalThread {
 public:
  TerminalThread(Line& line, const std::string& directory) : line_(line), channel_(line) {
    waiter_.add(line.pollHandle());
    term_ = std::make_unique<TerminalLink>(
        TerminalLinkServices{channel_, clock_, waiter_, screen_, keys, display, directory});
    term_->setOptions(1);
  }
  ~TerminalThread() { stop(); }

  void start() {
    thread_ = std::thread([this] {
      while (!stop_) {
        const int b = line_.receive();
        if (b < 0) {
          line_.flush();
          waiter_.idle(20);
          continue;
        }
        if (b == link::kSoh && typeFirst_.exchange(false)) {
          // The caller types while the door waits for this packet's answer.
          line_.send(std::string("m5\r"));
          line_.flush();
        }
        term_->handleByte(static_cast<uint8_t>(b));
      }
    });
  }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void typeBeforeNextPacket() { typeFirst_ = true; }
  TerminalLink& link() { return *term_; }

  test::FakeKeys keys;  // filled before start
  test::RecordingDisplay display;

 private:
  Line& line_;
  LineChannel channel_;
  PosixClock clock_;
  PollWaiter waiter_;
  TextScreen screen_;
  std::unique_ptr<TerminalLink> term_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> typeFirst_{false};
};

class LinkOverLinesTest : public ::testing::Test {
 protected:
  // The door over its line, the terminal over the other end.
  void connect(std::unique_ptr<Line> doorLine, std::unique_ptr<Line> terminalLine) {
    doorLine_ = std::move(doorLine);
    terminalLine_ = std::move(terminalLine);
    state.statusTitle = "Vextrion";
    state.baudRate = 19200;
    channel = std::make_unique<RecordingChannel>(*doorLine_);
    waiter.add(doorLine_->pollHandle());
    link = std::make_unique<DoorLink>(DoorLinkServices{state, *channel, clock, waiter, screen, keys, files, doorDir.path()});
    terminal = std::make_unique<TerminalThread>(*terminalLine_, termDir.path());
  }
  void connectPty() {
    std::string error;
    auto doorLine = TtyLine::adopt(::dup(pty.master()), {}, error);
    ASSERT_TRUE(doorLine) << error;
    auto termLine = TtyLine::open(pty.slavePath(), {}, error);
    ASSERT_TRUE(termLine) << error;
    connect(std::move(doorLine), std::move(termLine));
  }
  void TearDown() override {
    if (terminal) terminal->stop();
  }
  // Waits until the terminal has handled everything sent so far: it answers V only after
  // the packets before it.
  void sync() {
    channel->send(std::string_view("\x01V"));
    channel->flush();
    std::string other;
    for (const int64_t end = clock.monotonicMs() + 5000; clock.monotonicMs() < end;) {
      const int b = channel->receive();
      if (b == link::kTerminalVersion) return;
      if (b >= 0) other += static_cast<char>(b);
      waiter.idle(10);
    }
    ADD_FAILURE() << "the terminal did not answer; it sent " << test::visible(other);
  }
  // The door's screen block: what the console would record between the markers.
  void screenBlock(int n, const std::string& bytes) {
    link->beginScreen(n);
    for (char c : bytes) ASSERT_TRUE(link->captureOutput(static_cast<uint8_t>(c)));
    link->endScreen();
  }

  test::TempDir doorDir, termDir;
  test::PtyPair pty;
  DoorState state;
  PosixClock clock;
  PollWaiter waiter;
  TextScreen screen;
  NoKeys keys;
  PosixFileLocator files{doorDir.path()};
  std::unique_ptr<Line> doorLine_, terminalLine_;
  std::unique_ptr<RecordingChannel> channel;
  std::unique_ptr<DoorLink> link;
  std::unique_ptr<TerminalThread> terminal;
};

std::string screenText() {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "Sector " + std::to_string(100 + i) + " \xFF\xFE warps\r\n";
  return s;
}

TEST_F(LinkOverLinesTest, WholeSessionOverAPseudoTerminal) {
  std::string help;
  for (int i = 0; i < 1000; ++i) help += static_cast<char>(i * 7);  // every byte value, FFh too
  doorDir.write("Vextrion.HLP", help);
  doorDir.write("Vextrion.DEF", "Vextrion line table\r\nWelcome aboard.\r\n");
  connectPty();
  terminal->start();

  link->linkOn();
  EXPECT_TRUE(link->active());
  EXPECT_EQ(link->terminalVersion(), 22);
  EXPECT_EQ(link->terminalOptions(), 1);
  EXPECT_TRUE(link->lineTableSent());

  const std::string text = screenText();
  screenBlock(5, text);
  channel->take();
  screenBlock(5, text);
  EXPECT_EQ(channel->take().size(), 9u + 5);  // T and D only

  EXPECT_TRUE(link->sendLineCode(1, true));
  EXPECT_TRUE(link->sendLineCode(2, false));  // the table has no line 2
  link->sendUniverseSize(2000);
  link->linkOff();
  // A last screen after OFF, as plain text, marks the end of what the terminal gets.
  link->beginScreen(6);
  for (char c : std::string("bye")) link->captureOutput(static_cast<uint8_t>(c));
  link->endScreen();
  sync();
  terminal->stop();  // what the terminal thread holds is read only after it ended

  EXPECT_EQ(termDir.read("Vextrion.HLP"), help + std::string(24, '\x1A'));
  EXPECT_EQ(termDir.read("Vextrion.DEF"), "Vextrion line table\r\nWelcome aboard.\r\n" + std::string(90, '\x1A'));
  EXPECT_EQ(terminal->display.shown, text + text + "Welcome aboard.\r\nbye");
  EXPECT_EQ(terminal->display.sectors, 2000);
  EXPECT_FALSE(terminal->link().linkMode());
  EXPECT_EQ(termDir.read("Vextrion.5"), text);
}

TEST_F(LinkOverLinesTest, KeysTypedWhileTheDoorWaitsOverAPseudoTerminal) {
  connectPty();
  terminal->start();
  link->linkOn();
  terminal->typeBeforeNextPacket();
  screenBlock(5, screenText());
  EXPECT_EQ(link->takeKey(), 'm');
  EXPECT_EQ(link->takeKey(), '5');
  EXPECT_EQ(link->takeKey(), '\r');
  EXPECT_EQ(link->takeKey(), -1);
}

TEST_F(LinkOverLinesTest, RemoteMenusOverAPseudoTerminal) {
  connectPty();
  terminal->keys.push("\r");  // starbase report off
  terminal->keys.pushExtended(72);
  terminal->keys.push("\r");  // up from item 1 to DONE
  terminal->keys.push("\r1500\r");
  terminal->keys.pushExtended(72);
  terminal->keys.push("\r");
  terminal->start();
  link->linkOn();
  EXPECT_TRUE(link->remoteMenu(preferencesMenu(true, true, false, false).bytes()));
  EXPECT_EQ(link->menuOptions(), 0x02);
  const uint16_t excluded[5] = {1, 2, 3, 4, 5};
  EXPECT_TRUE(link->remoteMenu(sectorExcludesMenu(excluded).bytes()));
  EXPECT_EQ(link->menuValue(1), 1500);
  EXPECT_EQ(link->menuValue(2), 2);
}

TEST_F(LinkOverLinesTest, PacketsAndTransfersPassATelnetLineIntact) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  std::string error;
  auto doorLine = SocketLine::adopt(fds[0], true, {}, error);
  ASSERT_TRUE(doorLine) << error;
  std::string help(300, '\xFF');
  doorDir.write("Vextrion.HLP", help);
  connect(std::move(doorLine), std::make_unique<TelnetClientLine>(fds[1]));
  terminal->start();

  link->linkOn();
  EXPECT_EQ(link->terminalVersion(), 22);
  const std::string text = screenText();
  screenBlock(7, text);
  channel->take();
  screenBlock(7, text);
  EXPECT_EQ(channel->take().size(), 9u + 5);
  link->linkOff();
  sync();
  terminal->stop();

  EXPECT_EQ(termDir.read("Vextrion.HLP"), help + std::string(84, '\x1A'));
  EXPECT_EQ(termDir.read("Vextrion.7"), text);
  EXPECT_EQ(terminal->display.shown, text + text);
}

}  // namespace
}  // namespace vx
