// The PC's I/O port space as the built-in serial driver sees it: in and out
// instructions routed to the devices that decode each address.
#pragma once
#include <cstdint>
#include <vector>

namespace vx {

class IoBus {
 public:
  virtual ~IoBus() = default;
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
};

class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual bool decodes(uint16_t port) const = 0;
  virtual uint8_t read(uint16_t port) = 0;
  virtual void write(uint16_t port, uint8_t value) = 0;
};

// Routes each access to the first device that decodes the address; an address no
// device answers reads FFh (a floating bus) and ignores writes.
class PortBus final : public IoBus {
 public:
  void attach(IoDevice* device) { devices_.push_back(device); }
  uint8_t in(uint16_t port) override {
    for (IoDevice* d : devices_)
      if (d->decodes(port)) return d->read(port);
    return 0xFF;
  }
  void out(uint16_t port, uint8_t value) override {
    for (IoDevice* d : devices_)
      if (d->decodes(port)) {
        d->write(port, value);
        return;
      }
  }

 private:
  std::vector<IoDevice*> devices_;
};

}  // namespace vx
