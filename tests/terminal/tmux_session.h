// A tmux server and session of the test's own (a private socket), with an
// interactive shell in its one pane (TERM=tmux-256color, as tmux sets it by
// default, and no COLORTERM, whatever the test's own terminal says), for
// running a program on a real terminal: type into it, read the screen back,
// resize it, and signal the program. Every wait polls with a deadline;
// nothing sleeps for a fixed time. The server and its socket file go with
// the session.
#pragma once

#include <string>
#include <vector>

namespace taplog {

// False when there is no tmux to run.
bool TmuxAvailable();

class TmuxSession {
 public:
  // A session of columns x rows whose shell starts in folder.
  TmuxSession(int columns, int rows, const std::string& folder);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Starts program from the shell; its pid lands in <folder>/pid and
  // "rc=<status>" is printed when it ends (by a plain sh around it, since
  // bash drops the rest of a command line whose job died of SIGINT).
  void StartProgram(const std::string& program);
  // Starts program as a job of the interactive shell itself, for job
  // control (a stop shows as "Stopped", fg resumes it); no "rc=" line.
  void StartJob(const std::string& program);
  int ProgramPid();  // waits for the pid file; 0 when it does not come

  // From now on everything the pane's programs write is appended to file
  // (tmux pipe-pane), escape sequences and all.
  void RecordOutput(const std::string& file);
  // The recording once it holds text ("" when it does not within 10 s).
  std::string Recorded(const std::string& text);

  void SendKeys(const std::vector<std::string>& keyNames);  // tmux key names
  void SendText(const std::string& text);                   // literally
  void SendHex(const std::string& hexBytes);                // raw bytes, "1b 5b 41"
  void Resize(int columns, int rows);

  std::string Screen();          // the pane's characters, UTF-8
  std::string ScreenWithColours();  // ... with SGR sequences
  std::string Show(const std::string& format);  // tmux display -p (e.g. "#{alternate_on}")

  // Polls the screen until it contains text; false after timeoutMs.
  bool WaitFor(const std::string& text, int timeoutMs = 10000);
  // Polls until Show(format) equals value.
  bool WaitForShow(const std::string& format, const std::string& value, int timeoutMs = 10000);

 private:
  std::string Tmux(std::vector<std::string> args, int* status = nullptr);

  std::string socket_;
  std::string socketPath_;  // the socket file, removed with the server
  std::string folder_;
  std::string recording_;
  bool started_ = false;
};

}  // namespace taplog
