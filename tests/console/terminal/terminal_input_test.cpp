// Decoded terminal input -> the console's input events: the Alt keys of the
// kitty protocol, and Alt marks elsewhere.
#include <gtest/gtest.h>

#include "console/screen/keys.h"
#include "console/terminal/terminal_backend.h"

namespace taplog {
namespace {

using Kind = DecodedInput::Kind;

DecodedInput Key(int key, bool alt = false) {
  DecodedInput d;
  d.key = key;
  d.alt = alt;
  return d;
}

DecodedInput Alt(Kind kind, int side = kKittyLeftAlt) {
  DecodedInput d;
  d.kind = kind;
  d.value = side;
  return d;
}

std::string Events(const std::vector<DecodedInput>& decoded, bool kitty) {
  unsigned down = 0;
  std::deque<InputEvent> pending;
  AddInputEvents(decoded, kitty, down, pending);
  std::string text;
  for (const InputEvent& e : pending) {
    if (!text.empty()) text += " ";
    if (e.kind == InputEvent::Kind::kAltDown) text += "down";
    if (e.kind == InputEvent::Kind::kAltUp) text += "up";
    if (e.kind == InputEvent::Kind::kKey) text += std::to_string(e.key) + (e.alt ? "+alt" : "");
  }
  return text;
}

TEST(TerminalInput, KittyAltKeys) {
  struct Case {
    std::vector<DecodedInput> decoded;
    std::string events;
  } cases[] = {
      // A lone left Alt.
      {{Alt(Kind::kAltPress), Alt(Kind::kAltRelease)}, "down up"},
      // Both Alt keys: down at the first press, up at the last release.
      {{Alt(Kind::kAltPress), Alt(Kind::kAltPress, kKittyRightAlt), Alt(Kind::kAltRelease),
        Alt(Kind::kAltRelease, kKittyRightAlt)},
       "down up"},
      // Alt-X: the key's mark is not needed, the Alt keys say it all.
      {{Alt(Kind::kAltPress), Key(kKeyAltX, true), Alt(Kind::kAltRelease)}, "down -45 up"},
      // A missed press, and a missed release, mended from the key's marks.
      {{Key(kKeyAltX, true), Key('a')}, "down -45 up 97"},
      // Leaving the window releases Alt; a release without a press is nothing.
      {{Alt(Kind::kAltPress), Alt(Kind::kFocusOut), Alt(Kind::kAltRelease)}, "down up"},
  };
  for (const Case& c : cases) EXPECT_EQ(Events(c.decoded, true), c.events);
}

TEST(TerminalInput, WithoutKittyKeysKeepTheirAltMark) {
  EXPECT_EQ(Events({Key(kKeyAltX, true), Key(kKeyF10)}, false), "-45+alt -68");
  // Alt keys that a terminal reports all the same are taken.
  EXPECT_EQ(Events({Alt(Kind::kAltPress), Alt(Kind::kAltRelease)}, false), "down up");
}

}  // namespace
}  // namespace taplog
