// Throughput of the caller's line: a 100 KB screen stream sent in one burst over a
// pseudo-terminal and over a socket, straight through the line and through both
// serial drivers (one byte per call, as the door sends). Reports bytes per second
// and write system calls per kilobyte; the target is at most one write per 128
// bytes. Exit code 1 when a case misses it.
//
//   linebench [kilobytes]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "door/SerialPort.h"
#include "platform/posix/FdLine.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixLineProvider.h"

namespace {

using Steady = std::chrono::steady_clock;

struct Wire {
  std::unique_ptr<vx::Line> line;
  int far = -1;  // the caller's end
};

Wire openPty(vx::PosixLineProvider& provider) {
  Wire w;
  int master = -1, slave = -1;
  char name[128];
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return w;
  ::close(slave);
  w.line = provider.openDevice(name);
  w.far = master;
  return w;
}

Wire openSocket(vx::PosixLineProvider& provider) {
  Wire w;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return w;
  w.line = provider.adoptSocket(sv[0], true);
  w.far = sv[1];
  return w;
}

// A screen-like stream: text lines with colour changes.
std::string screenStream(size_t bytes) {
  static const char* kLine = "\x1b[1;33mSector  \x1b[0;37m: 1234 in \x1b[1;32mThe Federation\x1b[0;37m space\r\n";
  std::string s;
  while (s.size() < bytes) s += kLine;
  s.resize(bytes);
  return s;
}

enum class Path { Line, Fossil, Internal };

bool runCase(const char* wireName, Wire (*open)(vx::PosixLineProvider&), Path path, size_t bytes) {
  vx::PosixLineProvider provider;
  Wire w = open(provider);
  if (!w.line) {
    std::printf("%-6s: cannot open: %s\n", wireName, provider.error().c_str());
    return false;
  }
  auto* fd = dynamic_cast<vx::FdLine*>(w.line.get());
  const std::string data = screenStream(bytes);

  std::atomic<size_t> received{0};
  std::thread reader([&] {
    char buf[65536];
    while (received < bytes) {
      pollfd p{w.far, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = ::read(w.far, buf, sizeof buf);
      if (n <= 0) break;
      received += static_cast<size_t>(n);
    }
  });

  vx::PosixClock clock;
  std::unique_ptr<vx::SerialPort> port;
  if (path != Path::Line) {
    port = vx::makeSerialPort(path == Path::Fossil, clock);
    port->attachLine(1, w.line.get());
    port->open(1);
    port->setSpeed(115200);
  }
  const size_t writesBefore = fd ? fd->writeCalls() : 0;
  const auto start = Steady::now();
  if (port) {
    for (char c : data) port->send(static_cast<uint8_t>(c));
    port->drain();
  } else {
    for (char c : data) w.line->send(static_cast<uint8_t>(c));
    w.line->drain();
  }
  reader.join();
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  const size_t writes = (fd ? fd->writeCalls() : 0) - writesBefore;
  const double perKb = writes * 1024.0 / static_cast<double>(bytes);
  const bool ok = received >= bytes && writes * 128 <= bytes;
  static const char* kPaths[] = {"line", "FOSSIL", "INTERNAL"};
  std::printf("%-6s %-8s: %zu bytes in %.3f s, %.0f bytes/s, %zu writes, %.2f writes/KB, %.0f bytes/write%s\n",
              wireName, kPaths[static_cast<int>(path)], static_cast<size_t>(received), seconds,
              static_cast<double>(received) / seconds, writes, perKb,
              writes ? static_cast<double>(bytes) / static_cast<double>(writes) : 0.0, ok ? "" : "  OVER TARGET");
  if (port) port->close();
  w.line.reset();
  ::close(w.far);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  const size_t kb = argc > 1 ? static_cast<size_t>(std::strtoul(argv[1], nullptr, 10)) : 100;
  const size_t bytes = (kb ? kb : 100) * 1024;
  bool ok = true;
  for (Path path : {Path::Line, Path::Fossil, Path::Internal}) {
    ok &= runCase("pty", openPty, path, bytes);
    ok &= runCase("socket", openSocket, path, bytes);
  }
  std::printf("target: at most 1 write per 128 bytes: %s\n", ok ? "met" : "MISSED");
  return ok ? 0 : 1;
}
