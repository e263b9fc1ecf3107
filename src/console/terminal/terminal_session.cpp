#include "console/terminal/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace taplog {
namespace {

// What the signal handlers need, written by normal code only while the
// handlers cannot run (before they are armed, or with signals blocked).
struct SignalRecord {
  int fd = -1;
  termios saved{};
  char leave[256] = {};
  size_t leaveLength = 0;
  volatile sig_atomic_t active = 0;      // the terminal is in the program's modes
  volatile sig_atomic_t terminated = 0;  // the signal that asks the program to end
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  int wake[2] = {-1, -1};
};

SignalRecord record;
std::terminate_handler previousTerminate = nullptr;
bool hooksInstalled = false;

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void Wake() {
  if (record.wake[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(record.wake[1], &byte, 1);
    (void)ignored;
  }
}

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void RestoreNow() {
  if (!record.active) return;
  record.active = 0;
  WriteAll(record.fd, record.leave, record.leaveLength);
  tcsetattr(record.fd, TCSADRAIN, &record.saved);
}

termios RawMode(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;  // reads never block; poll() does the waiting
  raw.c_cc[VTIME] = 0;
  return raw;
}

void OnTermination(int sig) {
  int savedErrno = errno;
  RestoreNow();
  record.terminated = sig;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  record.resized = 1;
  Wake();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  record.continued = 1;
  Wake();
  errno = savedErrno;
}

void ArmStopHandler();

void OnStop(int) {
  int savedErrno = errno;
  RestoreNow();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  ArmStopHandler();
  record.continued = 1;
  Wake();
  errno = savedErrno;
}

void OnCrash(int sig) {
  RestoreNow();
  static const char kMessage[] = "taplog: fatal signal; terminal restored\n";
  WriteAll(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  raise(sig);  // the handler was reset: the default action follows
}

void Arm(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void ArmStopHandler() { Arm(SIGTSTP, OnStop, SA_RESTART); }

void ArmHandlers() {
  static std::vector<char> alternateStack(64 * 1024);
  stack_t stack;
  std::memset(&stack, 0, sizeof stack);
  stack.ss_sp = alternateStack.data();
  stack.ss_size = alternateStack.size();
  sigaltstack(&stack, nullptr);

  for (int sig : kTerminationSignals) Arm(sig, OnTermination, SA_RESETHAND);
  for (int sig : kCrashSignals) Arm(sig, OnCrash, SA_RESETHAND | SA_ONSTACK);
  Arm(SIGWINCH, OnResize, SA_RESTART);
  Arm(SIGCONT, OnContinue, SA_RESTART);
  ArmStopHandler();
  signal(SIGPIPE, SIG_IGN);
  if (!hooksInstalled) {
    hooksInstalled = true;
    std::atexit(RestoreNow);
    previousTerminate = std::set_terminate([] {
      RestoreNow();
      if (previousTerminate) previousTerminate();
      std::abort();
    });
  }
}

void DisarmHandlers() {
  for (int sig : kTerminationSignals) signal(sig, SIG_DFL);
  for (int sig : kCrashSignals) signal(sig, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
}

// Runs f with every signal blocked, so no handler sees the record half-written.
template <typename F>
void WithSignalsBlocked(F f) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  f();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

std::string EnterBytes(const TerminalModes& modes) {
  std::string enter = "\x1b[?1049h";
  if (!modes.linuxConsole) {
    // kitty: disambiguate (1), event types (2), all keys as escapes (8, which
    // reports the Alt keys themselves), associated text (16).
    enter += modes.kitty ? "\x1b[>27u\x1b[?1004h" : "\x1b[>4;1m";
    if (modes.metaWasReset) enter += "\x1b[?1036h";
  }
  return enter + "\x1b[?7l\x1b[?25l";
}

std::string LeaveBytes(const TerminalModes& modes) {
  std::string leave;
  if (!modes.linuxConsole) {
    leave += modes.kitty ? "\x1b[<u\x1b[?1004l" : "\x1b[>4m";
    if (modes.metaWasReset) leave += "\x1b[?1036l";
    leave += "\x1b[?2026l\x1b[0 q";
  }
  // The alternate screen was entered on every terminal, so it is left on
  // every terminal. Clearing it first is unseen where there is one, and on
  // a console without one (the Linux console ignores the mode) it leaves no
  // drawing of the program behind.
  return leave + "\x1b[0m\x1b[?7h\x1b[?25h\x1b[H\x1b[2J\x1b[?1049l";
}

void EnterRaw(TerminalSession& session) {
  termios raw = RawMode(session.saved);
  tcsetattr(session.fd, TCSADRAIN, &raw);
}

}  // namespace

ColourDepth ColourDepthFor(const char* term, const char* colorTerm) {
  const std::string name = term != nullptr ? term : "";
  const std::string colours = colorTerm != nullptr ? colorTerm : "";
  const std::string suffix = "-256color";
  if (name == "linux") return ColourDepth::kSixteen;
  if (colours == "truecolor" || colours == "24bit") return ColourDepth::kTrueColour;
  const bool names256 = name == "xterm-kitty" ||
                        (name.size() > suffix.size() &&
                         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
  return names256 ? ColourDepth::k256 : ColourDepth::kSixteen;
}

bool OpenTerminalSession(TerminalSession& session, std::string& error) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "taplog needs a terminal: /dev/tty cannot be opened (" +
            std::string(std::strerror(errno)) + ")";
    return false;
  }
  if (tcgetattr(fd, &session.saved) != 0) {
    error = "taplog needs a terminal: " + std::string(std::strerror(errno));
    close(fd);
    return false;
  }
  const char* term = std::getenv("TERM");
  session.modes.linuxConsole = term != nullptr && std::strcmp(term, "linux") == 0;
  session.modes.colours = ColourDepthFor(term, std::getenv("COLORTERM"));
  session.fd = fd;
  if (record.wake[0] < 0 && pipe2(record.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    record.wake[0] = record.wake[1] = -1;
  }
  WithSignalsBlocked([&] {
    record.fd = fd;
    record.saved = session.saved;
    record.leaveLength = 0;  // nothing to undo but the settings until the screen is entered
    record.terminated = record.resized = record.continued = 0;
    record.active = 1;
    ArmHandlers();
  });
  EnterRaw(session);
  return true;
}

void EnterProgramScreen(TerminalSession& session) {
  std::string leave = LeaveBytes(session.modes);
  bool enter = false;
  WithSignalsBlocked([&] {
    if (record.terminated) return;  // asked to end already: the screen stays as it is
    std::memcpy(record.leave, leave.data(), leave.size());
    record.leaveLength = leave.size();
    record.active = 1;
    enter = true;
  });
  if (!enter) return;
  WriteTerminal(session, EnterBytes(session.modes));
  session.entered = true;
}

void ReenterAfterStop(TerminalSession& session) {
  if (session.fd < 0) return;
  if (record.active) {  // stopped without our handler (SIGSTOP): only the settings may differ
    EnterRaw(session);
    return;
  }
  tcgetattr(session.fd, &session.saved);  // the shell may have changed them meanwhile
  WithSignalsBlocked([&] { record.saved = session.saved; });
  EnterRaw(session);
  record.active = 1;
  WriteTerminal(session, EnterBytes(session.modes));
}

void CloseTerminalSession(TerminalSession& session) {
  if (session.fd < 0) return;
  WithSignalsBlocked([&] {
    RestoreNow();
    DisarmHandlers();
    record.fd = -1;
  });
  close(session.fd);
  session.fd = -1;
  session.entered = false;
}

void WriteTerminal(const TerminalSession& session, const std::string& bytes) {
  // A signal handler may give the terminal back while a write waits for the
  // terminal to read; the rest of the frame must not land on the restored
  // screen, so writing stops as soon as the program's modes are gone.
  const char* data = bytes.data();
  size_t length = bytes.size();
  while (length > 0 && session.fd >= 0 && record.active) {
    ssize_t n = write(session.fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void TerminalSize(const TerminalSession& session, int& columns, int& rows) {
  winsize size;
  std::memset(&size, 0, sizeof size);
  if (session.fd >= 0 && ioctl(session.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
    return;
  }
  columns = 80;
  rows = 25;
}

int TerminationSignal() { return record.terminated; }

bool TakeResized() {
  if (!record.resized) return false;
  record.resized = 0;
  return true;
}

bool TakeContinued() {
  if (!record.continued) return false;
  record.continued = 0;
  return true;
}

int WakeFd() { return record.wake[0]; }

void DrainWakeFd() {
  char buffer[64];
  while (record.wake[0] >= 0 && read(record.wake[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace taplog
