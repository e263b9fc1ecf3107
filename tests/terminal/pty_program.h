// A program on a pseudo-terminal of the test's own, for what tmux cannot
// show: a terminal that never answers, a terminal that is hung up without
// a SIGHUP, a terminal that stops reading. The test is the terminal: it
// reads every byte the program writes (only while it waits for output or for
// the end), types bytes, resizes the window and closes it.
//
// The program runs as the leader of a session of its own with the pty as its
// controlling terminal, TERM as the options say and no COLORTERM unless they
// give one. Every wait polls with a deadline; the destructor kills a program
// still running.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace taplog {

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  bool blockHangupSignal = false;  // the program starts with SIGHUP blocked
  std::string term = "xterm-256color";
  std::string colorTerm;           // COLORTERM, unset when empty
};

// Polls until process pid is inside one of the system calls (SYS_write,
// ...) at three looks in a row; false after timeoutMs.
bool WaitInSystemCall(pid_t pid, const std::vector<long>& numbers, int timeoutMs = 10000);
// ... inside poll or ppoll: waiting for input.
bool WaitForInput(pid_t pid, int timeoutMs = 10000);

class PtyProgram {
 public:
  PtyProgram(const std::string& path, const PtyOptions& options = PtyOptions());
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Everything the program has written so far (as far as it was read).
  const std::string& output() const { return output_; }

  // Reads until output holds text at or after from; false after timeoutMs.
  bool WaitForOutput(const std::string& text, int timeoutMs = 10000, size_t from = 0);
  void Send(const std::string& bytes);
  void Resize(int columns, int rows);
  // Closes the terminal's side: the program's terminal is hung up.
  void CloseTerminal();
  // Polls until the program is inside system call number (SYS_write, ...)
  // at three looks in a row; false after timeoutMs.
  bool WaitInSystemCall(long number, int timeoutMs = 10000);
  // Reads until the program ends; its wait status, or -1 after timeoutMs.
  int WaitExit(int timeoutMs = 10000);

 private:
  bool ReadSome(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
};

}  // namespace taplog
