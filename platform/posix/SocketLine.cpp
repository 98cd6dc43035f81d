/*
 * Runs the caller's line over a connected stream socket, with telnet framing when asked for. adopt
 * checks the descriptor and sets it up; the raw calls then move bytes, while decode and encode
 * pick the telnet codec or FdLine's own version.
 */
#include "platform/posix/SocketLine.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

SocketLine::SocketLine(int fd, bool telnet, HangupFlag hangup)
    : FdLine(fd, fd, std::move(hangup)), telnet_(telnet) {}

// When a check fails, the descriptor stays open and remains the caller's. On success the returned
// line owns it and closes it in its destructor.
std::unique_ptr<SocketLine> SocketLine::adopt(int fd, bool telnet, HangupFlag hangup, std::string& error) {
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
    error = "handle " + std::to_string(fd) + " is not an open descriptor";
    return nullptr;
  }
  int type = 0;
  socklen_t len = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) {
    error = "handle " + std::to_string(fd) + " is not a connected stream socket";
    return nullptr;
  }
  sockaddr_storage peer{};
  socklen_t peerLen = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) {
    error = "handle " + std::to_string(fd) + " is not connected";
    return nullptr;
  }
  std::unique_ptr<SocketLine> line(new SocketLine(fd, telnet, std::move(hangup)));
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // fails harmlessly off TCP
  // Status flags belong to the open socket and are shared with every copy of the descriptor, so
  // the old ones are kept for the destructor. Close-on-exec, set below, affects this descriptor
  // alone.
  line->savedFlags_ = ::fcntl(fd, F_GETFL);
  if (line->savedFlags_ >= 0) ::fcntl(fd, F_SETFL, line->savedFlags_ | O_NONBLOCK);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return line;
}

SocketLine::~SocketLine() {
  // Must run here, with the socket open: once FdLine's destructor is reached, virtual calls no
  // longer get to this class's overrides.
  finish();
  if (savedFlags_ >= 0) ::fcntl(inFd_, F_SETFL, savedFlags_);
  ::close(inFd_);
}

long SocketLine::rawRead(uint8_t* into, size_t count) {
  const long n = ::recv(inFd_, into, count, MSG_DONTWAIT);
  return n;
}

long SocketLine::rawWrite(const uint8_t* bytes, size_t count) {
  // MSG_NOSIGNAL makes a vanished peer an EPIPE error instead of a SIGPIPE.
  return ::send(outFd_, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void SocketLine::decode(const uint8_t* bytes, size_t count, std::deque<uint8_t>& into) {
  if (telnet_)
    decoder_.decode(bytes, count, into);
  else
    FdLine::decode(bytes, count, into);
}

void SocketLine::encode(const uint8_t* bytes, size_t count, std::vector<uint8_t>& into) {
  if (telnet_)
    telnetEncode(bytes, count, into);
  else
    FdLine::encode(bytes, count, into);
}

long SocketLine::kernelOutputPending() {
  int n = 0;
  // A failed query counts as nothing pending.
  if (::ioctl(outFd_, SIOCOUTQ, &n) != 0) return 0;
  return n;
}

// Received bytes still go through the telnet decoder, so a command cut in half by the
// purge does not turn its second half into keys.
void SocketLine::discardKernelInput() {
  uint8_t scrap[4096];
  std::deque<uint8_t> dropped;
  long n;
  // Stops when the queue is empty (-1) as well as at the end of the stream (0).
  while ((n = rawRead(scrap, sizeof scrap)) > 0) {
    decode(scrap, static_cast<size_t>(n), dropped);
    dropped.clear();
  }
}

}  // namespace vx
