#include "platform/posix/PollWaiter.h"

#include <poll.h>

#include <algorithm>

namespace vx {

void PollWaiter::add(int fd) {
  if (fd < 0 || std::find(fds_.begin(), fds_.end(), fd) != fds_.end()) return;
  fds_.push_back(fd);
}

void PollWaiter::remove(int fd) { fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end()); }

void PollWaiter::idle(int ms) {
  for (auto& flush : flushers_) flush();
  if (ms < 0) ms = 0;
  std::vector<pollfd> set;
  set.reserve(fds_.size());
  for (int fd : fds_) set.push_back({fd, POLLIN, 0});
  // A descriptor that reports an error or hang-up also ends the wait; the line
  // then tells about it through its carrier.
  poll(set.data(), set.size(), ms);
}

}  // namespace vx
