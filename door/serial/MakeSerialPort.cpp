/*
 * Picks the serial driver at run time: fossil selects FossilSerial, otherwise InternalSerial, both
 * given the same clock.
 */
#include "door/SerialPort.h"
#include "door/serial/FossilSerial.h"
#include "door/serial/InternalSerial.h"

namespace vx {

std::unique_ptr<SerialPort> makeSerialPort(bool fossil, Clock& clock) {
  if (fossil) return std::make_unique<FossilSerial>(clock);
  return std::make_unique<InternalSerial>(clock);
}

}  // namespace vx
