#include "door/serial/Uart8250.h"

#include <algorithm>

namespace vx {

double Uart8250::charMs() const {
  if (divisor_ == 0) return 0;  // never programmed: no pacing
  const double bps = 115200.0 / divisor_;
  return 10 * 1000.0 / bps;  // start bit, 8 data bits, stop bit
}

uint8_t Uart8250::causeId() const {
  if ((ier_ & IER_LS) && (lsr_ & LSR_OE)) return 6;
  if ((ier_ & IER_RX) && (lsr_ & LSR_DR)) return 4;
  if ((ier_ & IER_TX) && threPending_) return 2;
  if ((ier_ & IER_MS) && (msrDelta_ & 0x0F)) return 0;
  return 1;
}

uint8_t Uart8250::readIir() {
  const uint8_t id = causeId();
  if (id == 2) threPending_ = false;  // reading the cause ends a transmitter interrupt
  return id;
}

void Uart8250::sampleModem() {
  const bool dcd = line_ && line_->carrier();
  if (dcd != dcd_) msrDelta_ |= MSR_DDCD;
  dcd_ = dcd;
}

uint8_t Uart8250::read(uint16_t port) {
  switch (port - base_) {
    case 0:
      if (lcr_ & LCR_DLAB) return static_cast<uint8_t>(divisor_ & 0xFF);
      lsr_ &= static_cast<uint8_t>(~LSR_DR);
      return rbr_;
    case 1:
      if (lcr_ & LCR_DLAB) return static_cast<uint8_t>(divisor_ >> 8);
      return ier_;
    case 2:
      return readIir();
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5: {
      const uint8_t v = lsr_;
      lsr_ &= static_cast<uint8_t>(~LSR_OE);
      return v;
    }
    case 6: {
      sampleModem();
      uint8_t v = static_cast<uint8_t>(msrDelta_ | (line_ ? MSR_CTS | MSR_DSR : 0) | (dcd_ ? MSR_DCD : 0));
      msrDelta_ = 0;
      return v;
    }
    default:
      return scr_;
  }
}

void Uart8250::write(uint16_t port, uint8_t value) {
  switch (port - base_) {
    case 0:
      if (lcr_ & LCR_DLAB) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
        return;
      }
      // The byte leaves at once, so the holding register is empty again.
      if (line_) line_->send(value);
      threPending_ = true;
      return;
    case 1:
      if (lcr_ & LCR_DLAB) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        return;
      }
      // Enabling the transmitter interrupt while the holding register is empty
      // raises it (the "re-arming" write drivers rely on).
      if ((value & IER_TX) && !(ier_ & IER_TX)) threPending_ = true;
      ier_ = value & 0x0F;
      return;
    case 2:
      return;  // no FIFO on an 8250
    case 3: {
      const bool latchClosed = (lcr_ & LCR_DLAB) && !(value & LCR_DLAB);
      lcr_ = value;
      if (latchClosed && divisor_ != 0 && divisor_ != appliedDivisor_) {
        appliedDivisor_ = divisor_;
        if (line_) line_->setSpeed(115200 / divisor_);
      }
      return;
    }
    case 4: {
      const bool dtrWas = mcr_ & MCR_DTR;
      mcr_ = value & 0x1F;
      const bool dtr = mcr_ & MCR_DTR;
      if (line_ && dtr != dtrWas) line_->setDtr(dtr);
      return;
    }
    case 7:
      scr_ = value;
      return;
    default:
      return;  // LSR and MSR are read-only
  }
}

bool Uart8250::arrivalDue(double nowMs) {
  if (!line_) return false;
  if (nextArrivalMs_ < 0) nextArrivalMs_ = nowMs;
  if (nextArrivalMs_ > nowMs) return false;
  if (!line_->byteWaiting()) {
    nextArrivalMs_ = nowMs;  // an idle wire: the next byte starts when it shows up
    return false;
  }
  return true;
}

void Uart8250::arriveOne() {
  const int b = line_ ? line_->receive() : -1;
  if (b < 0) return;
  if (lsr_ & LSR_DR) {  // the previous byte was not read: it is overwritten
    lsr_ |= LSR_OE;
    overruns_++;
  }
  rbr_ = static_cast<uint8_t>(b);
  lsr_ |= LSR_DR;
  // Bytes follow each other at the line speed, counted from when the wire was last
  // seen idle; a backlog that piled up while the program was busy arrives in order.
  nextArrivalMs_ = std::max(nextArrivalMs_, 0.0) + charMs();
}

}  // namespace vx
