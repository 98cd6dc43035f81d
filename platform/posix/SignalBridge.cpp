/*
 * Turns signals into flags that ordinary code polls, and a fatal signal into a restored terminal,
 * a report and a log line. The constructor installs the handlers and keeps the old dispositions in
 * saved, from which the destructor puts them back. setFatalTty and armFatalReport fill the
 * file-wide fatal struct ahead of time, so onFatal finds its texts ready and has
 * formatFatalLogLine build the log line in a stack buffer. The state is shared by the whole
 * process, so a second SignalBridge alive at the same time would overwrite what the first one
 * saved.
 */
#include "platform/posix/SignalBridge.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace vx {

namespace {

volatile sig_atomic_t hangupFlag = 0;
volatile sig_atomic_t resizeFlag = 0;
volatile sig_atomic_t inFatal = 0;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kHangupSignals[] = {SIGHUP, SIGTERM, SIGINT};

// What the fatal handler reads. Written only outside signal handlers.
struct FatalState {
  // Covers termiosFd, screenFd and original: cleared before they change and set again after them.
  // reportArmed does the same for the strings and the offset below it.
  volatile sig_atomic_t ttyArmed = 0;
  int termiosFd = -1;
  int screenFd = -1;
  termios original{};

  volatile sig_atomic_t reportArmed = 0;
  std::string text200, text216, text217;
  std::string userName;
  std::string logPath;
  std::string lineEnd;
  long utcOffset = 0;
};
FatalState fatal;

struct Saved {
  struct sigaction pipe, winch, hangup[3], fatal[5];
  stack_t altStack{};
  bool haveAltStack = false;
} saved;

alignas(16) char altStackMemory[65536];

// Carries on after a short write or EINTR. Any other failure drops the rest silently, because a
// fatal handler has nobody to tell.
void writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

void onHangup(int) { hangupFlag = 1; }
void onResize(int) { resizeFlag = 1; }

void onFatal(int sig) {
  const int code = sig == SIGSEGV || sig == SIGBUS ? 216 : sig == SIGFPE ? 200 : 217;
  if (inFatal) _exit(code);  // failed inside the report itself
  inFatal = 1;
  const int savedErrno = errno;

  if (fatal.ttyArmed) {
    // Resets colours, shows the cursor and leaves the alternate screen. This goes out before the
    // report, which would otherwise vanish together with the alternate screen.
    static const char leave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
    writeAll(fatal.screenFd, leave, sizeof leave - 1);
    tcsetattr(fatal.termiosFd, TCSANOW, &fatal.original);
  }
  // The two armed flags are independent: a headless run shows nothing but still gets its log line.
  if (fatal.reportArmed) {
    const std::string& text = code == 216 ? fatal.text216 : code == 200 ? fatal.text200 : fatal.text217;
    if (fatal.ttyArmed && fatal.screenFd >= 0) writeAll(fatal.screenFd, text.data(), text.size());
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char line[512];
    size_t n = formatFatalLogLine(line, sizeof line, now.tv_sec, fatal.utcOffset, fatal.userName.c_str(), code,
                                  fatal.lineEnd.c_str());
    int fd = open(fatal.logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      writeAll(fd, line, n);
      close(fd);
    }
  }
  errno = savedErrno;
  // _exit skips exit handlers and static destructors, which could trip over whatever state the
  // fault left behind.
  _exit(code);
}

void install(int sig, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, old);
}

// Appends text to buffer within its capacity.
struct Writer {
  char* p;
  size_t left;
  size_t length = 0;
  void put(char c) {
    // The last byte stays reserved for the NUL, so text that does not fit is cut off silently; a
    // size of 0 or 1 stores no text at all.
    if (left > 1) {
      *p++ = c;
      --left;
      ++length;
    }
  }
  void put(const char* s) {
    while (*s) put(*s++);
  }
  void two(int v) {
    put(static_cast<char>('0' + v / 10 % 10));
    put(static_cast<char>('0' + v % 10));
  }
  void number(long long v) {
    char digits[24];
    int n = 0;
    bool negative = v < 0;
    // Negating in unsigned arithmetic keeps the most negative value from overflowing.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // Digits come out lowest first and are emitted in reverse. The do loop runs at least once, so
    // 0 prints as "0".
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u && n < 24);
    if (negative) put('-');
    while (n > 0) put(digits[--n]);
  }
};

}  // namespace

