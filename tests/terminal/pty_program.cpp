/*
 * Starts a program on a new pseudo-terminal and plays the terminal through its master side. Bytes
 * from the program are collected only inside ReadSome, which WaitForOutput and WaitExit call in a
 * loop, so between those calls the program can fill the terminal and block. The collected output
 * is never consumed, so a search can match old text unless it is given a later start. Looking at a
 * process's current system call goes through /proc and reads no output.
 */
#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace taplog {
namespace {

constexpr int kLookMs = 20;

using Clock = std::chrono::steady_clock;

// Rounds down: with 0.9 ms left it gives 0, which callers take as expired.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void SetSize(int fd, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(fd, TIOCSWINSZ, &size);
}

// The environment for the program: this one with TERM and COLORTERM as the
// options say.
std::vector<std::string> ProgramEnvironment(const PtyOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // The "=" is part of the comparison, so a variable such as TERMINFO is kept.
    if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "COLORTERM=", 10) != 0) {
      env.push_back(*e);
    }
  }
  env.push_back("TERM=" + options.term);
  if (!options.colorTerm.empty()) env.push_back("COLORTERM=" + options.colorTerm);
  return env;
}

}  // namespace

PtyProgram::PtyProgram(const std::string& path, const PtyOptions& options) {
  // O_CLOEXEC keeps the master out of the executed program; a copy there would hold the terminal
  // open after CloseTerminal.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  char slaveName[128];
  if (ptsname_r(master_, slaveName, sizeof slaveName) != 0) return;
  SetSize(master_, options.columns, options.rows);

  // Everything the child needs is made before fork, so that the child only
  // makes async-signal-safe calls.
  std::vector<std::string> env = ProgramEnvironment(options);
  std::vector<char*> envp;
  // These pointers lead into env's strings, so env must stay unchanged until the fork.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};
  sigset_t hangup;
  sigemptyset(&hangup);
  sigaddset(&hangup, SIGHUP);

  pid_ = fork();
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can take one with TIOCSCTTY, so setsid
    // comes first.
    setsid();
    int slave = open(slaveName, O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    // The blocked mask survives execve.
    if (options.blockHangupSignal) sigprocmask(SIG_BLOCK, &hangup, nullptr);
    execve(argv[0], argv, envp.data());
    // A failed exec appears only as exit status 127 from WaitExit; started() is true all the same.
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  // Once WaitExit has reaped the child its pid may belong to another process, so it must not be
  // killed.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// On a closed terminal poll returns at once, so those paths sleep up to kLookMs to keep the
// callers' loops from spinning.
bool PtyProgram::ReadSome(int timeoutMs) {
  if (master_ < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, kLookMs)));
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  if (!(p.revents & POLLIN)) {
    // The program's side is closed (it has ended): nothing more will come.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, kLookMs)));
    return false;
  }
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, kLookMs)));
    return false;
  }
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool PtyProgram::WaitForOutput(const std::string& text, int timeoutMs, size_t from) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (from <= output_.size() && output_.find(text, from) != std::string::npos) return true;
    int left = MsLeft(deadline);
    if (left == 0) return false;
    ReadSome(left);
  }
}

void PtyProgram::Send(const std::string& bytes) {
  size_t done = 0;
  while (master_ >= 0 && done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void PtyProgram::Resize(int columns, int rows) {
  if (master_ >= 0) SetSize(master_, columns, rows);
}

void PtyProgram::CloseTerminal() {
  if (master_ >= 0) close(master_);
  // With -1, Send and Resize do nothing and the destructor does not close the descriptor twice.
  master_ = -1;
}

bool WaitInSystemCall(pid_t pid, const std::vector<long>& numbers, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int inARow = 0;
  while (inARow < 3) {
    if (MsLeft(deadline) == 0) return false;
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long current = -1;
    bool in = (file >> current) &&
              std::find(numbers.begin(), numbers.end(), current) != numbers.end();
    // One miss starts the count again: hit, hit, miss, hit leaves 1. An unreadable file or the
    // word "running" instead of a number is a miss.
    inARow = in ? inARow + 1 : 0;
    if (inARow < 3) std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
  }
  return true;
}

bool WaitForInput(pid_t pid, int timeoutMs) {
  return WaitInSystemCall(pid, {SYS_poll, SYS_ppoll}, timeoutMs);
}

bool PtyProgram::WaitInSystemCall(long number, int timeoutMs) {
  return taplog::WaitInSystemCall(pid_, {number}, timeoutMs);
}

int PtyProgram::WaitExit(int timeoutMs) {
  if (pid_ <= 0) return -1;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // Collects what the program wrote just before it ended.
      while (ReadSome(0)) {
      }
      return status;
    }
    int left = MsLeft(deadline);
    if (left == 0) return -1;
    // Reading here lets a program blocked on a full terminal finish; short waits bring waitpid
    // round again soon.
    ReadSome(std::min(left, kLookMs));
  }
}

}  // namespace taplog
