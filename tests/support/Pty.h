// The end-to-end harness: runs a real program on a pseudo-terminal (the sysop's
// console), gives it a caller's line (a second pseudo-terminal or a socket), sends
// keys and reads what comes back, all with deadlines, so no test can hang.
//
//   TempDir dir;  dir.seedDefaults();
//   PtyProcess vexion({binPath("vexion"), "/L"}, {.cwd = dir.path()});
//   vexion.send("R");
//   EXPECT_TRUE(vexion.expectText("<More>")) << vexion.describe();
//   EXPECT_EQ(vexion.waitExit(), 0);
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/VtScreen.h"

namespace vx::test {

// A built program, from the VX_BIN directory when it is set, else the build's bin/.
std::string binPath(const std::string& program);
// A file of the source tree (VX_SOURCE when it is set).
std::string sourcePath(const std::string& relative);

// Everything read from one descriptor, and a read position: expect() looks for a
// text in what arrived after the previous match, so a prompt seen earlier does not
// satisfy a later expectation.
class Capture {
 public:
  explicit Capture(int fd = -1) : fd_(fd) {}
  void setFd(int fd) { fd_ = fd; }

  // Reads what arrives within ms milliseconds (returns as soon as something came).
  // False once the other side has closed or hung up.
  bool pump(int ms);
  // Waits until text appears after the read position; on success the position moves
  // past it. False on time-out or when the other side is gone.
  bool expect(std::string_view text, int timeoutMs = 5000);
  // Reads for ms milliseconds and keeps whatever came (for "nothing more arrives").
  void settle(int ms);
  // Moves the read position to the end of what has arrived.
  void skip() { cursor_ = data_.size(); }
  // What arrived after the read position.
  std::string fresh() const { return data_.substr(cursor_); }
  const std::string& all() const { return data_; }
  bool closed() const { return closed_; }

 private:
  int fd_;
  std::string data_;
  size_t cursor_ = 0;
  bool closed_ = false;
};

// Control characters and escapes made visible: "\e[0;37m", "\r\n", "\x07".
std::string visible(std::string_view bytes);

struct SpawnOptions {
  int rows = 25;
  int cols = 80;
  std::string cwd{};                  // empty: the test's own
  std::vector<std::string> env{};     // "NAME=value", added to (and overriding) the test's
                                      // environment, from which VEXION_* is removed
  std::vector<int> inheritFds{};      // descriptors the program keeps, at the same numbers
};

// A program running with a pseudo-terminal as its controlling terminal and stdio.
class PtyProcess {
 public:
  explicit PtyProcess(const std::vector<std::string>& argv, const SpawnOptions& options = {});
  ~PtyProcess();  // kills the program if it still runs
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }
  int master() const { return master_; }

  // Types bytes at the program (raw: "\r" is Enter, "\x1b[A" the up arrow).
  void send(std::string_view bytes);
  bool expectText(std::string_view text, int timeoutMs = 5000);
  Capture& output() { return output_; }

  // The terminal's screen after everything read so far.
  VtScreen& screen();
  // Output and screen for a failure message.
  std::string describe();

  void resize(int rows, int cols);
  void signal(int sig);

  // The exit code (128 + n when killed by signal n); -1 when it had not ended within
  // the time, in which case it is killed.
  int waitExit(int timeoutMs = 5000);
  bool running();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  Capture output_;
  VtScreen screen_;
  size_t fed_ = 0;
  int status_ = -1;
  bool reaped_ = false;
};

// A pseudo-terminal standing in for a caller's line: the program opens slavePath()
// (e.g. "COMDEVICE 1 <path>"), the test talks through the master. Raw mode, so
// bytes pass unchanged. The test keeps the slave open too until closeSlave(), so
// nothing is lost before the program opens it.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& slavePath() const { return slavePath_; }
  int master() const { return master_; }
  void closeSlave();
  // Drops the line: the program sees the hang-up.
  void hangUp();

  void send(std::string_view bytes);
  bool expect(std::string_view text, int timeoutMs = 5000) { return received_.expect(text, timeoutMs); }
  Capture& received() { return received_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  Capture received_;
};

// A connected socket pair: childFd() is inheritable (pass it in SpawnOptions::
// inheritFds and name it in the drop file), the test uses the other end.
class SocketPair {
 public:
  SocketPair();
  ~SocketPair();
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;

  int childFd() const { return child_; }
  // Closes the test's copy of the program's end (after spawning).
  void closeChildEnd();
  void hangUp();

  void send(std::string_view bytes);
  bool expect(std::string_view text, int timeoutMs = 5000) { return received_.expect(text, timeoutMs); }
  Capture& received() { return received_; }

 private:
  int mine_ = -1;
  int child_ = -1;
  Capture received_;
};

// A fresh game directory under $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;  // empty when missing
  bool exists(const std::string& name) const;
  // Copies the shipped defaults (the source tree's defaults/ folder) in.
  void seedDefaults() const;

 private:
  std::string path_;
};

}  // namespace vx::test