size_t formatFatalLogLine(char* buffer, size_t size, long long utcSeconds, long utcOffsetSeconds,
                          const char* userName, int code, const char* lineEnd) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  long long secs = utcSeconds + utcOffsetSeconds;
  long long days = secs / 86400;
  long long rem = secs % 86400;
  // Division truncates toward zero, so times before 1970 need a correction: -1 second gives rem
  // 86399 and day -1, which is 31 Dec 69 23:59:59.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  const long long z = days + 719468;
  // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
  // days. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1, month
  // 1 and, with the January carry, year 1970.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const long long year = yoe + era * 400 + (month <= 2);

  Writer w{buffer, size};
  w.two(day);
  w.put(' ');
  w.put(kMonths[month - 1]);
  w.put(' ');
  w.two(static_cast<int>(((year % 100) + 100) % 100));
  w.put("  ");
  w.two(static_cast<int>(rem / 3600));
  w.put(':');
  w.two(static_cast<int>(rem / 60 % 60));
  w.put(':');
  w.two(static_cast<int>(rem % 60));
  w.put("  User=");
  w.put(userName);
  w.put("  Error=");
  w.number(code);
  w.put(lineEnd);
  if (size > 0) buffer[w.length] = '\0';
  return w.length;
}

SignalBridge::SignalBridge() {
  hangupFlag = 0;
  resizeFlag = 0;
  install(SIGPIPE, SIG_IGN, 0, &saved.pipe);
  install(SIGWINCH, onResize, SA_RESTART, &saved.winch);
  // No SA_RESTART: a wait in poll() ends at once, so the hang-up is seen.
  for (size_t i = 0; i < 3; ++i) install(kHangupSignals[i], onHangup, 0, &saved.hangup[i]);

  stack_t alt{};
  alt.ss_sp = altStackMemory;
  alt.ss_size = sizeof altStackMemory;
  // Remembers whether the switch worked, so the destructor does not install an altStack that was
  // never filled in.
  saved.haveAltStack = sigaltstack(&alt, &saved.altStack) == 0;
  // The handler runs on its own stack, so a stack overflow is reported too.
  for (size_t i = 0; i < 5; ++i) install(kFatalSignals[i], onFatal, SA_ONSTACK, &saved.fatal[i]);
}

SignalBridge::~SignalBridge() {
  // The fatal handlers go first, while the alternate stack they run on is still in place.
  for (size_t i = 0; i < 5; ++i) sigaction(kFatalSignals[i], &saved.fatal[i], nullptr);
  for (size_t i = 0; i < 3; ++i) sigaction(kHangupSignals[i], &saved.hangup[i], nullptr);
  sigaction(SIGWINCH, &saved.winch, nullptr);
  sigaction(SIGPIPE, &saved.pipe, nullptr);
  if (saved.haveAltStack) sigaltstack(&saved.altStack, nullptr);
}

bool hangupRequested() { return hangupFlag != 0; }

// Several SIGWINCH between two calls count as one. The flag is cleared before the caller repaints,
// so a resize during the repaint is reported by the next call.
bool takeResizeRequest() {
  if (!resizeFlag) return false;
  resizeFlag = 0;
  return true;
}

void setFatalTty(int termiosFd, const termios* original, int screenFd) {
  fatal.ttyArmed = 0;
  if (!original) return;
  fatal.termiosFd = termiosFd;
  fatal.screenFd = screenFd;
  fatal.original = *original;
  fatal.ttyArmed = 1;
}

void armFatalReport(const FatalReport& report) {
  // Building the strings allocates, which a signal handler must not do. While this flag is down, a
  // fatal signal skips both report and log line but still restores the terminal.
  fatal.reportArmed = 0;
  if (report.screenText) {
    fatal.text200 = report.screenText(200);
    fatal.text216 = report.screenText(216);
    fatal.text217 = report.screenText(217);
  } else {
    fatal.text200.clear();
    fatal.text216.clear();
    fatal.text217.clear();
  }
  fatal.userName = report.userName;
  fatal.logPath = report.logPath;
  fatal.lineEnd = report.lineEnd;
  time_t now = time(nullptr);
  tm local{};
  // localtime_r is not async-signal-safe, so the offset is taken here, in seconds east of UTC
  // (3600 for UTC+1). A later clock change is not followed until the next call.
  localtime_r(&now, &local);
  fatal.utcOffset = local.tm_gmtoff;
  fatal.reportArmed = 1;
}

}  // namespace vx
