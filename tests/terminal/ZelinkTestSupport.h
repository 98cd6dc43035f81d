// Pieces shared by the terminal program's tests: a file locator over the in-memory
// file system, a scripted modem, and the terminal on fakes.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileLocator.h"
#include "platform/Line.h"
#include "platform/TextScreen.h"
#include "terminal/ZelinkTerminal.h"
#include "tests/support/FakeSerial.h"
#include "tests/support/Fakes.h"
#include "tests/support/MemFileSystem.h"
#include "tests/support/Pty.h"

namespace vx::test {

// Finds the in-memory file system's files whatever their case.
class MemLocator : public FileLocator {
 public:
  explicit MemLocator(MemFileSystem& files) : files_(files) {}
  std::optional<std::string> find(const std::string& name) override {
    for (const std::string& f : files_.list())
      if (upper(f) == upper(name)) return f;
    return std::nullopt;
  }
  std::optional<std::string> readAll(const std::string& path) override {
    const auto bytes = files_.get(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }
  bool append(const std::string&, const std::string&) override { return false; }

 private:
  static std::string upper(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
  }
  MemFileSystem& files_;
};

// Keys from a script, with actions between them: then(f) runs f when the program
// comes to that point of the script (e.g. to look at a box that waits for the keys
// that follow).
class ScriptKeys : public KeySource {
 public:
  void push(const std::string& keys) {
    for (unsigned char c : keys) queue_.push_back({c, {}});
  }
  void pushExtended(int scan) {
    queue_.push_back({0, {}});
    queue_.push_back({scan, {}});
  }
  void then(std::function<void()> action) { queue_.push_back({-1, std::move(action)}); }
  bool keyWaiting() override {
    runActions();
    return !queue_.empty();
  }
  int readKey() override {
    runActions();
    if (queue_.empty()) return -1;
    const int k = queue_.front().key;
    queue_.pop_front();
    return k;
  }
  size_t pending() const { return queue_.size(); }
  bool attached() const override { return !detached; }
  bool detached = false;  // the keyboard's terminal has gone

 private:
  struct Entry {
    int key;
    std::function<void()> action;
  };
  void runActions() {
    while (!queue_.empty() && queue_.front().key < 0) {
      auto action = std::move(queue_.front().action);
      queue_.pop_front();
      if (action) action();
    }
  }
  std::deque<Entry> queue_;
};

// A modem that answers each dial command from a script ("" = no answer at all) and
// otherwise passes bytes: what the terminal sends is kept in sent.
class ScriptedModem : public Line {
 public:
  void inject(const std::string& bytes) {
    for (unsigned char c : bytes) inbound_.push_back(c);
  }
  int receive() override {
    if (inbound_.empty()) return -1;
    const int b = inbound_.front();
    inbound_.pop_front();
    return b;
  }
  bool byteWaiting() override { return !inbound_.empty(); }
  void send(const uint8_t* bytes, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      const char c = static_cast<char>(bytes[i]);
      sent += c;
      if (online) continue;
      if (c != '\r') {
        command_ += c;
        continue;
      }
      if (const size_t at = command_.find("ATDT"); at != std::string::npos) {  // as a modem, "AT" anywhere
        dials.push_back(command_.substr(at + 4));
        if (onDial) onDial();
        const std::string answer = answers.empty() ? std::string() : answers.front();
        if (!answers.empty()) answers.pop_front();
        if (!answer.empty()) inject("\r\n" + answer + "\r\n");
        if (answer.rfind("CONNECT", 0) == 0) online = true;
      }
      command_.clear();
    }
  }
  using Line::send;
  void flush() override {}
  bool carrier() override { return online; }
  void drain() override {}
  void purgeInput() override { inbound_.clear(); }
  void purgeOutput() override {}
  void setDtr(bool on) override {
    dtr.push_back(on);
    if (!on) online = false;
  }
  std::string takeSent() { return std::exchange(sent, {}); }

  std::deque<std::string> answers;
  std::vector<std::string> dials;
  std::function<void()> onDial;  // called at each dial command, before the answer
  std::vector<bool> dtr;
  std::string sent;
  bool online = false;

 private:
  std::deque<uint8_t> inbound_;
  std::string command_;
};

// The terminal program on fakes: a 25-row screen, scripted keys, a fake clock, an
// in-memory ZELINK.FON and ZELINK.CTL, and the scripted modem behind a plain driver.
class ZelinkRig {
 public:
  ZelinkRig() = default;
  void start(const std::vector<std::string>& args = {}) {
    term = std::make_unique<ZelinkTerminal>(
        ZelinkServices{screen, keys, clock, waiter, tones, files, locator, serial, dir.path()}, args);
    term->start();
  }
  // Runs the main loop until the keys and the line's bytes are used up.
  void settle(int extra = 3) {
    for (int guard = 0; guard < 10000 && (keys.keyWaiting() || modem.byteWaiting()); ++guard)
      if (!term->step()) return;
    for (int i = 0; i < extra && term->step(); ++i) {
    }
  }
  // Keys for a box that waits for them: then() looks at it while it is open.
  void type(const std::string& k) { keys.push(k); }
  void press(const std::string& k) {
    keys.push(k);
    settle();
  }
  void pressExtended(int scan) {
    keys.pushExtended(scan);
    settle();
  }
  void alt(int scan) { pressExtended(scan); }
  std::string row(int r) const { return screen.rowText(r); }
  uint8_t attrAt(int r, int c) const { return screen.cell(r, c).attr; }

  FakeClock clock;
  FakeWaiter waiter{clock};
  TextScreen screen;
  ScriptKeys keys;
  RecordingToneSink tones;
  MemFileSystem files;
  MemLocator locator{files};
  ScriptedModem modem;
  FakeSerial serial{&modem};
  TempDir dir;
  std::unique_ptr<ZelinkTerminal> term;
};

// A text in code page 437 bytes: "|" stands for the vertical bar (179).
inline std::string bars(std::string text) {
  for (char& c : text)
    if (c == '|') c = static_cast<char>(179);
  return text;
}

}  // namespace vx::test
