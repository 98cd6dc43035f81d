// Idling on poll(): returns when one of the registered descriptors (the local
// keyboard, the caller's line) has input, when the time is up, or when a signal
// arrives (a hang-up or a resize wants attention at once).
#pragma once
#include <functional>
#include <vector>

#include "platform/Waiter.h"

namespace vx {

class PollWaiter final : public Waiter {
 public:
  // Descriptors to watch for input; negative ones are ignored, duplicates kept once.
  void add(int fd);
  void remove(int fd);
  // Called before every wait, e.g. to write out what a line or renderer holds back.
  void addFlusher(std::function<void()> flush) { flushers_.push_back(std::move(flush)); }

  void idle(int ms) override;

 private:
  std::vector<int> fds_;
  std::vector<std::function<void()>> flushers_;
};

}  // namespace vx
