/*
 * Chooses the line class for each way a caller can be connected and passes it the shared hangup
 * flag. Each opening call first clears error_, so error() speaks only of the latest attempt.
 */
#include "platform/posix/PosixLineProvider.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/SocketLine.h"
#include "platform/posix/StdioLine.h"
#include "platform/posix/TtyLine.h"

namespace vx {

std::unique_ptr<Line> PosixLineProvider::openDevice(const std::string& path) {
  error_.clear();
  return TtyLine::open(path, hangup_, error_);
}

std::unique_ptr<Line> PosixLineProvider::openStdio() {
  error_.clear();
  return StdioLine::open(hangup_, error_);
}

std::unique_ptr<Line> PosixLineProvider::adoptSerial(int handle) {
  error_.clear();
  struct stat st {};
  // The descriptor's actual type decides: a socket gets a SocketLine with telnet off, and
  // everything else, including an invalid handle, goes to TtyLine.
  if (handle >= 0 && ::fstat(handle, &st) == 0 && S_ISSOCK(st.st_mode))
    return SocketLine::adopt(handle, false, hangup_, error_);
  return TtyLine::adopt(handle, hangup_, error_);
}

std::unique_ptr<Line> PosixLineProvider::adoptSocket(int handle, bool telnet) {
  error_.clear();
  return SocketLine::adopt(handle, telnet, hangup_, error_);
}

bool PosixLineProvider::handleIsOpen(int handle) { return handle >= 0 && ::fcntl(handle, F_GETFD) >= 0; }

}  // namespace vx
