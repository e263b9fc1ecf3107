/*
 * Runs a console program on a thread of its own against an in-memory backend, while the test's
 * thread feeds it input, waits for it and stops it. The two meet in State, whose mutex and
 * condition variable cover the idle and finished flags and the result. With the script used up the
 * program sleeps in Idle, and the input methods add to the backend and wake it. Stop sets a flag
 * that the backend's hooks turn into an exception, which unwinds the program into Run.
 */
#include "support/program_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/base/program_end.h"
#include "support/screen_asserts.h"

namespace taplog {
namespace {

// Thrown out of the program's console calls to stop it; the program has no
// name for it, so only a catch (...) can hold it up, and the next console
// call throws it again.
struct DriverStop {};

}  // namespace

// Shared with the program's thread, which keeps it alive should it have to
// be left running past the time limit.
struct ProgramDriver::State {
  Console con;
  MemoryBackend backend;
  std::chrono::seconds timeLimit{20};

  std::mutex mutex;
  std::condition_variable changed;
  bool idle = false;      // waiting for input with the script used up
  bool finished = false;  // the thread is done
  bool endedByItself = false;
  std::optional<int> exitCode;
  std::string failure;
  // Atomic because the checkpoint hook reads it without taking the mutex.
  std::atomic<bool> stop{false};
  std::thread thread;

  // Runs on the program's thread when it waits and the script is used up.
  void Idle() {
    std::unique_lock<std::mutex> lock(mutex);
    idle = true;
    changed.notify_all();
    // The wait gives up the mutex while asleep, so the test can add input or set stop; the
    // condition is tested again at each wake, so a stray one changes nothing.
    changed.wait(lock, [&] { return stop.load() || backend.ScriptLeft(); });
    idle = false;
    if (stop) throw DriverStop{};
  }

  void Finish(std::optional<int> code, bool byItself, std::string message) {
    std::lock_guard<std::mutex> lock(mutex);
    exitCode = code;
    endedByItself = byItself;
    failure = std::move(message);
    finished = true;
    changed.notify_all();
  }

  // An exception leaving a thread's function would end the whole test process, so each way out of
  // the program becomes a call of Finish. DriverStop passes an empty message, so a stopped program
  // is not reported as failed.
  static void Run(std::shared_ptr<State> state, Program program) {
    try {
      int code = program(state->con);
      state->Finish(code, true, "");
    } catch (const ProgramEnd& end) {
      state->Finish(end.exitCode, true, "");
    } catch (const DriverStop&) {
      state->Finish(std::nullopt, false, "");
    } catch (const std::exception& e) {
      state->Finish(std::nullopt, false, e.what());
    } catch (...) {
      state->Finish(std::nullopt, false, "an exception of unknown type");
    }
  }
};

ProgramDriver::ProgramDriver(Program program, int timeLimitSeconds)
    : ProgramDriver(std::move(program), nullptr, timeLimitSeconds) {}

ProgramDriver::ProgramDriver(Program program, const std::function<void(MemoryBackend&)>& prepare,
                             int timeLimitSeconds)
    : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.timeLimit = std::chrono::seconds(timeLimitSeconds);
  AttachBackend(s.con, s.backend);
  // Runs before the hooks are set: the wrapper below must capture the checkpoint prepare leaves,
  // while a whenScriptUsedUp set there is replaced.
  if (prepare) prepare(s.backend);
  s.backend.whenScriptUsedUp = [&s] { s.Idle(); };
  // A checkpoint that prepare set runs too, after the driver's own.
  s.backend.checkpoint = [&s, own = s.backend.checkpoint] {
    if (s.stop) throw DriverStop{};
    if (own) own();
  };
  // Started last, so that the program finds the backend and both hooks in place at its first
  // console call.
  s.thread = std::thread(State::Run, state_, std::move(program));
}

ProgramDriver::~ProgramDriver() {
  Stop();
  if (!state_->failure.empty()) {
    ADD_FAILURE() << "the program ended with an exception: " << state_->failure;
  }
}

void ProgramDriver::Stop() {
  State& s = *state_;
  // Already joined or detached, as when the destructor follows a test's own Stop.
  if (!s.thread.joinable()) return;
  std::unique_lock<std::mutex> lock(s.mutex);
  // Set under the mutex; otherwise Idle could find stop false, miss the notify and then go to
  // sleep.
  s.stop = true;
  s.changed.notify_all();
  if (!s.changed.wait_for(lock, s.timeLimit, [&] { return s.finished; })) {
    lock.unlock();
    ADD_FAILURE() << "the program did not stop within " << s.timeLimit.count()
                  << " s of being asked to (a loop that calls no console operation?); "
                     "it is left running";
    // Destroying a joinable std::thread would end the process. The detached thread still holds its
    // own shared_ptr to the State.
    s.thread.detach();
    return;
  }
  lock.unlock();
  s.thread.join();
}

ProgramDriver& ProgramDriver::Type(const std::string& text) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->backend.Type(text);
  state_->changed.notify_all();
  return *this;
}

ProgramDriver& ProgramDriver::Press(int key) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->backend.Press(key);
  state_->changed.notify_all();
  return *this;
}

ProgramDriver& ProgramDriver::PressWithAlt(int key) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->backend.PressWithAlt(key);
  state_->changed.notify_all();
  return *this;
}

ProgramDriver& ProgramDriver::AltDown() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->backend.AltDown();
  state_->changed.notify_all();
  return *this;
}

ProgramDriver& ProgramDriver::AltUp() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->backend.AltUp();
  state_->changed.notify_all();
  return *this;
}

ProgramDriver& ProgramDriver::AltTap() { return AltDown().AltUp(); }

ProgramDriver& ProgramDriver::TypeAhead(const std::string& text) {
  std::vector<int> keys;
  // By way of unsigned char, so codes above 127 stay positive: 0xE1 becomes 225, not -31, which
  // would fall among negative key codes such as F10's -68.
  for (char ch : text) keys.push_back(static_cast<unsigned char>(ch));
  return TypeAhead(keys);
}

ProgramDriver& ProgramDriver::TypeAhead(const std::vector<int>& keys) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->backend.TypeAhead(keys);
  state_->changed.notify_all();
  return *this;
}

bool ProgramDriver::WaitIdle() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  // idle alone is not enough: just after Type it is still true until the program's thread wakes,
  // and the unread script shows that the program has work left.
  bool settled = s.changed.wait_for(lock, s.timeLimit, [&] {
    return s.finished || (s.idle && !s.backend.ScriptLeft());
  });
  if (!settled) {
    ADD_FAILURE() << "the program neither waited for a key nor ended within "
                  << s.timeLimit.count() << " s (a loop polling with ReadKey or KeyReady "
                     "instead of waiting?)";
  }
  return settled;
}

int ProgramDriver::WaitEnd() {
  if (!WaitIdle()) return -1;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->finished) {
    ADD_FAILURE() << "the program waits for a key instead of ending\n" << ScreenText(state_->con);
    return -1;
  }
  // A program ended by an escaped exception has no exit code and gives -1 here; the destructor
  // reports the exception.
  return state_->exitCode.value_or(-1);
}

bool ProgramDriver::ended() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->finished && state_->endedByItself;
}

std::optional<int> ProgramDriver::exitCode() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->exitCode;
}

std::string ProgramDriver::failure() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->failure;
}

const Console& ProgramDriver::screen() { return console(); }

Console& ProgramDriver::console() {
  WaitIdle();
  return state_->con;
}

MemoryBackend& ProgramDriver::backend() {
  WaitIdle();
  return state_->backend;
}

}  // namespace taplog
