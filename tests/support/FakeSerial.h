// A SerialPort that passes its bytes straight to a Line (usually a FakeLine), with
// counters of the driver calls, for console tests that do not need a real driver.
#pragma once
#include <vector>

#include "door/SerialPort.h"
#include "platform/Line.h"

namespace vx::test {

class FakeSerial : public SerialPort {
 public:
  explicit FakeSerial(Line* line = nullptr) : line_(line) {}

  void attachLine(int /*port*/, Line* line) override { line_ = line; }
  void open(int port) override {
    opens.push_back(port);
    ready_ = line_ != nullptr;
  }
  bool portReady() const override { return ready_; }
  void setSpeed(long bps) override {
    speeds.push_back(bps);
    if (line_) line_->setSpeed(bps);
  }
  void send(uint8_t byte) override {
    if (line_) line_->send(byte);
  }
  uint8_t receive() override {
    if (!line_) return 0;
    const int b = line_->receive();
    return b < 0 ? 0 : static_cast<uint8_t>(b);
  }
  bool charWaiting() override { return line_ && line_->byteWaiting(); }
  bool carrier() override { return line_ && line_->carrier(); }
  void drain() override {
    if (line_) line_->drain();
  }
  void purgeOutput() override {
    if (line_) line_->purgeOutput();
  }
  void purgeInput() override {
    if (line_) line_->purgeInput();
  }
  void close() override {
    closes++;
    ready_ = false;
  }
  void setDtr(bool on) override {
    if (line_) line_->setDtr(on);
  }
  void flush() override {
    flushes++;
    if (line_) line_->flush();
  }

  std::vector<int> opens;
  std::vector<long> speeds;
  int closes = 0, flushes = 0;

 private:
  Line* line_;
  bool ready_ = false;
};

}  // namespace vx::test
