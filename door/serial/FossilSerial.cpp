/*
 * Turns serial operations into register requests: call() packs function, argument and port, and
 * returns the registers as the service left them. Requests go to the port chosen by the last valid
 * open(), or COM1 before that.
 */
#include "door/serial/FossilSerial.h"

namespace vx {

Regs FossilSerial::call(uint8_t ah, uint8_t al) {
  Regs r;
  r.ax = static_cast<uint16_t>((ah << 8) | al);
  r.dx = static_cast<uint16_t>(fossilPort_);
  service_.int14(r);
  return r;
}

void FossilSerial::attachLine(int port, Line* line) { service_.attach(port - 1, line); }

void FossilSerial::open(int port) {
  call(0x05);  // de-initialise the port used so far
  if (port < 1 || port > FossilService::kPorts) {
    ready_ = false;
    return;
  }
  fossilPort_ = port - 1;
  // A port without a line leaves AX as sent, 0400h, which is not the signature, so ready_ becomes
  // false.
  ready_ = call(0x04).ax == FossilService::kSignature;
}

uint8_t FossilSerial::speedByte(long bitsPerSecond) {
  uint8_t code = 0x00;  // 19200, and every speed the driver has no code for
  switch (bitsPerSecond) {
    case 300: code = 0x40; break;
    case 1200: code = 0x80; break;
    case 2400: code = 0xA0; break;
    case 4800: code = 0xC0; break;
    case 9600: code = 0xE0; break;
    default: break;
  }
  return static_cast<uint8_t>(code + 3);  // 8 data bits, no parity, 1 stop bit
}

void FossilSerial::setSpeed(long bitsPerSecond) { call(0x00, speedByte(bitsPerSecond)); }

void FossilSerial::send(uint8_t byte) { call(0x01, byte); }

uint8_t FossilSerial::receive() {
  // Function 02h waits for a byte while carrier is up, so this check keeps the call from blocking.
  // The 0 may also be a real byte; charWaiting() tells them apart.
  if (!(call(0x03).ah() & 0x01)) return 0;
  return call(0x02).al();
}

bool FossilSerial::charWaiting() { return call(0x03).ah() & 0x01; }

bool FossilSerial::carrier() { return call(0x03).al() & 0x80; }

void FossilSerial::drain() { call(0x08); }

void FossilSerial::purgeOutput() { call(0x09); }

void FossilSerial::purgeInput() { call(0x0A); }

void FossilSerial::close() { call(0x05); }

void FossilSerial::setDtr(bool on) { call(0x06, on ? 1 : 0); }

void FossilSerial::flush() { service_.flush(fossilPort_); }

}  // namespace vx
