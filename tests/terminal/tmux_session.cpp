/*
 * Drives a private tmux server by running the tmux command line once per operation and reading
 * back what it prints. Session calls go through Tmux(), which adds the socket name, to Run(),
 * which forks, executes and collects the output. Waits rest on Poll(), which repeats a check, such
 * as a screen capture, until it holds or time runs out. Some calls share a file and so need an
 * order: StartProgram or StartJob before ProgramPid, RecordOutput before Recorded.
 */
#include "tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace taplog {
namespace {

constexpr int kPollMs = 20;

// Runs argv, returns its standard output; status gets the exit status.
std::string Run(const std::vector<std::string>& argv, int* status) {
  int out[2];
  if (pipe(out) != 0) return std::string();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    unsetenv("TMUX");  // a test run inside tmux must not talk to that server
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; 127 is the shell's status for a command not found, and it
    // makes TmuxAvailable() false. _exit keeps the forked copy from flushing the parent's buffered
    // output a second time.
    _exit(127);
  }
  // The parent's own write end must be closed first, or read() below would never see the end of
  // the output.
  close(out[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(out[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // -1 means the child died of a signal; real exit statuses are 0 to 255.
  if (status) *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return output;
}

template <typename Check>
bool Poll(int timeoutMs, Check check) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The check comes before the deadline, so it runs at least once even with a timeout of 0.
    if (check()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

bool TmuxAvailable() {
  int status = -1;
  Run({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxSession::TmuxSession(int columns, int rows, const std::string& folder) : folder_(folder) {
  // The counter keeps sessions of one process apart, the pid those of test processes running side
  // by side.
  static std::atomic<int> sessions{0};
  socket_ = "taplog-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
  int status = -1;
  Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", std::to_string(columns), "-y",
        std::to_string(rows), "-c", folder,
        "env -u COLORTERM TERM=tmux-256color PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile "
        "-i"},
       &status);
  started_ = status == 0 && WaitFor("$", 10000);
  // Asked for even when the prompt never came, so that the destructor can still remove the socket
  // file.
  if (status == 0) socketPath_ = Show("#{socket_path}");
}

// tmux leaves the socket file of a killed server in its folder.
TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
  if (!socketPath_.empty()) std::remove(socketPath_.c_str());
}

std::string TmuxSession::Tmux(std::vector<std::string> args, int* status) {
  args.insert(args.begin(), {"tmux", "-L", socket_});
  return Run(args, status);
}

void TmuxSession::StartProgram(const std::string& program) {
  // The escaped \$\$ is expanded by the inner sh, and exec then puts the program in that same
  // process, so the pid written is the program's. The typed line itself shows "rc=$?", which a
  // wait for "rc=0" does not match.
  SendText("sh -c 'sh -c \"echo \\$\\$ > pid; exec " + program + "\"; echo rc=$?'");
  SendKeys({"Enter"});
}

void TmuxSession::StartJob(const std::string& program) {
  SendText("sh -c 'echo $$ > pid; exec " + program + "'");
  SendKeys({"Enter"});
}

int TmuxSession::ProgramPid() {
  int pid = 0;
  Poll(10000, [&] {
    std::ifstream file(folder_ + "/pid");
    // The file can exist before the number is in it, so an empty read counts as not there yet.
    return static_cast<bool>(file >> pid) && pid > 0;
  });
  return pid;
}

void TmuxSession::RecordOutput(const std::string& file) {
  recording_ = file;
  Tmux({"pipe-pane", "-t", "t", "cat >> '" + file + "'"});
}

std::string TmuxSession::Recorded(const std::string& text) {
  std::string recorded;
  bool found = Poll(10000, [&] {
    std::ifstream in(recording_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    recorded = bytes.str();
    return recorded.find(text) != std::string::npos;
  });
  return found ? recorded : std::string();
}

void TmuxSession::SendKeys(const std::vector<std::string>& keyNames) {
  std::vector<std::string> args = {"send-keys", "-t", "t"};
  args.insert(args.end(), keyNames.begin(), keyNames.end());
  Tmux(args);
}

// With -l a text such as "Enter" is typed as five letters instead of pressing the key.
void TmuxSession::SendText(const std::string& text) { Tmux({"send-keys", "-t", "t", "-l", text}); }

void TmuxSession::SendHex(const std::string& hexBytes) {
  std::vector<std::string> args = {"send-keys", "-t", "t", "-H"};
  std::istringstream in(hexBytes);
  for (std::string byte; in >> byte;) args.push_back(byte);
  Tmux(args);
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::Screen() { return Tmux({"capture-pane", "-p", "-t", "t"}); }

std::string TmuxSession::ScreenWithColours() {
  return Tmux({"capture-pane", "-p", "-e", "-t", "t"});
}

std::string TmuxSession::Show(const std::string& format) {
  return Trimmed(Tmux({"display", "-p", "-t", "t", format}));
}

bool TmuxSession::WaitFor(const std::string& text, int timeoutMs) {
  return Poll(timeoutMs, [&] { return Screen().find(text) != std::string::npos; });
}

bool TmuxSession::WaitForShow(const std::string& format, const std::string& value,
                              int timeoutMs) {
  return Poll(timeoutMs, [&] { return Show(format) == value; });
}

}  // namespace taplog
