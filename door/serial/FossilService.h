// A resident serial driver's interrupt 14h service ("FOSSIL"), offered on top of the
// caller's lines. DX selects the port (0 = COM1); the registers carry the request
// and the answer as they would on the PC.
#pragma once
#include <array>
#include <cstdint>

#include "platform/Clock.h"
#include "platform/Line.h"

namespace vx {

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  void setAh(uint8_t v) { ax = static_cast<uint16_t>((v << 8) | (ax & 0xFF)); }
  void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

class FossilService {
 public:
  static constexpr int kPorts = 4;
  static constexpr uint16_t kSignature = 0x1954;

  explicit FossilService(Clock& clock) : clock_(clock) {}

  // The wire of port dx (0-based); nullptr leaves the port without a device.
  void attach(int dx, Line* line);

  // 00h set speed (code recorded, the device keeps its speed), 01h send, 02h receive,
  // 03h status, 04h initialise, 05h de-initialise, 06h DTR, 08h drain, 09h purge
  // output, 0Ah purge input. Other functions leave the registers as they are.
  void int14(Regs& r);

  // Writes out what the port's line has buffered (before the program idles).
  void flush(int dx);

  // The last speed byte given to function 00h on port dx, -1 when none.
  int speedCode(int dx) const;
  bool active(int dx) const;

 private:
  struct Port {
    Line* line = nullptr;
    bool active = false;
    int speedCode = -1;
  };
  Port* port(uint16_t dx);
  uint16_t status(Port& p);

  Clock& clock_;
  std::array<Port, kPorts> ports_{};
};

}  // namespace vx
