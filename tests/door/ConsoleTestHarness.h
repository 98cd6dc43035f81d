// A door console over fakes: a scripted caller line behind a pass-through serial port,
// local keys, a fake clock and waiter, an in-memory file set, and the text screen.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "door/DoorConsole.h"
#include "platform/ExitStack.h"
#include "platform/Shell.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/FakeSerial.h"
#include "tests/support/Fakes.h"

namespace vx::test {

// A caller line whose bytes can be held back until the program has sent a given text
// (the caller answers a prompt only once it has seen it).
class PromptedLine : public FakeLine {
 public:
  // bytes become readable once everything sent so far contains trigger (searched from
  // where the previous trigger was found).
  void after(const std::string& trigger, const std::string& bytes) { steps_.push_back({trigger, bytes}); }

  int receive() override {
    release();
    return FakeLine::receive();
  }
  bool byteWaiting() override {
    release();
    return FakeLine::byteWaiting();
  }
  void send(const uint8_t* bytes, size_t count) override {
    FakeLine::send(bytes, count);
    if (carrierOn) everything_.append(reinterpret_cast<const char*>(bytes), count);
  }
  using FakeLine::send;
  // Everything sent since the start (takeSent() does not clear it).
  const std::string& all() const { return everything_; }

 private:
  void release() {
    while (!steps_.empty()) {
      const size_t at = everything_.find(steps_.front().first, searchFrom_);
      if (at == std::string::npos) return;
      searchFrom_ = at + steps_.front().first.size();
      inject(steps_.front().second);
      steps_.pop_front();
    }
  }
  std::deque<std::pair<std::string, std::string>> steps_;
  std::string everything_;
  size_t searchFrom_ = 0;
};

// Local keys, each of which may wait for a condition and may run an action when read
// (to look at the screen while a sysop screen is up).
class GatedKeys : public KeySource {
 public:
  void push(const std::string& keys) {
    for (unsigned char c : keys) entries_.push_back({c, nullptr, nullptr});
  }
  void pushExtended(int scan) {
    entries_.push_back({0, nullptr, nullptr});
    entries_.push_back({scan, nullptr, nullptr});
  }
  void pushWhen(std::function<bool()> gate, int key, std::function<void()> onRead = nullptr) {
    entries_.push_back({key, std::move(gate), std::move(onRead)});
  }
  void pushOnRead(int key, std::function<void()> onRead) { entries_.push_back({key, nullptr, std::move(onRead)}); }

  bool keyWaiting() override { return !entries_.empty() && (!entries_.front().gate || entries_.front().gate()); }
  int readKey() override {
    if (!keyWaiting()) return -1;
    Entry e = std::move(entries_.front());
    entries_.pop_front();
    if (e.onRead) e.onRead();
    return e.key;
  }
  size_t pending() const { return entries_.size(); }

 private:
  struct Entry {
    int key;
    std::function<bool()> gate;
    std::function<void()> onRead;
  };
  std::deque<Entry> entries_;
};

class CountingShell : public Shell {
 public:
  bool run() override {
    runs++;
    return true;
  }
  int runs = 0;
};

// A link double: records what the console asks of it.
class TestLink : public LinkHooks {
 public:
  bool isActive = false, isRecording = false, capture = false, answerLineCodes = false;
  std::string captured;
  std::vector<std::pair<int, std::string>> recordedLines;
  std::vector<std::pair<int, bool>> lineCodes;
  std::deque<int> pushBack;
  int screensEnded = 0, resets = 0;

  bool active() const override { return isActive; }
  bool recording() const override { return isRecording; }
  bool captureOutput(uint8_t byte) override {
    if (!capture) return false;
    captured += static_cast<char>(byte);
    return true;
  }
  void recordLine(int n, std::string_view text) override { recordedLines.push_back({n, std::string(text)}); }
  bool sendLineCode(int n, bool lineEnd) override {
    if (!answerLineCodes) return false;
    lineCodes.push_back({n, lineEnd});
    return true;
  }
  void endScreen() override { screensEnded++; }
  bool keyWaiting() override { return !pushBack.empty(); }
  int takeKey() override {
    if (pushBack.empty()) return -1;
    int k = pushBack.front();
    pushBack.pop_front();
    return k;
  }
  void reset() override { resets++; }
};

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    state.userFirstName = "JOHN";
    state.userLastName = "SMITH";
    state.graphicsMode = 3;
    state.ansiEnabled = true;
    state.minutesAllowed = 60;
    state.nodeNumber = 1;
    state.baudRate = 2400;
    state.startTime = clock.now();
    screen.setWindow(1, 1, 80, 24);
    door = std::make_unique<DoorConsole>(
        state, DoorServices{screen, keys, clock, waiter, tones, shell, files, exits});
    door->setSerial(&serial);
    serial.open(1);
  }

  // What the caller received since the last call.
  std::string sent() { return line.takeSent(); }
  // Row r of the local screen without trailing blanks.
  std::string row(int r) const {
    std::string t = screen.rowText(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  void goLocal() { state.localMode = true; }

  FakeClock clock;
  FakeWaiter waiter{clock, 30 * 60 * 1000};
  GatedKeys keys;
  RecordingToneSink tones;
  CountingShell shell;
  FakeFiles files;
  ExitStack exits;
  TextScreen screen{25};
  PromptedLine line;
  FakeSerial serial{&line};
  DoorState state;
  std::unique_ptr<DoorConsole> door;
};

// Runs f and returns the exit code it ended the program with; fails when it returned.
template <typename F>
int exitCodeOf(F&& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

}  // namespace vx::test
