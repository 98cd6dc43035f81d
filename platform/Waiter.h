// Idling while the program waits for a key or a byte. The console's wait loop calls
// idle() instead of spinning, so a waiting door costs no CPU.
#pragma once

namespace vx {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns after at most ms milliseconds, or earlier when input may be available
  // on the caller's line or the local keyboard. Never draws random numbers, never
  // writes output other than flushing what is already pending.
  virtual void idle(int ms) = 0;
};

}  // namespace vx
