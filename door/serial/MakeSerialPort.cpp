#include "door/SerialPort.h"
#include "door/serial/FossilSerial.h"

namespace vx {

std::unique_ptr<SerialPort> makeSerialPort(bool fossil, Clock& clock) {
  (void)fossil;  // the built-in driver follows; until then both choices use the service
  return std::make_unique<FossilSerial>(clock);
}

}  // namespace vx
