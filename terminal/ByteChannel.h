// The byte pipe the link and Xmodem talk over: the door's serial port or the
// terminal's line, seen the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "door/SerialPort.h"
#include "platform/Line.h"

namespace vx {

class ByteChannel {
 public:
  virtual ~ByteChannel() = default;
  virtual int receive() = 0;  // next byte 0..255, -1 when none has arrived (never blocks)
  virtual bool byteWaiting() = 0;
  virtual void send(const uint8_t* bytes, size_t count) = 0;
  void send(uint8_t byte) { send(&byte, 1); }
  void send(std::string_view bytes) { send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }
  virtual void flush() = 0;  // before any wait for an answer
  virtual bool carrier() = 0;
  virtual void purgeInput() = 0;
  virtual long speed() = 0;  // bits per second, for the waits
};

// Over a Line (the terminal's modem line, or a test's).
class LineChannel final : public ByteChannel {
 public:
  explicit LineChannel(Line& line) : line_(line) {}
  int receive() override { return line_.receive(); }
  bool byteWaiting() override { return line_.byteWaiting(); }
  void send(const uint8_t* bytes, size_t count) override { line_.send(bytes, count); }
  using ByteChannel::send;
  void flush() override { line_.flush(); }
  bool carrier() override { return line_.carrier(); }
  void purgeInput() override { line_.purgeInput(); }
  long speed() override { return line_.speed(); }

 private:
  Line& line_;
};

// Over the door's serial port. The port is looked up at each use, because the start-up
// attaches it after the link is built; without a port nothing is connected.
class SerialChannel final : public ByteChannel {
 public:
  SerialChannel(std::function<SerialPort*()> port, std::function<long()> speed)
      : port_(std::move(port)), speed_(std::move(speed)) {}
  int receive() override {
    SerialPort* p = port_();
    if (!p || !p->charWaiting()) return -1;
    return p->receive();
  }
  bool byteWaiting() override {
    SerialPort* p = port_();
    return p && p->charWaiting();
  }
  void send(const uint8_t* bytes, size_t count) override {
    if (SerialPort* p = port_())
      for (size_t i = 0; i < count; ++i) p->send(bytes[i]);
  }
  using ByteChannel::send;
  void flush() override {
    if (SerialPort* p = port_()) p->flush();
  }
  bool carrier() override {
    SerialPort* p = port_();
    return p && p->carrier();
  }
  void purgeInput() override {
    if (SerialPort* p = port_()) p->purgeInput();
  }
  long speed() override { return speed_(); }

 private:
  std::function<SerialPort*()> port_;
  std::function<long()> speed_;
};

}  // namespace vx
