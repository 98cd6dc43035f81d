/*
 * Runs programs on a pseudo-terminal, or gives them a terminal or socket line, and collects what
 * they send so that tests can wait for text. Our ends of the lines are non-blocking, and a Capture
 * reads each one through pump, on which expect, settle, screen and waitExit are built. Writing
 * drains the same Capture, so a full buffer in one direction cannot stall the other. Descriptors
 * and child processes are released by the destructors, and a scratch directory is removed the same
 * way.
 */
#include "tests/support/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vx::test {

namespace {

int64_t nowMs() {
  using namespace std::chrono;
  // The steady clock keeps deadlines right when the system time is changed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
void setCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Writes all bytes to a non-blocking descriptor within 5 s, reading the other
// direction meanwhile so neither side can block the other.
void writeAll(int fd, std::string_view bytes, Capture* drain) {
  // If the time runs out or the descriptor reports another error, the remaining bytes are dropped
  // without a report.
  const int64_t deadline = nowMs() + 5000;
  while (!bytes.empty() && nowMs() < deadline) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (drain) drain->pump(10);
      else poll(nullptr, 0, 10);
    } else {
      return;
    }
  }
}

void makeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  // Raw mode switches off echo, line editing and the CR/LF translations, so bytes pass through the
  // terminal unchanged.
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

std::string binPath(const std::string& program) {
  // An empty variable counts as unset, and the directory compiled in is used instead.
  const char* bin = std::getenv("VX_BIN");
  return std::string(bin && *bin ? bin : VX_BUILD_BIN_DIR) + "/" + program;
}

std::string sourcePath(const std::string& relative) {
  const char* src = std::getenv("VX_SOURCE");
  return std::string(src && *src ? src : VX_SOURCE_DIR) + "/" + relative;
}

// ---------------------------------------------------------------------------------

bool Capture::pump(int ms) {
  if (fd_ < 0) {
    closed_ = true;
    return false;
  }
  const int64_t deadline = nowMs() + std::max(ms, 0);
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int wait = static_cast<int>(std::max<int64_t>(0, deadline - nowMs()));
    int r = poll(&p, 1, wait);
    // A signal only interrupts the wait; the next round polls for the time still left.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return !closed_;
    char buffer[8192];
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      data_.append(buffer, static_cast<size_t>(n));
      // Data after a close means that the other side is open again, as when a terminal is
      // reopened.
      closed_ = false;
      // Take whatever else is already there (never blocking), then report.
      pollfd more{fd_, POLLIN, 0};
      while (poll(&more, 1, 0) > 0 && (more.revents & POLLIN) && (n = ::read(fd_, buffer, sizeof buffer)) > 0)
        data_.append(buffer, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // End of file, or EIO from a pseudo-terminal whose other side is gone.
    closed_ = true;
    return false;
  }
}

// Searches from the end of the previous match, so successive calls must find their texts in order.
// A failed call leaves cursor_ alone, and since the whole buffer from there is searched again,
// text split over two reads is still found. With a timeout of 0 only bytes already collected are
// considered.
bool Capture::expect(std::string_view text, int timeoutMs) {
  const int64_t deadline = nowMs() + timeoutMs;
  for (;;) {
    size_t at = data_.find(text, cursor_);
    if (at != std::string::npos) {
      cursor_ = at + text.size();
      return true;
    }
    int64_t left = deadline - nowMs();
    if (left <= 0) return false;
    if (!pump(static_cast<int>(std::min<int64_t>(left, 100))) && closed_) {
      // Gone: one last look at what arrived with the close.
      at = data_.find(text, cursor_);
      if (at != std::string::npos) {
        cursor_ = at + text.size();
        return true;
      }
      return false;
    }
  }
}

// Collects for the full time even if the output goes quiet earlier; only a closed line ends it
// sooner.
void Capture::settle(int ms) {
  const int64_t deadline = nowMs() + ms;
  while (nowMs() < deadline) {
    if (!pump(static_cast<int>(deadline - nowMs())) && closed_) return;
  }
}

// Makes control bytes readable in failure messages: byte 7 becomes \x07 and a line feed becomes \n
// followed by a real line break. Backslashes are doubled so they cannot be mistaken for escapes,
// and bytes from 128 up pass unchanged.
std::string visible(std::string_view bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == 27) out += "\\e";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n\n";
    else if (c == '\\') out += "\\\\";
    else if (c < 32 || c == 127) {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else out += static_cast<char>(c);
  }
  return out;
}

