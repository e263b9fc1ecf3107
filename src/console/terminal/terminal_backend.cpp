#include "console/terminal/terminal_backend.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <thread>

#include "console/base/cp437.h"
#include "console/screen/keys.h"

namespace taplog {
namespace {

constexpr int kProbeTimeoutMs = 1000;
constexpr double kTicksPerSecond = 18.2;

constexpr int kCtrlC = 3;
constexpr int kInterruptExitCode = 128 + SIGINT;

// The request for a larger window, each line cut to the window's width.
std::string TooSmallMessage(int columns, int rows) {
  const std::string lines[] = {
      "Please make the window at least 80 x 25 (it is " + std::to_string(columns) + " x " +
          std::to_string(rows) + ").",
      "q, Esc or Ctrl+C ends the program.",
  };
  std::string out = "\x1b[0m\x1b[2J";
  for (int i = 0; i < 2 && i < std::max(rows, 1); ++i) {
    std::string text = lines[i];
    if (static_cast<int>(text.size()) > columns) text.resize(std::max(columns, 0));
    out += "\x1b[" + std::to_string(i + 1) + ";1H" + text;
  }
  return out;
}

// The exit code for a key that ends the program from the request for a
// larger window, or -1 for any other key.
int EndingKeyCode(int key) {
  if (key == 'q' || key == 'Q' || key == kKeyEsc) return 0;
  if (key == kCtrlC) return kInterruptExitCode;
  return -1;
}

// With VMIN 0 an empty read means "no bytes" on a live terminal and "gone"
// on a hung-up one (which may send no SIGHUP: the signal can be blocked);
// poll() tells the two apart.
bool HungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n;
  do n = poll(&p, 1, 0); while (n < 0 && errno == EINTR);
  return n < 0 || (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)));
}

}  // namespace

TerminalBackend::TerminalBackend() : start_(std::chrono::steady_clock::now()) {}

TerminalBackend::~TerminalBackend() { Close(); }

bool TerminalBackend::Open(std::string& error) {
  if (!OpenTerminalSession(session_, error)) return false;
  renderer_.linuxConsole = session_.modes.linuxConsole;
  renderer_.colours = session_.modes.colours;
  if (!session_.modes.linuxConsole) Probe();
  EnterProgramScreen(session_);
  InvalidateRenderer(renderer_);
  return true;
}

void TerminalBackend::Close() { CloseTerminalSession(session_); }

int64_t TerminalBackend::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start_)
      .count();
}

// Asks for the kitty keyboard flags and xterm's metaSendsEscape, then for
// the device attributes; replies come in order, so DA1's ends the probe.
void TerminalBackend::Probe() {
  WriteTerminal(session_, "\x1b[?u\x1b[?1036$p\x1b[c");
  int64_t deadline = NowMs() + kProbeTimeoutMs;
  bool answered = false;
  std::vector<DecodedInput> decoded, keys;
  while (!answered && NowMs() < deadline && TerminationSignal() == 0) {
    pollfd p{session_.fd, POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, deadline - NowMs())));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    char buffer[256];
    ssize_t got = read(session_.fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    decoded.clear();
    DecodeBytes(decoder_, std::string(buffer, static_cast<size_t>(got)), NowMs(), decoded);
    for (const DecodedInput& d : decoded) {
      if (d.kind == DecodedInput::Kind::kKittyFlags) session_.modes.kitty = true;
      if (d.kind == DecodedInput::Kind::kModeReport && d.mode == 1036) {
        session_.modes.metaWasReset = d.value == 2;
      }
      if (d.kind == DecodedInput::Kind::kDeviceAttributes) answered = true;
      if (d.kind == DecodedInput::Kind::kKey) keys.push_back(d);
    }
  }
  AddInputEvents(keys, session_.modes.kitty, altKeysDown_, keyboard.pending);
}

// --- output ---

void TerminalBackend::Present(const Console& con) {
  frame_.cells = con.cells;
  frame_.cursorRow = con.cursorRow;
  frame_.cursorColumn = con.cursorColumn;
  frame_.cursorVisible = con.cursorVisible;
  frame_.cursorStart = con.cursorStart;
  frame_.cursorEnd = con.cursorEnd;
  haveFrame_ = true;
  HandleSignals();
  Draw();
}

void TerminalBackend::Draw() {
  if (!haveFrame_ || endingSignal_ != 0 || endRequest_ >= 0 || TerminationSignal() != 0) return;
  int columns, rows;
  TerminalSize(session_, columns, rows);
  if (columns < kScreenColumns || rows < kScreenRows) WaitForUsableSize(columns, rows);
  if (TerminationSignal() != 0) return;
  WriteTerminal(session_, RenderFrame(renderer_, frame_));
}

