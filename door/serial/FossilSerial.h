// The serial layer through the resident driver: every operation is an interrupt 14h
// request on the FOSSIL port (COMn - 1).
#pragma once
#include <cstdint>

#include "door/SerialPort.h"
#include "door/serial/FossilService.h"

namespace vx {

class FossilSerial final : public SerialPort {
 public:
  explicit FossilSerial(Clock& clock) : service_(clock) {}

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

  // The AL byte function 00h gets for a speed: 43h, 83h, A3h, C3h, E3h, else 03h.
  static uint8_t speedByte(long bitsPerSecond);

  FossilService& service() { return service_; }
  int fossilPort() const { return fossilPort_; }

 private:
  Regs call(uint8_t ah, uint8_t al = 0);

  FossilService service_;
  int fossilPort_ = 0;
  bool ready_ = false;
};

}  // namespace vx
