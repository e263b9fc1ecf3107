// The key decoder against the byte sequences recorded from real terminals
// (xterm, kitty, VTE, tmux in their various modes), and the timing rules.
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "console/screen/keys.h"
#include "support/outside_files.h"

namespace taplog {
namespace {

using Kind = DecodedInput::Kind;

struct Decoded {
  std::vector<int> keys;
  std::vector<bool> alts;
  int altPresses = 0, altReleases = 0;
};

Decoded Collect(const std::vector<DecodedInput>& events) {
  Decoded d;
  for (const DecodedInput& e : events) {
    if (e.kind == Kind::kKey) {
      d.keys.push_back(e.key);
      d.alts.push_back(e.alt);
    }
    if (e.kind == Kind::kAltPress) ++d.altPresses;
    if (e.kind == Kind::kAltRelease) ++d.altReleases;
  }
  return d;
}

// Feeds each chunk as one read, 10 ms apart, then lets the time run out.
Decoded DecodeChunks(const std::vector<std::string>& chunks) {
  KeyDecoder decoder;
  std::vector<DecodedInput> events;
  int64_t now = 1000;
  for (const std::string& chunk : chunks) {
    DecodeBytes(decoder, chunk, now, events);
    now += 10;
  }
  ExpireDecoder(decoder, now + 1000, events);
  EXPECT_TRUE(decoder.held.empty());
  return Collect(events);
}

Decoded DecodeAll(const std::string& bytes) { return DecodeChunks({bytes}); }

std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string Codes(const std::vector<int>& keys) {
  std::string text;
  for (int key : keys) text += (text.empty() ? "" : " ") + std::to_string(key);
  return text.empty() ? "(none)" : text;
}

// tmux's key names -> the names the X terminal recordings use.
std::string CommonName(std::string name) {
  static const std::map<std::string, std::string> kNames = {
      {"PPage", "Prior"}, {"NPage", "Next"}, {"IC", "Insert"}, {"DC", "Delete"},
      {"BTab", "shift+Tab"}, {"Enter", "Return"}, {"BSpace", "BackSpace"},
      {"KPEnter", "KP_Enter"}, {"Space", "space"}, {"A", "shift+a"}, {"M-X", "alt+shift+x"},
  };
  std::string prefix;
  for (;;) {
    if (name.rfind("C-", 0) == 0) {
      prefix += "ctrl+";
    } else if (name.rfind("M-", 0) == 0 && name != "M-X") {
      prefix += "alt+";
    } else if (name.rfind("S-", 0) == 0) {
      prefix += "shift+";
    } else {
      break;
    }
    name = name.substr(2);
  }
  auto found = kNames.find(name);
  return prefix + (found == kNames.end() ? name : found->second);
}

// What each key should give, where the terminal's bytes can carry it.
const std::map<std::string, std::string>& IdealCodes() {
  static const std::map<std::string, std::string> codes = {
      {"Up", "-72"}, {"Down", "-80"}, {"Left", "-75"}, {"Right", "-77"}, {"Home", "-71"},
      {"End", "-79"}, {"Prior", "-73"}, {"Next", "-81"}, {"Insert", "-82"}, {"Delete", "-83"},
      {"shift+Tab", "-15"}, {"F1", "-59"}, {"F2", "-60"}, {"F3", "-61"}, {"F4", "-62"},
      {"F5", "-63"}, {"F6", "-64"}, {"F7", "-65"}, {"F8", "-66"}, {"F9", "-67"},
      {"F10", "-68"}, {"F11", "-133"}, {"F12", "-134"}, {"ctrl+Home", "-119"},
      {"ctrl+End", "-117"}, {"ctrl+Left", "-115"}, {"ctrl+Right", "-116"}, {"ctrl+Up", "-141"},
      {"ctrl+Prior", "-132"}, {"ctrl+Next", "-118"}, {"shift+Up", "-72"}, {"alt+Up", "-152"},
      {"shift+F1", "-84"}, {"ctrl+F1", "-94"}, {"alt+F1", "-104"}, {"shift+F10", "-93"},
      {"ctrl+F10", "-103"}, {"alt+F10", "-113"}, {"alt+x", "-45"}, {"alt+c", "-46"},
      {"alt+shift+x", "-45"}, {"ctrl+alt+x", "-45"}, {"alt+1", "-120"}, {"Return", "13"},
      {"ctrl+Return", "10"}, {"alt+Return", "-28"}, {"KP_Enter", "13"}, {"Escape", "27"},
      {"alt+Escape", "-1"}, {"Tab", "9"}, {"ctrl+Tab", "-148"}, {"BackSpace", "8"},
      {"ctrl+BackSpace", "127"}, {"alt+BackSpace", "-14"}, {"ctrl+y", "25"}, {"ctrl+n", "14"},
      {"ctrl+p", "16"}, {"ctrl+c", "3"}, {"ctrl+z", "26"}, {"ctrl+space", "-3"},
      {"ctrl+j", "10"}, {"ctrl+h", "8"}, {"a", "97"}, {"shift+a", "65"}, {"KP_Home", "-71"},
      {"KP_Up", "-72"}, {"KP_Prior", "-73"}, {"KP_Delete", "-83"}, {"KP_Insert", "-82"},
      {"KP7", "55"}, {"KP8", "56"}, {"KP9", "57"}, {"ALTALONE", "(none)"},
      {"RALTALONE", "(none)"},
  };
  return codes;
}

// Where a recording cannot give the ideal code, what it gives instead.
// Empty recordings: the terminal sent nothing at all for the key (a
// shortcut of its own, or tmux without extended keys).
std::string Expected(const std::string& terminal, const std::string& key,
                     const std::string& hex, std::string& why) {
  // xterm's default Alt sets the eighth bit and sends the result as UTF-8
  // text; that is why the start-up turns on metaSendsEscape (?1036h). As
  // text these are ordinary characters (a letter code page 437 lacks as its
  // base letter), or refused where it has no such character.
  static const std::map<std::string, std::string> kEightBitMeta = {
      {"alt+x", "237"},        // o with stroke -> phi
      {"alt+c", "97"},         // a with tilde -> a
      {"alt+shift+x", "79"},   // O with stroke -> O
      {"ctrl+alt+x", "-255"},  // a C1 control: refused
      {"alt+1", "241"},        // plus-minus
      {"alt+Escape", "-255"},  // a C1 control
      {"alt+BackSpace", "152"},  // y with diaeresis
      {"alt+Return", "(none)"},  // nothing sent
  };
  // Legacy bytes that stand for another key too.
  static const std::map<std::string, std::string> kSharedBytes = {
      {"0d", "13"},     // Ctrl-Enter sends Enter's CR
      {"09", "9"},      // Ctrl-Tab sends Tab
      {"08", "8"},      // Ctrl-Backspace sends ^H, and ^H is Backspace
      {"0a", "10"},     // tmux's keypad Enter sends LF, which is Ctrl-Enter
      {"1b1b", "27 27"},  // Alt-Esc: two Esc keys, so a quick double Esc is not lost
  };
  if (terminal == "xterm" && kEightBitMeta.count(key)) {
    why = "8-bit meta";
    return kEightBitMeta.at(key);
  }
  if (hex.empty()) {
    why = "nothing sent";
    return "(none)";
  }
  if (key == "ctrl+Tab" && terminal.rfind("kitty", 0) == 0) {
    why = "kitty's own shortcut: only the Ctrl key's press and release arrive";
    return "(none)";
  }
  auto shared = kSharedBytes.find(hex);
  if (shared != kSharedBytes.end() && IdealCodes().at(key) != shared->second) {
    why = "shared bytes";
    return shared->second;
  }
  why.clear();
  return IdealCodes().at(key);
}

bool IsKittyWithEvents(const std::string& terminal) {
  return terminal == "kitty-f11" || terminal == "kitty-f27";
}

TEST(KeyDecoder, RecordedTerminalSequences) {
  std::ifstream file(testing::FixturePath("terminal/key_vectors.tsv"));
  ASSERT_TRUE(file) << "key_vectors.tsv not found";
  std::string line;
  int vectors = 0, asIdeal = 0;
  std::map<std::string, int> reasons;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string terminal, name, hex;
    std::getline(fields, terminal, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, hex, '\t');
    ++vectors;
    std::vector<std::string> chunks;
    std::istringstream parts(hex);
    for (std::string part; std::getline(parts, part, '|');) chunks.push_back(Unhex(part));
    std::string key = CommonName(name);
    ASSERT_TRUE(IdealCodes().count(key)) << "no expectation for " << name;
    std::string why;
    std::string expected = Expected(terminal, key, hex, why);
    if (why.empty()) ++asIdeal;
    ++reasons[why];

    SCOPED_TRACE(terminal + " " + name + " " + hex);
    Decoded d = DecodeChunks(chunks);
    EXPECT_EQ(Codes(d.keys), expected) << why;
    bool altKey = key.find("alt") != std::string::npos || key.find("ALT") != std::string::npos;
    if (IsKittyWithEvents(terminal) && altKey) {
      // The Alt keys themselves go down and come up again.
      EXPECT_GE(d.altPresses, 1);
      EXPECT_EQ(d.altReleases, d.altPresses);
    } else {
      EXPECT_EQ(d.altPresses + d.altReleases, 0);
    }
    if (why.empty() && !d.keys.empty()) {
      EXPECT_EQ(d.alts[0], key.find("alt+") != std::string::npos) << "alt flag";
    }
  }
  EXPECT_EQ(vectors, 840);
  EXPECT_EQ(reasons["8-bit meta"], 8);
  EXPECT_EQ(asIdeal, 840 - 8 - reasons["nothing sent"] - reasons["shared bytes"] -
                         reasons[std::string("kitty's own shortcut: only the Ctrl key's press "
                                             "and release arrive")]);
  EXPECT_GE(asIdeal, 780);
}

// --- timing ---

TEST(KeyDecoder, LoneEscWaitsForItsTimeFromTheLastByte) {
  KeyDecoder decoder;
  std::vector<DecodedInput> events;
  DecodeBytes(decoder, "\x1b", 100, events);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(DecoderDeadline(decoder), 150);
  ExpireDecoder(decoder, 149, events);
  EXPECT_TRUE(events.empty());
  ExpireDecoder(decoder, 150, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, kKeyEsc);
  EXPECT_FALSE(events[0].alt);
  EXPECT_EQ(DecoderDeadline(decoder), -1);
}

TEST(KeyDecoder, SequencesSplitOverReadsStillDecode) {
  struct Case {
    std::vector<std::string> chunks;
    std::string codes;
  } cases[] = {
      {{"\x1b", "x"}, "-45"},                   // Alt-X in two reads
      {{"\x1b[", "1;5H"}, "-119"},              // Ctrl-Home in two reads
      {{"\x1b[1", ";", "5", "~"}, "-119"},      // Ctrl-Home, VT220 form, in four reads
      {{"\xc3", "\xa9"}, "130"},                // e acute split in the middle
      {{"\x1b", "\x1b"}, "27 27"},
      {{"\x1b["}, "-26"},                       // ESC [ alone: Alt-[
      {{"\x1bO"}, "-24"},                       // ESC O alone: Alt-O
      {{"\x1b[1;5"}, "(none)"},                 // a cut-off sequence is dropped
      {{"\xe2\x94"}, "(none)"},                 // a cut-off character is dropped
      {{"ab", "\x1b[A", "c"}, "97 98 -72 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    EXPECT_EQ(Codes(DecodeChunks(c.chunks).keys), c.codes);
  }
}

TEST(KeyDecoder, HeldBytesTimeOutAgainAfterEachByte) {
  KeyDecoder decoder;
  std::vector<DecodedInput> events;
  DecodeBytes(decoder, "\x1b", 0, events);
  DecodeBytes(decoder, "[1;", 40, events);
  ExpireDecoder(decoder, 60, events);  // 20 ms after the last byte: still held
  EXPECT_TRUE(events.empty());
  DecodeBytes(decoder, "5C", 85, events);
  EXPECT_EQ(Codes(Collect(events).keys), "-116");
}

// --- what the program relies on ---

TEST(KeyDecoder, KeysTheProgramUses) {
  struct Case {
    std::string bytes;
    std::string codes;
  } cases[] = {
      {"\x7f", "8"}, {"\x08", "8"}, {"\r", "13"}, {"\n", "10"}, {"\t", "9"},
      {"\x19\x0e\x10", "25 14 16"},                    // Ctrl-Y, Ctrl-N, Ctrl-P
      {"\x03\x1a", "3 26"},                            // Ctrl-C and Ctrl-Z are keys
      {"\x1b[13;5u", "10"}, {"\x1b[27;5;13~", "10"},   // Ctrl-Enter, CSI u and modifyOtherKeys
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "-71 -79 -71 -79"},  // VT220, rxvt Home/End
      {"\x1bOH\x1bOF", "-71 -79"},
      {"\x1b[[A\x1b[[E\x1b[17~", "-59 -63 -64"},       // Linux console F1, F5, F6
      {"\x1b\t", "-15"},                               // Linux console Shift-Tab
      {"\x1b[5;5~\x1b[6;5~", "-132 -118"},
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5F", "-115 -116 -117"},
      {"\x1bq\x1b" "0\x1b" "9", "-16 -129 -128"},       // Alt-Q, Alt-0, Alt-9
      {"\x1b[113;3u\x1b[27;3;113~", "-16 -16"},
      {"\xc2\xbd\xe2\x94\x80", "171 196"},            // UTF-8 text -> CP437
      {"P\xc3\xa3o \xc5\x91\xc4\x8d\xc5\x81\xc3\x98", "80 97 111 32 111 99 76 79"},  // Pão őčŁØ
      {"\xe2\x80\x99\xe2\x80\x93\xe2\x80\x9c", "39 45 34"},  // ’ – “: the plain forms
      {"\xe2\x82\xac", "-255"},                        // the euro sign has no form: refused
      {"\xe2\x98\xba\xe2\x99\xaa\xe2\x97\x98", "-255 -255 -255"},  // ☺ ♪ ◘ are no control keys
      {"\x1b[97;;227u\x1b[8364u", "97 -255"},          // kitty: the text ã, the key €
      {"\x1b[97;;97u\x1b[97;2;65u\x1b[97;2u", "97 65 65"},
      {"\x1b[57399u\x1b[57414u\x1b[57425u", "48 13 -82"},  // kitty keypad
      {"\x1b[1;1:3A\x1b[97;1:3u", "(none)"},            // kitty key releases
      {"\x1b[200~", "(none)"},                          // paste brackets are no keys
      {"\x1b[E\x1b[G", "(none)"},                       // keypad 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    EXPECT_EQ(Codes(DecodeAll(c.bytes).keys), c.codes);
  }
}

TEST(KeyDecoder, KittyAltKeysAndProbeReplies) {
  KeyDecoder decoder;
  std::vector<DecodedInput> events;
  DecodeBytes(decoder,
              "\x1b[57443u\x1b[57449;3u\x1b[57449;3:2u\x1b[57443;3:3u\x1b[57449;3:3u"
              "\x1b[?1u\x1b[?1036;2$y\x1b[?62;c\x1b[I\x1b[O\x1b[>84;0;0c",
              0, events);
  std::vector<std::pair<Kind, int>> got;
  for (const DecodedInput& e : events) got.push_back({e.kind, e.value});
  std::vector<std::pair<Kind, int>> want = {
      {Kind::kAltPress, kKittyLeftAlt},    {Kind::kAltPress, kKittyRightAlt},
      {Kind::kAltRelease, kKittyLeftAlt},  {Kind::kAltRelease, kKittyRightAlt},
      {Kind::kKittyFlags, 1},              {Kind::kModeReport, 2},
      {Kind::kDeviceAttributes, 0},        {Kind::kFocusIn, 0},
      {Kind::kFocusOut, 0},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(events[5].mode, 1036);
}

TEST(KeyDecoder, NoInputBreaksIt) {
  // Every byte value in every position: the decoder never hangs on to bytes
  // past their time and never gives a key outside the key code range.
  for (int a = 0; a < 256; ++a) {
    for (int b : std::vector<int>{0, 0x1b, '[', 'O', '1', ';', '~', 0x80, 0xC3, 0xFF}) {
      std::string bytes = {char(0x1b), char(a), char(b), char(a)};
      KeyDecoder decoder;
      std::vector<DecodedInput> events;
      DecodeBytes(decoder, bytes, 0, events);
      ExpireDecoder(decoder, 1000, events);
      EXPECT_TRUE(decoder.held.empty());
      for (const DecodedInput& e : events) {
        if (e.kind != Kind::kKey) continue;
        EXPECT_TRUE((e.key >= -165 || e.key == kKeyForeignCharacter) && e.key <= 255 &&
                    e.key != 0)
            << e.key;
      }
    }
  }
}

TEST(KeyDecoder, RandomBytesNeverBreakIt) {
  // Random bytes, weighted towards the ones that start and fill sequences,
  // in random reads at random times: the decoder holds on to at most one
  // unfinished sequence, gives only key codes of the key code range, lets go
  // of everything once its time is up, and then reads a clean key again.
  static const std::string kParts = "\x1b\x1b\x1b[[[OOO0123456789;;;::~~uu?$ >cyAHPZ\x7f\r\n";
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    KeyDecoder decoder;
    std::vector<DecodedInput> events;
    int64_t now = 0;
    for (int read = 0, reads = 1 + static_cast<int>(next(8)); read < reads; ++read) {
      std::string chunk;
      for (uint32_t k = 1 + next(24); k > 0; --k) {
        chunk += next(3) == 0 ? static_cast<char>(next(256)) : kParts[next(kParts.size())];
      }
      DecodeBytes(decoder, chunk, now, events);
      ASSERT_LE(decoder.held.size(), 80u) << "round " << round;
      now += next(3) == 0 ? 100 : static_cast<int64_t>(next(20));
      ExpireDecoder(decoder, now, events);
    }
    ExpireDecoder(decoder, now + 1000, events);
    ASSERT_TRUE(decoder.held.empty()) << "round " << round;
    for (const DecodedInput& e : events) {
      if (e.kind != Kind::kKey) continue;
      ASSERT_TRUE((e.key >= -165 || e.key == kKeyForeignCharacter) && e.key <= 255 && e.key != 0)
          << e.key << " in round " << round;
    }
    events.clear();
    DecodeBytes(decoder, "\x1b[A", now + 2000, events);
    ASSERT_EQ(Codes(Collect(events).keys), "-72") << "round " << round;
  }
}

}  // namespace
}  // namespace taplog
