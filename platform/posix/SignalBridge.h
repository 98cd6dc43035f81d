// The program's signals. Installed once by main (a SignalBridge object lives for
// the run); restores the previous dispositions when it goes.
//   SIGPIPE  ignored: a caller who hangs up shows as a lost carrier, not a death.
//   SIGHUP, SIGTERM, SIGINT  set the hang-up flag: the program ends as when the
//            carrier drops, through its exit handlers.
//   SIGWINCH sets the resize flag: the local console repaints.
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT  a run-time error: the local terminal is
//            restored, the report armed beforehand is shown on it (unless headless),
//            a line is appended to the error log, and the program ends with code 216
//            (SEGV, BUS), 200 (FPE) or 217 (the others). Everything the handler needs
//            is prepared in advance; it only uses async-signal-safe calls.
// The flags are the one piece of process-wide state: signals know no objects.
#pragma once
#include <termios.h>

#include <functional>
#include <string>

namespace vx {

class SignalBridge {
 public:
  SignalBridge();
  ~SignalBridge();
  SignalBridge(const SignalBridge&) = delete;
  SignalBridge& operator=(const SignalBridge&) = delete;
};

// True once SIGHUP, SIGTERM or SIGINT has arrived.
bool hangupRequested();
// True once after each SIGWINCH (the request is consumed).
bool takeResizeRequest();

// The terminal a fatal signal must give back: its modes before raw mode (restored
// on termiosFd), and where the alternate screen is left and the report shown.
// nullptr: nothing to restore (headless, or the terminal was already given back).
void setFatalTty(int termiosFd, const termios* original, int screenFd);

struct FatalReport {
  // The report shown locally for a code; called now for 200, 216 and 217. It is
  // written after the terminal's own modes are back, so lines end in "\n".
  std::function<std::string(int code)> screenText;
  std::string userName;               // "First Last", as the error log shows it
  std::string logPath = "VEXION.ERR";
  std::string lineEnd = "\r\n";
};
// Prepares the report and the error log line of a fatal signal. Call again when
// the user is known. The local time offset is taken now.
void armFatalReport(const FatalReport& report);

// The error log line the handler writes, "DD Mon YY  HH:MM:SS  User=NAME  Error=CODE"
// plus the line end, for a time given as seconds since 1970 (UTC) and an offset.
// Writes at most size - 1 bytes and a terminating NUL; returns the length.
// Async-signal-safe (no allocation, no locale).
size_t formatFatalLogLine(char* buffer, size_t size, long long utcSeconds, long utcOffsetSeconds,
                          const char* userName, int code, const char* lineEnd);

}  // namespace vx
