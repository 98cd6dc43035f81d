// An 8250 UART at one base address, its wire a Line: receive buffer and transmit
// holding register, interrupt enable and identification (line status 6 > received
// data 4 > transmitter empty 2 > modem status 0; bit 0 set when none is pending),
// line control with the divisor latch, modem control (DTR, RTS, OUT2 gating the
// interrupt output), line status and modem status with carrier detect taken from the
// line. A written byte goes to the line at once; received bytes arrive one at a time
// at the programmed speed.
#pragma once
#include <cstdint>

#include "door/serial/IoBus.h"
#include "platform/Line.h"

namespace vx {

class Uart8250 final : public IoDevice {
 public:
  enum Reg : uint16_t { RBR = 0, THR = 0, DLL = 0, IER = 1, DLM = 1, IIR = 2, LCR = 3, MCR = 4, LSR = 5, MSR = 6, SCR = 7 };
  static constexpr uint8_t LCR_DLAB = 0x80;
  static constexpr uint8_t IER_RX = 0x01, IER_TX = 0x02, IER_LS = 0x04, IER_MS = 0x08;
  static constexpr uint8_t MCR_DTR = 0x01, MCR_RTS = 0x02, MCR_OUT2 = 0x08;
  static constexpr uint8_t LSR_DR = 0x01, LSR_OE = 0x02, LSR_THRE = 0x20, LSR_TEMT = 0x40;
  static constexpr uint8_t MSR_DDCD = 0x08, MSR_CTS = 0x10, MSR_DSR = 0x20, MSR_DCD = 0x80;

  Uart8250(uint16_t base, int irq) : base_(base), irq_(irq) {}

  void attach(Line* line) { line_ = line; }
  Line* line() const { return line_; }
  uint16_t base() const { return base_; }
  int irq() const { return irq_; }

  bool decodes(uint16_t port) const override { return port >= base_ && port < base_ + 8; }
  uint8_t read(uint16_t port) override;
  void write(uint16_t port, uint8_t value) override;

  // The interrupt output as the controller sees it: a cause pending and OUT2 set.
  bool interruptLine() const { return (mcr_ & MCR_OUT2) && causeId() != 1; }

  // The next received byte is due at this time (ms on the clock).
  bool arrivalDue(double nowMs);
  // Moves one due byte from the line into the receive buffer (overrun when the
  // previous one was not read yet).
  void arriveOne();
  // Samples the carrier; a change raises the modem status delta.
  void sampleModem();

  uint16_t divisor() const { return divisor_; }
  uint8_t ier() const { return ier_; }
  uint8_t lcr() const { return lcr_; }
  uint8_t mcr() const { return mcr_; }
  bool transmitPending() const { return threPending_; }
  // Bytes lost in the receive buffer because the previous one had not been read.
  int overruns() const { return overruns_; }

 private:
  uint8_t causeId() const;
  uint8_t readIir();
  double charMs() const;

  uint16_t base_;
  int irq_;
  Line* line_ = nullptr;
  uint8_t rbr_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0, lsr_ = LSR_THRE | LSR_TEMT, scr_ = 0;
  uint8_t msrDelta_ = 0;
  bool dcd_ = false;
  bool threPending_ = false;
  uint16_t divisor_ = 0;
  uint16_t appliedDivisor_ = 0;
  double nextArrivalMs_ = -1;
  int overruns_ = 0;
};

}  // namespace vx
