/*
 * Lends the local terminal to a shell program and waits until it ends. run() suspends the console,
 * tries the candidates in order until one starts, then resumes the console, whether or not any of
 * them ran.
 */
#include "platform/posix/PosixShell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

PosixShell::PosixShell(HostConsole& console, std::string comspec, std::string shell) : console_(console) {
  for (std::string* p : {&comspec, &shell})
    if (!p->empty()) candidates_.push_back(std::move(*p));
  candidates_.push_back("/bin/sh");
}

namespace {

// Starts program with an empty command line; -1 when it cannot be started.
pid_t startProgram(const std::string& program) {
  // A pipe closed on exec tells whether exec succeeded.
  int status[2];
  // A successful exec closes the write end, so the parent reads 0 bytes; a failed one sends its
  // errno, so the parent reads more than 0.
  if (pipe2(status, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(status[0]);
    close(status[1]);
    return -1;
  }
  if (pid == 0) {
    // Ignored signals and the blocked mask survive exec, so both are reset for the new program.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    int error = errno;
    [[maybe_unused]] ssize_t n = write(status[1], &error, sizeof error);
    _exit(127);
  }
  // While the parent held its own write end open, the read below would never see end of file.
  close(status[1]);
  int error = 0;
  ssize_t n;
  while ((n = read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(status[0]);
  if (n > 0) {
    // Reaps the child whose exec failed, so that no zombie remains before the next candidate.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return pid;
}

}  // namespace

bool PosixShell::run() {
  if (console_.headless()) return false;
  // While the shell has the terminal, its CTRL-C and CTRL-\ are its own business.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  console_.suspend();
  bool ran = false;
  for (const std::string& program : candidates_) {
    pid_t pid = startProgram(program);
    if (pid < 0) continue;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ran = true;
    break;
  }
  console_.resume();

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return ran;
}

}  // namespace vx
