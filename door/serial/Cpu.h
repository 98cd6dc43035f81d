// The processor as far as interrupts go: the interrupt flag, the vector table, and
// delivery of the controller's pending line to the handler in its vector (IRQ + 8).
// Interrupts are delivered when the program enables them (sti) or polls.
#pragma once
#include <array>
#include <memory>

#include "door/serial/Pic8259.h"

namespace vx {

class InterruptHandler {
 public:
  virtual ~InterruptHandler() = default;
  virtual void handle() = 0;
};

// What the vectors hold before any program takes them over: the BIOS's handler for
// an unexpected hardware interrupt, which masks the line and ends the interrupt.
class BiosStub final : public InterruptHandler {
 public:
  BiosStub(Pic8259& pic, int vector) : pic_(pic), vector_(vector) {}
  void handle() override;
  int vector() const { return vector_; }
  int calls() const { return calls_; }

 private:
  Pic8259& pic_;
  int vector_;
  int calls_ = 0;
};

class Cpu {
 public:
  explicit Cpu(Pic8259& pic);

  void cli() { interruptsEnabled_ = false; }
  void sti() {
    interruptsEnabled_ = true;
    deliver();
  }
  bool interruptsEnabled() const { return interruptsEnabled_; }

  std::shared_ptr<InterruptHandler> vector(int n) const { return vectors_[n & 0xFF]; }
  void setVector(int n, std::shared_ptr<InterruptHandler> handler) { vectors_[n & 0xFF] = std::move(handler); }

  // Runs handlers while interrupts are enabled and a line is pending.
  void deliver();

 private:
  Pic8259& pic_;
  bool interruptsEnabled_ = true;
  bool delivering_ = false;
  std::array<std::shared_ptr<InterruptHandler>, 256> vectors_;
};

}  // namespace vx