// ---------------------------------------------------------------------------------

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const SpawnOptions& options)
    : screen_(options.rows, options.cols) {
  if (argv.empty()) throw std::invalid_argument("PtyProcess: no program");

  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls are allowed.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    // Inherited variables with this prefix are dropped so the surroundings of the test run cannot
    // steer the program; options.env may still set them.
    if (entry.rfind("VEXION_", 0) == 0) continue;
    std::string_view name = entry.substr(0, entry.find('='));
    bool overridden = false;
    for (const auto& add : options.env)
      if (std::string_view(add).substr(0, add.find('=')) == name) overridden = true;
    if (!overridden) envStrings.emplace_back(entry);
  }
  for (const auto& add : options.env) envStrings.push_back(add);
  std::vector<char*> envp, args;
  // The pointers are taken only once envStrings is complete, because growing the vector could move
  // the strings they point into.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings(argv);
  for (auto& s : argStrings) args.push_back(s.data());
  args.push_back(nullptr);
  std::vector<int> keep(options.inheritFds);
  const long maxFd = std::min<long>(sysconf(_SC_OPEN_MAX), 65536);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  // The child becomes leader of a new session and process group with the terminal as its standard
  // input, output and error. That is why a kill on -pid_ reaches its whole group.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // Ignored signals and the signal mask survive exec, so both are reset to keep the test
    // runner's settings out of the program.
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int fd = 3; fd < maxFd; ++fd) {
      bool kept = false;
      for (int k : keep) kept = kept || k == fd;
      // Clears close-on-exec, so the descriptor stays open in the program under the same number.
      if (kept) fcntl(fd, F_SETFD, 0);
      else ::close(fd);
    }
    // Changing directory comes first, so a relative program path is resolved against options.cwd.
    // Status 126 means the directory could not be entered, 127 that the program could not be
    // started.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    if (!std::strchr(args[0], '/')) execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  setNonBlocking(master_);
  // Keeps programs started later from holding this terminal open.
  setCloseOnExec(master_);
  output_.setFd(master_);
}

PtyProcess::~PtyProcess() {
  // Once reaped, the process number may belong to another process, so it must not be signalled any
  // more. Otherwise the wait after the kill prevents a zombie.
  if (!reaped_ && pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtyProcess::send(std::string_view bytes) { writeAll(master_, bytes, &output_); }

bool PtyProcess::expectText(std::string_view text, int timeoutMs) { return output_.expect(text, timeoutMs); }

VtScreen& PtyProcess::screen() {
  output_.pump(0);
  const std::string& all = output_.all();
  // fed_ marks how much the emulator has already seen, so each byte is interpreted once and
  // sequences continue across calls.
  screen_.feed(std::string_view(all).substr(fed_));
  fed_ = all.size();
  return screen_;
}

std::string PtyProcess::describe() {
  std::ostringstream out;
  out << "---- output (" << output_.all().size() << " bytes) ----\n" << visible(output_.all())
      << "\n---- screen ----\n" << screen().text() << "----";
  if (reaped_) out << " exit status " << status_;
  return out.str();
}

void PtyProcess::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  screen();  // what came so far belongs to the old size
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground group
  screen_.resize(rows, cols);
}

void PtyProcess::signal(int sig) {
  if (!reaped_) ::kill(pid_, sig);
}

// Checks without blocking and reaps the process when it has ended, keeping its status for later
// calls. An exit code of 3 is stored as 3, a death by signal 9 as 128 + 9 = 137.
bool PtyProcess::running() {
  if (reaped_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

// Returns the stored status, or -1 if the process had to be killed at the timeout.
int PtyProcess::waitExit(int timeoutMs) {
  const int64_t deadline = nowMs() + timeoutMs;
  while (running()) {
    if (nowMs() >= deadline) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
      status_ = -1;
      break;
    }
    // Keep reading, so a program with pending output is never stuck writing it.
    if (!output_.pump(20)) poll(nullptr, 0, 5);
  }
  output_.pump(50);  // whatever it wrote last
  return status_;
}

// ---------------------------------------------------------------------------------

PtyPair::PtyPair() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  slavePath_ = name;
  // Our own slave descriptor stays open until closeSlave, so the master sees no hang-up while no
  // other program has the terminal open.
  makeRaw(slave_);
  setNonBlocking(master_);
  setCloseOnExec(master_);
  setCloseOnExec(slave_);
  received_.setFd(master_);
}

PtyPair::~PtyPair() {
  closeSlave();
  hangUp();
}

void PtyPair::closeSlave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

void PtyPair::hangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  // The number may be reused after the close, so the capture must let go of it; from then on pump
  // reports the line as closed.
  received_.setFd(-1);
}

void PtyPair::send(std::string_view bytes) {
  if (master_ >= 0) writeAll(master_, bytes, &received_);
}

// ---------------------------------------------------------------------------------

SocketPair::SocketPair() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
    throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
  mine_ = fds[0];
  child_ = fds[1];
  setNonBlocking(mine_);
  // Only our end closes on exec. The child's end is left inheritable, and PtyProcess passes it on
  // when it is listed in inheritFds.
  setCloseOnExec(mine_);
  received_.setFd(mine_);
}

SocketPair::~SocketPair() {
  closeChildEnd();
  hangUp();
}

// Call this once the child has its copy: while ours is open, the child's exit does not show up as
// end of file on mine_. A second call does nothing.
void SocketPair::closeChildEnd() {
  if (child_ >= 0) ::close(child_);
  child_ = -1;
}

void SocketPair::hangUp() {
  if (mine_ >= 0) ::close(mine_);
  mine_ = -1;
  received_.setFd(-1);
}

void SocketPair::send(std::string_view bytes) {
  if (mine_ >= 0) writeAll(mine_, bytes, &received_);
}

// ---------------------------------------------------------------------------------

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vxtest-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  path_ = pattern;
}

TempDir::~TempDir() {
  // A destructor must not throw, so a failed removal is ignored.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string; use exists to tell the difference.
std::string TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

// Copies the tree under the source directory's defaults into this one, replacing files of the same
// name and leaving others alone.
void TempDir::seedDefaults() const {
  std::error_code ec;
  std::filesystem::copy(sourcePath("defaults"), path_,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace vx::test
