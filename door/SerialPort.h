// The byte-level operations the door needs on the caller's serial port. Two drivers
// implement them: the resident-driver service ("FOSSIL") and the built-in UART driver
// ("INTERNAL"); both carry their bytes over a Line.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Line.h"

namespace vx {

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // The wire of COMn (1..4). Must be attached before open(n); the port never owns it.
  virtual void attachLine(int port, Line* line) = 0;

  virtual void open(int port) = 0;        // sets portReady()
  virtual bool portReady() const = 0;
  virtual void setSpeed(long bitsPerSecond) = 0;
  virtual void send(uint8_t byte) = 0;    // waits while the driver cannot take it (only with carrier)
  void sendText(std::string_view text) {
    for (char c : text) send(static_cast<uint8_t>(c));
  }
  virtual uint8_t receive() = 0;          // next byte, 0 when none
  virtual bool charWaiting() = 0;
  virtual bool carrier() = 0;
  virtual void drain() = 0;
  virtual void purgeOutput() = 0;
  virtual void purgeInput() = 0;
  virtual void close() = 0;
  virtual void setDtr(bool on) = 0;
  // Makes pending output leave the program before an idle wait.
  virtual void flush() = 0;
};

// The driver the start-up selects: FOSSIL when fossil, else the built-in one.
std::unique_ptr<SerialPort> makeSerialPort(bool fossil, Clock& clock);

}  // namespace vx
