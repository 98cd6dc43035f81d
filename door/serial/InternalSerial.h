// The built-in interrupt-driven serial driver ("INTERNAL"), programming the 8250
// UARTs and the 8259 controller of a SerialMachine directly: per-port input and
// output rings filled and drained by one interrupt handler shared by all open ports.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "door/SerialPort.h"
#include "door/serial/SerialMachine.h"

namespace vx {

class InternalSerial final : public SerialPort {
 public:
  // Status flags of a port.
  static constexpr uint8_t kInputEmpty = 0x01, kInputOverrun = 0x02, kOutputEmpty = 0x04, kOutputFull = 0x08,
                           kLostAfterOverrun = 0x10, kLostOutputFull = 0x20;
  static constexpr int kInputSize = 2048, kOutputSize = 128;

  explicit InternalSerial(Clock& clock);
  ~InternalSerial() override;

  void attachLine(int port, Line* line) override;
  void open(int port) override;
  bool portReady() const override { return ready_; }
  void setSpeed(long bitsPerSecond) override;
  void send(uint8_t byte) override;
  uint8_t receive() override;
  bool charWaiting() override;
  bool carrier() override;
  void drain() override;
  void purgeOutput() override;
  void purgeInput() override;
  void close() override;
  void setDtr(bool on) override;
  void flush() override;

  // The driver's own operations, by port number 1..4.
  bool openPort(int port, int inputSize, int outputSize);
  void closePort(int port);
  void lineSetting(int port, long speed, int dataBits, char parity, int stopBits);
  uint8_t status(int port) const;
  bool isOpen(int port) const;

  SerialMachine& machine() { return machine_; }
  // The handler object this driver puts into the vector table.
  std::shared_ptr<InterruptHandler> handler() const { return handler_; }

 private:
  struct Port {
    bool open = false;
    std::vector<uint8_t> input, output;
    uint16_t inHead = 0, inTail = 0, outHead = 0, outTail = 0;
    uint8_t status = kInputEmpty | kOutputEmpty;
  };
  class Handler;
  friend class Handler;

  static uint16_t baseOf(int port);
  static int irqOf(int port);
  bool valid(int port) const { return port >= 1 && port <= 4; }
  Port& state(int port) { return ports_[port - 1]; }
  void interrupt();
  void clearPending(uint16_t base);
  void rearm(uint16_t base);
  void closeAll();
  bool transmitOn(int port);

  Clock& clock_;
  SerialMachine machine_;
  std::shared_ptr<InterruptHandler> handler_;
  std::array<Port, 4> ports_;
  std::array<std::shared_ptr<InterruptHandler>, 8> savedVectors_;
  uint8_t savedIer_ = 0;
  int current_ = 1;
  bool ready_ = false;
};

}  // namespace vx
