// The caller's line: a tty or serial device, a connected socket, or standard I/O.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vx {

class Line {
 public:
  virtual ~Line() = default;

  // Non-blocking receive: the next byte 0..255, or -1 when nothing has arrived.
  // Telnet commands (on a telnet socket) never reach this.
  virtual int receive() = 0;
  // True when receive() would return a byte. Never blocks.
  virtual bool byteWaiting() = 0;

  // Buffered send. The bytes are kept in order in the line's buffer and written when
  // it fills, on flush(), on drain() and before the program waits for input. Writing
  // waits only while the carrier is present; without carrier the bytes are dropped.
  virtual void send(const uint8_t* bytes, size_t count) = 0;
  void send(uint8_t byte) { send(&byte, 1); }
  void send(const std::string& text) {
    send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // Writes out what is buffered (waiting only while the carrier is present).
  virtual void flush() = 0;

  // True while a caller is connected.
  virtual bool carrier() = 0;
  // Flushes and waits until the device has sent everything, bounded by twice the time
  // the pending bytes need at the line speed (at least 2 s); skipped without carrier.
  virtual void drain() = 0;
  virtual void purgeInput() = 0;   // discard received bytes not yet read
  virtual void purgeOutput() = 0;  // discard bytes not yet sent

  // Line speed in bits per second. Devices that have no speed only record it.
  virtual void setSpeed(long bitsPerSecond) { speed_ = bitsPerSecond; }
  long speed() const { return speed_; }
  // Data terminal ready. Does nothing where the device has no such signal.
  virtual void setDtr(bool /*on*/) {}

  // Descriptor to poll for input while idling; -1 when there is none.
  virtual int pollHandle() const { return -1; }

 protected:
  long speed_ = 0;
};

// Opens the caller's line as the start-up decides. Implemented over POSIX by the
// program's main; tests supply fakes. Each returns nullptr (and sets error()) when
// the line cannot be opened.
class LineProvider {
 public:
  virtual ~LineProvider() = default;
  // COMn: the device named by "COMDEVICE n path", "STDIO" when COMn is standard I/O,
  // else /dev/ttyS(n-1). The caller's choice is passed in; the provider opens it.
  virtual std::unique_ptr<Line> openDevice(const std::string& path) = 0;
  virtual std::unique_ptr<Line> openStdio() = 0;
  // A handle the board already opened: a serial device or a connected socket
  // (telnet: escape IAC on output, strip telnet commands from input).
  virtual std::unique_ptr<Line> adoptSerial(int handle) = 0;
  virtual std::unique_ptr<Line> adoptSocket(int handle, bool telnet) = 0;
  // True when handle is an open descriptor of this process.
  virtual bool handleIsOpen(int handle) = 0;
  virtual std::string error() const = 0;
};

}  // namespace vx