void TerminalBackend::Redraw() {
  InvalidateRenderer(renderer_);
  Draw();
}

// Shows the request for a larger window until the terminal is large enough,
// the program is asked to end (by a signal, or by q, Esc or Ctrl+C typed
// meanwhile: endRequest_), or the terminal is gone. Other keys typed blind
// are dropped.
void TerminalBackend::WaitForUsableSize(int columns, int rows) {
  WriteTerminal(session_, TooSmallMessage(columns, rows));
  InvalidateRenderer(renderer_);
  while (columns < kScreenColumns || rows < kScreenRows) {
    int64_t deadline = DecoderDeadline(decoder_);
    int wait = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    pollfd p[2] = {{session_.fd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    if (poll(p, WakeFd() >= 0 ? 2 : 1, wait) < 0 && errno != EINTR) return;
    std::vector<DecodedInput> decoded;
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[256];
      ssize_t got = read(session_.fd, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return;
      if (got > 0) {
        DecodeBytes(decoder_, std::string(buffer, static_cast<size_t>(got)), NowMs(), decoded);
      }
    }
    ExpireDecoder(decoder_, NowMs(), decoded);
    for (const DecodedInput& d : decoded) {
      if (d.kind == DecodedInput::Kind::kKey && EndingKeyCode(d.key) >= 0) {
        endRequest_ = EndingKeyCode(d.key);
        return;
      }
    }
    DrainWakeFd();
    if (TerminationSignal() != 0) return;
    // Back from a stop the terminal shows a fresh screen: the request is
    // written again, as after a resize.
    bool rewrite = TakeContinued();
    if (rewrite) ReenterAfterStop(session_);
    int newColumns, newRows;
    TerminalSize(session_, newColumns, newRows);
    if (TakeResized() || newColumns != columns || newRows != rows) rewrite = true;
    columns = newColumns;
    rows = newRows;
    if (rewrite && (columns < kScreenColumns || rows < kScreenRows)) {
      WriteTerminal(session_, TooSmallMessage(columns, rows));
    }
  }
  decoder_.held.clear();
}

// --- signals ---

void TerminalBackend::HandleSignals() {
  DrainWakeFd();
  if (int sig = TerminationSignal()) {
    endingSignal_ = sig;
    return;
  }
  bool redraw = false;
  if (TakeContinued()) {
    ReenterAfterStop(session_);
    redraw = true;
  }
  if (TakeResized()) redraw = true;
  if (redraw) Redraw();
}

// --- input ---

void AddInputEvents(const std::vector<DecodedInput>& decoded, bool kitty, unsigned& altKeysDown,
                    std::deque<InputEvent>& pending) {
  using Kind = DecodedInput::Kind;
  auto altEvent = [&](InputEvent::Kind kind) { pending.push_back({kind, 0, false}); };
  for (const DecodedInput& d : decoded) {
    unsigned side = d.value == kKittyRightAlt ? 2u : 1u;
    switch (d.kind) {
      case Kind::kKey:
        if (!kitty) {
          pending.push_back({InputEvent::Kind::kKey, d.key, d.alt});
          break;
        }
        if (d.alt && altKeysDown == 0) {
          altKeysDown = 1;
          altEvent(InputEvent::Kind::kAltDown);
        } else if (!d.alt && altKeysDown != 0) {
          altKeysDown = 0;
          altEvent(InputEvent::Kind::kAltUp);
        }
        pending.push_back({InputEvent::Kind::kKey, d.key, false});
        break;
      case Kind::kAltPress:
        if (altKeysDown == 0) altEvent(InputEvent::Kind::kAltDown);
        altKeysDown |= side;
        break;
      case Kind::kAltRelease:
        if (altKeysDown == 0) break;
        altKeysDown &= ~side;
        if (altKeysDown == 0) altEvent(InputEvent::Kind::kAltUp);
        break;
      case Kind::kFocusOut:
        if (altKeysDown != 0) altEvent(InputEvent::Kind::kAltUp);
        altKeysDown = 0;
        break;
      default:
        break;
    }
  }
}

// Reads what the terminal has sent; false when the terminal is gone.
bool TerminalBackend::ReadBytes() {
  std::vector<DecodedInput> decoded;
  for (;;) {
    char buffer[512];
    ssize_t got = read(session_.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) break;
    if (got <= 0) {
      if (got == 0 && !HungUp(session_.fd)) break;
      return false;
    }
    DecodeBytes(decoder_, std::string(buffer, static_cast<size_t>(got)), NowMs(), decoded);
    if (got < static_cast<ssize_t>(sizeof buffer)) break;
  }
  AddInputEvents(decoded, session_.modes.kitty, altKeysDown_, keyboard.pending);
  return true;
}

void TerminalBackend::Expire() {
  std::vector<DecodedInput> decoded;
  ExpireDecoder(decoder_, NowMs(), decoded);
  AddInputEvents(decoded, session_.modes.kitty, altKeysDown_, keyboard.pending);
}

// The input has ended for good: the console gives the program the exit code
// at this read and every later one.
void TerminalBackend::EndInput(int exitCode) { keyboard.endCode = exitCode; }

void TerminalBackend::LoseTerminal() {
  endingSignal_ = SIGHUP;
  EndInput(128 + SIGHUP);
}

void TerminalBackend::CollectInput() {
  if (keyboard.endCode >= 0) return;
  HandleSignals();
  if (endingSignal_ != 0) return EndInput(128 + endingSignal_);
  if (endRequest_ >= 0) return EndInput(endRequest_);
  if (!ReadBytes()) return LoseTerminal();
  Expire();
}

void TerminalBackend::AwaitInput(int timeoutMs) {
  CollectInput();
  if (keyboard.endCode >= 0) return;
  int64_t until = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
  while (keyboard.pending.empty()) {
    int64_t now = NowMs();
    if (until >= 0 && now >= until) return;
    int64_t wait = until < 0 ? -1 : until - now;
    int64_t deadline = DecoderDeadline(decoder_);
    if (deadline >= 0) wait = wait < 0 ? std::max<int64_t>(0, deadline - now)
                                       : std::min(wait, std::max<int64_t>(0, deadline - now));
    pollfd p[2] = {{session_.fd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    int n = poll(p, WakeFd() >= 0 ? 2 : 1, static_cast<int>(wait));
    if (n < 0 && errno != EINTR) return LoseTerminal();
    if (n > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p[0].revents & POLLIN))
      return LoseTerminal();
    CollectInput();
    if (keyboard.endCode >= 0) return;
  }
}

// --- clock and speaker ---

int64_t TerminalBackend::Ticks() {
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return static_cast<int64_t>(seconds * kTicksPerSecond);
}

void TerminalBackend::WaitUntilTick(int64_t tick) {
  auto at = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(tick / kTicksPerSecond));
  std::this_thread::sleep_until(at);
}

void TerminalBackend::Sound(int /*tune*/) { WriteTerminal(session_, "\a"); }

// --- the program on the terminal ---

std::string ScreenAsText(const std::vector<Cell>& cells) {
  std::vector<std::string> rows;
  for (int row = 0; row < kScreenRows; ++row) {
    std::string line;
    int lastNonBlank = -1;
    for (int column = 0; column < kScreenColumns; ++column) {
      const unsigned char ch = cells[row * kScreenColumns + column].ch;
      if (ch != ' ' && ch != 0) lastNonBlank = column;
    }
    for (int column = 0; column <= lastNonBlank; ++column) {
      line += Cp437Glyph(cells[row * kScreenColumns + column].ch);
    }
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::string& line : rows) text += line + "\n";
  return text;
}

int RunOnTerminal(const std::function<int(Console&)>& program) {
  TerminalBackend terminal;
  std::string error;
  if (!terminal.Open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int code = 1;
  std::string failure;
  std::vector<Cell> lastScreen;
  {
    Console con;
    AttachBackend(con, terminal);
    try {
      code = program(con);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "an unexpected error";
    }
    lastScreen = con.cells;
  }
  terminal.Close();
  // A program that ends on a message (a fatal screen, a declined question)
  // leaves it on the screen it goes back to, as a text-mode program would;
  // Quit clears the screen first, so it leaves nothing, and neither does an
  // end asked for from the request for a larger window.
  if (!terminal.EndingSignal() && !terminal.EndedFromTooSmallWindow()) {
    const std::string text = ScreenAsText(lastScreen);
    if (!text.empty()) (void)!write(STDOUT_FILENO, text.data(), text.size());
  }
  if (!failure.empty()) std::fprintf(stderr, "taplog stopped: %s\n", failure.c_str());
  if (int sig = terminal.EndingSignal()) {
    signal(sig, SIG_DFL);
    raise(sig);
  }
  return code;
}

}  // namespace taplog
