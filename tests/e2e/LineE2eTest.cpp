// The real vexion with its caller on every kind of line a board hands over: a
// pseudo-terminal named by COMDEVICE, a telnet socket from DOOR32.SYS and standard
// I/O, each through the FOSSIL service and the built-in driver. The caller's bytes
// of one short visit are the same on all of them, and every kind of hang-up ends
// the call cleanly.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/E2eSupport.h"

extern char** environ;

namespace vx::test {
namespace {

using Steady = std::chrono::steady_clock;

const std::string kMenuEnd = "]xit ? \x1b[1;37m";

std::string door32(int commType, int handle, const std::string& name) {
  return std::to_string(commType) + "\r\n" + std::to_string(handle) + "\r\n38400\r\nTHE COPPER KETTLE\r\n7\r\n" +
         name + "\r\n" + name + "\r\n50\r\n60\r\n1\r\n1\r\n";
}

// The caller's end of a line: bytes in, bytes out, and a way to hang up.
struct CallerEnd {
  std::function<void(const std::string&)> send;
  std::function<bool(const std::string&, int)> expect;
  std::function<void(int)> settle;
  std::function<const std::string&()> all;
  std::function<void()> hangUp;
};

// vexion with standard input and output on pipes, the sysop's console absent.
class PipeProcess {
 public:
  PipeProcess(const std::vector<std::string>& argv, const std::string& cwd) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "VEXION_", 7) != 0) envStrings.emplace_back(*e);
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings(argv);
    for (auto& s : argStrings) args.push_back(s.data());
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();  // no controlling terminal
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 2);
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      if (::chdir(cwd.c_str()) != 0) _exit(126);
      ::execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    ::fcntl(fromChild_, F_SETFL, O_NONBLOCK);
    received_.setFd(fromChild_);
  }
  ~PipeProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    closeInput();
    if (fromChild_ >= 0) ::close(fromChild_);
  }
  void send(const std::string& bytes) {
    if (toChild_ >= 0) {
      ASSERT_EQ(::write(toChild_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
  }
  void closeInput() {
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
  }
  Capture& received() { return received_; }
  pid_t pid() const { return pid_; }
  int waitExit(int ms) {
    const auto end = Steady::now() + std::chrono::milliseconds(ms);
    while (Steady::now() < end) {
      int status = 0;
      received_.pump(10);
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        received_.settle(100);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  bool reaped_ = false;
  Capture received_;
};

enum class Wire { Pty, Socket, StdioPty, StdioPipe };

// One caller's session on one kind of line with one driver.
class Session {
 public:
  Session(Wire wire, bool internal) : wire_(wire) {
    dir_.seedDefaults();
    std::vector<std::string> keys;
    if (internal) keys.push_back("INTERNAL");
    switch (wire) {
      case Wire::Pty:
        keys.push_back("BBSTYPE QUICK");
        keys.push_back("COMDEVICE 1 " + pty_.slavePath());
        dir_.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
        break;
      case Wire::Socket:
        keys.push_back("BBSTYPE DOOR32");
        dir_.write("door32.sys", door32(2, socket_.childFd(), "Ada Byron"));
        break;
      case Wire::StdioPty:
      case Wire::StdioPipe:
        keys.push_back("BBSTYPE QUICK");
        keys.push_back("STDIO");
        dir_.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
        break;
    }
    dir_.write("VEXION.CTL", controlFile(keys));
    std::vector<std::string> args{binPath("vexion")};
    if (wire != Wire::Socket) args.push_back("1");
    if (wire == Wire::StdioPipe) {
      pipe_ = std::make_unique<PipeProcess>(args, dir_.path());
    } else {
      SpawnOptions options;
      options.cwd = dir_.path();
      if (wire == Wire::Socket) options.inheritFds = {socket_.childFd()};
      process_ = std::make_unique<PtyProcess>(args, options);
      if (wire == Wire::Socket) socket_.closeChildEnd();
    }
  }

  Capture& caller() {
    switch (wire_) {
      case Wire::Pty: return pty_.received();
      case Wire::Socket: return socket_.received();
      case Wire::StdioPty: return process_->output();
      case Wire::StdioPipe: return pipe_->received();
    }
    return pty_.received();
  }
  // Enter as the caller's terminal sends it: a telnet client sends CR LF.
  void type(const std::string& keys) {
    switch (wire_) {
      case Wire::Pty: pty_.send(keys); break;
      case Wire::Socket: socket_.send(keys); break;
      case Wire::StdioPty: process_->send(keys); break;
      case Wire::StdioPipe: pipe_->send(keys); break;
    }
  }
  void enter(const std::string& keys) { type(wire_ == Wire::Socket ? keys + "\r\n" : keys + "\r"); }
  void hangUp() {
    switch (wire_) {
      case Wire::Pty: pty_.hangUp(); break;
      case Wire::Socket: socket_.hangUp(); break;
      case Wire::StdioPty: break;  // the sysop's terminal is the caller's: not hung up here
      case Wire::StdioPipe: pipe_->closeInput(); break;
    }
  }
  void signal(int sig) {
    if (process_) process_->signal(sig);
    if (pipe_) ::kill(pipe_->pid(), sig);
  }
  int waitExit(int ms) {
    const int code = process_ ? process_->waitExit(ms) : pipe_->waitExit(ms);
    caller().settle(200);
    return code;
  }
  // The sysop's screen, where the console has one.
  PtyProcess* local() { return wire_ == Wire::StdioPty ? nullptr : process_.get(); }
  std::string describe() {
    std::string s = "caller got: " + visible(caller().all());
    if (process_) s += "\n" + process_->describe();
    return s;
  }

 private:
  Wire wire_;
  TempDir dir_;
  PtyPair pty_;
  SocketPair socket_;
  std::unique_ptr<PtyProcess> process_;
  std::unique_ptr<PipeProcess> pipe_;
};

struct Variant {
  const char* name;
  Wire wire;
  bool internal;
};

const Variant kVariants[] = {
    {"PtyFossil", Wire::Pty, false},           {"PtyInternal", Wire::Pty, true},
    {"SocketFossil", Wire::Socket, false},     {"SocketInternal", Wire::Socket, true},
    {"StdioPtyFossil", Wire::StdioPty, false}, {"StdioPtyInternal", Wire::StdioPty, true},
    {"StdioPipeFossil", Wire::StdioPipe, false}, {"StdioPipeInternal", Wire::StdioPipe, true},
};

// The visit: the title menu, the instructions, the menu again, exit.
std::string visit(Session& s) {
  EXPECT_TRUE(s.caller().expect(kMenuEnd, 10000)) << s.describe();
  s.enter("R");
  EXPECT_TRUE(s.caller().expect("How to play Vextrion", 5000)) << s.describe();
  EXPECT_TRUE(s.caller().expect(kMenuEnd, 5000)) << s.describe();
  s.enter("E");
  EXPECT_EQ(0, s.waitExit(8000)) << s.describe();
  return s.caller().all();
}

// Runs one job per variant, all at once (each is its own program in its own game
// directory), so the whole matrix costs about one session's time.
void forEachVariant(const std::vector<Variant>& variants, const std::function<void(const Variant&, size_t)>& job) {
  std::vector<std::thread> threads;
  for (size_t i = 0; i < variants.size(); ++i) threads.emplace_back([&, i] { job(variants[i], i); });
  for (auto& t : threads) t.join();
}

TEST(LineE2e, ShortVisitGivesTheSameBytesOnEveryLineAndDriver) {
  const std::vector<Variant> all(std::begin(kVariants), std::end(kVariants));
  std::vector<std::string> streams(all.size());
  forEachVariant(all, [&](const Variant& v, size_t i) {
    Session s(v.wire, v.internal);
    streams[i] = visit(s);
  });
  const std::string& reference = streams[0];  // pseudo-terminal, FOSSIL
  EXPECT_NE(reference.find("\x1b[0;34m                             Version 7.6\r\n"), std::string::npos)
      << visible(reference);
  EXPECT_NE(reference.find("R\r\n"), std::string::npos) << visible(reference);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(visible(streams[i]), visible(reference)) << all[i].name;
}

// A hang-up on each line ends the call within 3 s, exit code 0, with the carrier
// message on the sysop's screen.
void expectCallEnds(Session& s, const std::function<void()>& hangUp, const std::string& what) {
  ASSERT_TRUE(s.caller().expect(kMenuEnd, 15000)) << what << s.describe();
  const auto start = Steady::now();
  hangUp();
  if (PtyProcess* local = s.local()) {
    EXPECT_TRUE(local->expectText("Carrier Dropped, returning to BBS.", 3000)) << what << s.describe();
  }
  EXPECT_EQ(0, s.waitExit(4000)) << what << s.describe();
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(3)) << what;
}

TEST(LineE2e, HangingUpEndsTheCall) {
  std::vector<Variant> variants;
  for (const auto& v : kVariants)
    if (v.wire != Wire::StdioPty) variants.push_back(v);  // that terminal is the program's own
  forEachVariant(variants, [](const Variant& v, size_t) {
    Session s(v.wire, v.internal);
    expectCallEnds(s, [&] { s.hangUp(); }, v.name);
  });
}

TEST(LineE2e, HangupAndTerminateSignalsEndTheCall) {
  const std::vector<Variant> all(std::begin(kVariants), std::end(kVariants));
  forEachVariant(all, [](const Variant& v, size_t i) {
    const int sig = i % 2 ? SIGTERM : SIGHUP;
    Session s(v.wire, v.internal);
    expectCallEnds(s, [&] { s.signal(sig); }, std::string(v.name) + (sig == SIGHUP ? " SIGHUP" : " SIGTERM"));
  });
}

TEST(LineE2eTelnet, NegotiationFromTheClientNeverReachesTheGame) {
  Session s(Wire::Socket, false);
  ASSERT_TRUE(s.caller().expect(kMenuEnd, 10000)) << s.describe();
  s.type(std::string("\xff\xfd\x01\xff\xfb\x03", 6));  // IAC DO ECHO, IAC WILL SUPPRESS-GO-AHEAD
  s.caller().settle(300);
  EXPECT_EQ(s.caller().fresh(), "") << "no echo of negotiation: " << visible(s.caller().fresh());
  s.enter("E");
  EXPECT_TRUE(s.caller().expect("E\r\n", 3000)) << s.describe();
  EXPECT_EQ(0, s.waitExit(8000)) << s.describe();
}

}  // namespace
}  // namespace vx::test
