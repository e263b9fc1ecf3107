/*
 * Queues scripted input under mutex_ and moves it to keyboard.pending when the console asks.
 * CollectInput takes only the typed-ahead entries at the front, while AwaitInput takes one entry
 * of either kind. Each console call defined here runs Check first, so a checkpoint that throws
 * leaves the state as it was.
 */
#include "console/screen/memory_backend.h"

#include <algorithm>

namespace taplog {

void MemoryBackend::Add(Entry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back(std::move(entry));
}

void MemoryBackend::Type(const std::string& text) {
  // The cast keeps codes above 127 positive where char is signed; negative numbers are keys
  // without a character.
  for (char ch : text) Press(static_cast<unsigned char>(ch));
}

void MemoryBackend::Press(int key) { Add({{{InputEvent::Kind::kKey, key, false}}, false}); }

void MemoryBackend::PressWithAlt(int key) {
  Add({{{InputEvent::Kind::kKey, key, true}}, false});
}

void MemoryBackend::AltDown() { Add({{{InputEvent::Kind::kAltDown, 0, false}}, false}); }

void MemoryBackend::AltUp() { Add({{{InputEvent::Kind::kAltUp, 0, false}}, false}); }

void MemoryBackend::TypeAhead(const std::vector<int>& keys) {
  Entry entry;
  entry.typedAhead = true;
  for (int key : keys) entry.events.push_back({InputEvent::Kind::kKey, key, false});
  Add(std::move(entry));
}

bool MemoryBackend::ScriptLeft() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !script_.empty();
}

void MemoryBackend::Check() {
  if (checkpoint) checkpoint();
}

void MemoryBackend::Present(const Console& con) {
  Check();
  shown = con.cells;
  cursorRow = con.cursorRow;
  cursorColumn = con.cursorColumn;
  cursorVisible = con.cursorVisible;
  cursorStart = con.cursorStart;
  cursorEnd = con.cursorEnd;
  ++frames;
}

void MemoryBackend::CollectInput() {
  Check();
  std::lock_guard<std::mutex> lock(mutex_);
  // Stops at the first ordinary entry, so typed-ahead keys queued behind it keep their place.
  while (!script_.empty() && script_.front().typedAhead) {
    for (const InputEvent& event : script_.front().events) keyboard.pending.push_back(event);
    script_.pop_front();
  }
}

void MemoryBackend::AwaitInput(int timeoutMs) {
  for (;;) {
    Check();
    if (keyboard.endCode >= 0) return;  // ended: nothing more comes
    {
      // The lock ends with this block, so whenScriptUsedUp can call Press, which locks mutex_
      // again, without deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      if (!script_.empty()) {
        for (const InputEvent& event : script_.front().events) {
          keyboard.pending.push_back(event);
        }
        script_.pop_front();
        return;
      }
    }
    if (timeoutMs == kNoWait) return;
    if (!whenScriptUsedUp) {
      if (timeoutMs == kWaitForKey) throw ScriptUsedUp();
      return;
    }
    // The next pass picks up an entry the callback added or an endCode it set; after neither, it
    // runs again.
    whenScriptUsedUp();
  }
}

int64_t MemoryBackend::Ticks() {
  Check();
  return tick;
}

void MemoryBackend::WaitUntilTick(int64_t until) {
  Check();
  // The clock never runs back: at tick 10, waiting until 7 leaves it at 10.
  tick = std::max(tick, until);
}

void MemoryBackend::Sound(int tune) {
  Check();
  sounds.push_back({tune, tick});
}

}  // namespace taplog
