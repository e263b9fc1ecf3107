#include "console/terminal/key_decoder.h"

#include <algorithm>

#include "console/base/cp437.h"
#include "console/screen/keys.h"

namespace taplog {
namespace {

using Out = std::vector<DecodedInput>;

constexpr char kEsc = '\x1b';
constexpr int kMaxSequence = 64;  // longer "sequences" are garbage and dropped

// Modifier bits of the xterm and kitty parameter (parameter - 1).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// Kitty event types.
constexpr int kRelease = 3;

void Key(Out& out, int key, bool alt) {
  if (key == kNoKey) return;
  DecodedInput input;
  input.key = key;
  input.alt = alt;
  out.push_back(input);
}

void Event(Out& out, DecodedInput::Kind kind, int value = 0, int mode = 0) {
  DecodedInput input;
  input.kind = kind;
  input.value = value;
  input.mode = mode;
  out.push_back(input);
}

// The key a typed character gives: its code page 437 code or plain form.
// A character with neither, or one whose code is a control character (the
// IBM PC glyphs of codes 1-31 and 127, ☺ and ♪ among them), is no key of
// its own: typed text never acts as Enter or Backspace.
int TypedCharacterKey(char32_t codePoint) {
  const int code = FoldToCp437(codePoint);
  if (code < 32 || code == 127) return kKeyForeignCharacter;
  return code;
}

// --- key tables ---

// A key without a character, in its plain, Shift, Ctrl and Alt variants.
struct Extended {
  int plain, shift, ctrl, alt;
};

constexpr Extended kUp{kKeyUp, kKeyUp, -141, -152};
constexpr Extended kDown{kKeyDown, kKeyDown, -145, -160};
constexpr Extended kLeft{kKeyLeft, kKeyLeft, kKeyCtrlLeft, -155};
constexpr Extended kRight{kKeyRight, kKeyRight, kKeyCtrlRight, -157};
constexpr Extended kHome{kKeyHome, kKeyHome, kKeyCtrlHome, -151};
constexpr Extended kEnd{kKeyEnd, kKeyEnd, kKeyCtrlEnd, -159};
constexpr Extended kPgUp{kKeyPgUp, kKeyPgUp, kKeyCtrlPgUp, -153};
constexpr Extended kPgDn{kKeyPgDn, kKeyPgDn, kKeyCtrlPgDn, -161};
constexpr Extended kIns{kKeyIns, kKeyIns, -146, -162};
constexpr Extended kDel{kKeyDel, kKeyDel, -147, -163};
constexpr Extended kNone{0, 0, 0, 0};

// F1-F10 run in blocks of ten codes; F11 and F12 stand apart.
Extended FunctionKey(int n) {
  if (n >= 1 && n <= 10) return {-(58 + n), -(83 + n), -(93 + n), -(103 + n)};
  if (n == 11) return {-133, -135, -137, -139};
  if (n == 12) return {-134, -136, -138, -140};
  return kNone;
}

int Pick(const Extended& key, int mods) {
  if (mods & kAlt) return key.alt;
  if (mods & kCtrl) return key.ctrl;
  if (mods & kShift) return key.shift;
  return key.plain;
}

// CSI n ~ (VT220, xterm, rxvt).
Extended TildeKey(int n) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(n - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(n - 11);
    case 23: case 24: return FunctionKey(n - 12);
    default: return kNone;
  }
}

// CSI 1;m X and SS3 X.
Extended LetterKey(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    default: return kNone;
  }
}

// Alt with a character key: minus the scan code of the key.
int AltOfCharacter(int ch) {
  if (int key = AltKeyOf(ch)) return key;
  switch (ch) {
    case '-': return -130;
    case '=': return -131;
    case '[': return -26;
    case ']': return -27;
    case ';': return -39;
    case '\'': return -40;
    case '`': return -41;
    case '\\': return -43;
    case ',': return -51;
    case '.': return -52;
    case '/': return -53;
    default: return 0;
  }
}

// Ctrl with a character key: the control code, or 0 when there is none.
int CtrlOfCharacter(int ch) {
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 1;
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 1;
  switch (ch) {
    case ' ': case '@': case '2': return -3;
    case '[': return 27;
    case '\\': return 28;
    case ']': return 29;
    case '^': case '6': return 30;
    case '_': case '-': return 31;
    default: return 0;
  }
}

// A byte typed on its own (no escape sequence).
int PlainByteKey(unsigned char b) {
  switch (b) {
    case 0x00: return -3;  // Ctrl-@ / Ctrl-Space
    case 0x7F: return kKeyBackspace;  // Backspace sends DEL nearly everywhere
    default: return b;
  }
}

// The key of a byte that followed ESC (Alt with that key).
int AltByteKey(unsigned char b) {
  switch (b) {
    case 0x08: case 0x7F: return -14;    // Alt-Backspace
    case 0x0D: case 0x0A: return -28;    // Alt-Enter
    case 0x09: return kKeyShiftTab;      // ESC Tab: Shift-Tab on the Linux console
    case 0x00: return -3;
    default: break;
  }
  if (b >= 1 && b <= 26) return AltKeyOf('a' + b - 1);  // Ctrl-Alt-letter
  return AltOfCharacter(b);
}

// --- kitty and modifyOtherKeys keys ---

// Keypad keys of the kitty protocol (57399 KP_0 ... 57427 KP_BEGIN).
int KeypadKey(int code, int mods) {
  static const char kKeypadText[] = "0123456789./*-+\r=,";
  if (code >= 57399 && code <= 57416) {
    int ch = static_cast<unsigned char>(kKeypadText[code - 57399]);
    if (ch == '\r') return (mods & kCtrl) ? kKeyCtrlEnter : kKeyEnter;
    return ch;
  }
  switch (code) {
    case 57417: return Pick(kLeft, mods);
    case 57418: return Pick(kRight, mods);
    case 57419: return Pick(kUp, mods);
    case 57420: return Pick(kDown, mods);
    case 57421: return Pick(kPgUp, mods);
    case 57422: return Pick(kPgDn, mods);
    case 57423: return Pick(kHome, mods);
    case 57424: return Pick(kEnd, mods);
    case 57425: return Pick(kIns, mods);
    case 57426: return Pick(kDel, mods);
    default: return 0;
  }
}

bool IsAltKey(int code) { return code == kKittyLeftAlt || code == kKittyRightAlt; }

// Keys with a character of their own in CSI u / CSI 27;m;k~ form.
int SpecialKey(int code, int mods) {
  switch (code) {
    case 13:
      if (mods & kAlt) return -28;
      return (mods & kCtrl) ? kKeyCtrlEnter : kKeyEnter;
    case 9:
      if (mods & kAlt) return -165;
      if (mods & kCtrl) return -148;
      return (mods & kShift) ? kKeyShiftTab : kKeyTab;
    case 127: case 8:
      if (mods & kAlt) return -14;
      return (mods & kCtrl) ? 127 : kKeyBackspace;
    case 27:
      return (mods & kAlt) ? -1 : kKeyEsc;
    default:
      return 0;
  }
}

// A key of the kitty protocol (or of modifyOtherKeys): code is the key's
// Unicode code point (unshifted for kitty, shifted for modifyOtherKeys),
// text the code points it types, if given.
void UnicodeKey(Out& out, int code, int mods, const std::vector<int>& text) {
  bool alt = (mods & kAlt) != 0;
  if (int key = SpecialKey(code, mods)) return Key(out, key, alt);
  if (code >= 57344 && code <= 63743) return Key(out, KeypadKey(code, mods), alt);
  if (alt) {
    int base = code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
    int key = base < 128 ? AltOfCharacter(base) : 0;
    if (key == 0) key = std::max(0, UnicodeToCp437(static_cast<char32_t>(code)));
    return Key(out, key, true);
  }
  if (mods & kCtrl) return Key(out, code < 128 ? CtrlOfCharacter(code) : 0, false);
  if (!text.empty()) {
    for (int cp : text) Key(out, TypedCharacterKey(static_cast<char32_t>(cp)), false);
    return;
  }
  if ((mods & kShift) && code >= 'a' && code <= 'z') code -= 'a' - 'A';
  Key(out, TypedCharacterKey(static_cast<char32_t>(code)), false);
}

// --- CSI parameters ---

// "1;5:3;97" -> fields of colon-separated numbers; empty numbers are 0.
struct Params {
  std::vector<std::vector<int>> fields;

  int Get(size_t field, size_t sub, int fallback) const {
    if (field >= fields.size() || sub >= fields[field].size()) return fallback;
    int value = fields[field][sub];
    return value == 0 ? fallback : value;
  }
  // The modifier bits of field 1 (xterm's and kitty's "1 + bits").
  int Mods(size_t field = 1) const {
    int m = Get(field, 0, 1) - 1;
    return m < 0 ? 0 : m;
  }
  int EventType(size_t field = 1) const { return Get(field, 1, 1); }
};

Params ParseParams(const std::string& text) {
  Params params;
  params.fields.emplace_back();
  params.fields.back().push_back(0);
  for (char ch : text) {
    if (ch == ';') {
      params.fields.emplace_back();
      params.fields.back().push_back(0);
    } else if (ch == ':') {
      params.fields.back().push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      int& value = params.fields.back().back();
      if (value < 10000000) value = value * 10 + (ch - '0');
    }
  }
  return params;
}

void ReplySequence(Out& out, const std::string& params, const std::string& intermediates,
                   char final) {
  Params p = ParseParams(params.substr(1));
  if (final == 'u') return Event(out, DecodedInput::Kind::kKittyFlags, p.Get(0, 0, 0));
  if (final == 'c') return Event(out, DecodedInput::Kind::kDeviceAttributes);
  if (final == 'y' && intermediates == "$") {
    return Event(out, DecodedInput::Kind::kModeReport, p.Get(1, 0, 0), p.Get(0, 0, 0));
  }
}

// A complete CSI sequence: parameter bytes, intermediate bytes, final byte.
void CsiSequence(Out& out, const std::string& params, const std::string& intermediates,
                 char final) {
  if (!params.empty() && params[0] == '?') return ReplySequence(out, params, intermediates, final);
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return;  // other private replies
  if (!intermediates.empty()) return;
  Params p = ParseParams(params);
  int mods = p.Mods() & (kShift | kAlt | kCtrl);
  bool alt = (mods & kAlt) != 0;
  bool release = p.EventType() == kRelease;

  if (final == 'u') {
    int code = p.Get(0, 0, 0);
    if (IsAltKey(code)) {
      if (p.EventType() == 1) Event(out, DecodedInput::Kind::kAltPress, code);
      if (release) Event(out, DecodedInput::Kind::kAltRelease, code);
      return;
    }
    if (release) return;
    std::vector<int> text;
    if (p.fields.size() > 2) {
      for (int cp : p.fields[2]) {
        if (cp != 0) text.push_back(cp);
      }
    }
    return UnicodeKey(out, code, mods, text);
  }
  if (release) return;
  if (final == '~') {
    int n = p.Get(0, 0, 0);
    if (n == 27) return UnicodeKey(out, p.Get(2, 0, 0), mods, {});  // modifyOtherKeys
    return Key(out, Pick(TildeKey(n), mods), alt);
  }
  if (final == '^' || final == '$' || final == '@') {  // rxvt: Ctrl, Shift, Ctrl-Shift
    int rxvtMods = final == '$' ? kShift : kCtrl;
    return Key(out, Pick(TildeKey(p.Get(0, 0, 0)), rxvtMods), false);
  }
  if (final == 'Z') return Key(out, kKeyShiftTab, false);
  if (final == 'I' && params.empty()) return Event(out, DecodedInput::Kind::kFocusIn);
  if (final == 'O' && params.empty()) return Event(out, DecodedInput::Kind::kFocusOut);
  if (final >= 'a' && final <= 'd') {  // rxvt Shift-arrows
    return Key(out, Pick(LetterKey(static_cast<char>(final - 'a' + 'A')), kShift), false);
  }
  Key(out, Pick(LetterKey(final), mods), alt);
}

// SS3 final (xterm cursor and F1-F4 keys, the keypad in application mode).
void Ss3Sequence(Out& out, const std::string& params, char final) {
  int mods = ParseParams(params).Mods(params.find(';') == std::string::npos ? 0 : 1) &
             (kShift | kAlt | kCtrl);
  if (params.empty()) mods = 0;
  bool alt = (mods & kAlt) != 0;
  if (final == 'M') return Key(out, kKeyEnter, false);
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl-arrows
    return Key(out, Pick(LetterKey(static_cast<char>(final - 'a' + 'A')), kCtrl), false);
  }
  static const char kKeypad[] = "*+,-./0123456789";  // SS3 j ... SS3 y
  if (final >= 'j' && final <= 'y') return Key(out, kKeypad[final - 'j'], false);
  if (final == 'X') return Key(out, '=', false);
  Key(out, Pick(LetterKey(final), mods), alt);
}

// --- tokens ---

enum class Step { kDone, kNeedMore };

// The length of the UTF-8 sequence a lead byte starts, 0 for a stray byte.
int Utf8Length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Decodes the character at s[pos]: its code point and byte count. An
// invalid byte counts as the Latin-1 character of the same value.
Step Utf8At(const std::string& s, size_t pos, char32_t& cp, size_t& length) {
  unsigned char lead = static_cast<unsigned char>(s[pos]);
  int n = Utf8Length(lead);
  if (n == 0) {
    cp = lead;
    length = 1;
    return Step::kDone;
  }
  if (pos + n > s.size()) {
    for (size_t i = pos + 1; i < s.size(); ++i) {
      if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
        cp = lead;
        length = 1;
        return Step::kDone;
      }
    }
    return Step::kNeedMore;
  }
  cp = lead & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    unsigned char b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      cp = lead;
      length = 1;
      return Step::kDone;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  length = n;
  return Step::kDone;
}

// One character key (no ESC) at s[pos].
Step CharacterToken(const std::string& s, size_t pos, bool alt, Out& out, size_t& used) {
  unsigned char b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) {
    used = 1;
    int key = alt ? AltByteKey(b) : PlainByteKey(b);
    // Alt with a character that has no Alt key code of its own: the
    // character, marked as typed with Alt.
    if (key == kNoKey && alt && b >= 32) key = b;
    Key(out, key, alt);
    return Step::kDone;
  }
  char32_t cp;
  if (Utf8At(s, pos, cp, used) == Step::kNeedMore) return Step::kNeedMore;
  Key(out, TypedCharacterKey(cp), alt);
  return Step::kDone;
}

// ESC [ ... at s[pos] (pos at the ESC).
Step CsiToken(const std::string& s, size_t pos, Out& out, size_t& used) {
  size_t i = pos + 2;
  if (i < s.size() && s[i] == '[') {  // Linux console F1-F5: CSI [ A ... CSI [ E
    if (i + 1 >= s.size()) return Step::kNeedMore;
    char f = s[i + 1];
    if (f >= 'A' && f <= 'E') Key(out, FunctionKey(f - 'A' + 1).plain, false);
    used = i + 2 - pos;
    return Step::kDone;
  }
  std::string params, intermediates;
  for (; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (i - pos > kMaxSequence) break;
    if (b >= 0x30 && b <= 0x3F && intermediates.empty()) {
      params += static_cast<char>(b);
    } else if (b >= 0x20 && b <= 0x2F) {
      intermediates += static_cast<char>(b);
    } else if (b >= 0x40 && b <= 0x7E) {
      CsiSequence(out, params, intermediates, static_cast<char>(b));
      used = i + 1 - pos;
      return Step::kDone;
    } else {
      break;  // not a sequence after all: drop what was read, go on at this byte
    }
  }
  if (i >= s.size()) return Step::kNeedMore;
  used = i - pos;
  return Step::kDone;
}

// ESC O ... at s[pos].
Step Ss3Token(const std::string& s, size_t pos, Out& out, size_t& used) {
  std::string params;
  for (size_t i = pos + 2; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (i - pos > kMaxSequence) break;
    if ((b >= '0' && b <= '9') || b == ';') {
      params += static_cast<char>(b);
      continue;
    }
    if (b >= 0x40 && b <= 0x7E) Ss3Sequence(out, params, static_cast<char>(b));
    used = i + (b >= 0x40 && b <= 0x7E ? 1 : 0) - pos;
    return Step::kDone;
  }
  return Step::kNeedMore;
}

// One token at s[pos]. With expired set, an unfinished token is resolved
// instead of waiting for more.
Step Token(const std::string& s, size_t pos, bool expired, Out& out, size_t& used) {
  if (s[pos] != kEsc) {
    Step step = CharacterToken(s, pos, false, out, used);
    if (step == Step::kNeedMore && expired) used = s.size() - pos;  // a cut-off character
    return expired ? Step::kDone : step;
  }
  if (pos + 1 >= s.size()) {
    if (!expired) return Step::kNeedMore;
    Key(out, kKeyEsc, false);
    used = 1;
    return Step::kDone;
  }
  char next = s[pos + 1];
  if (next == kEsc) {
    Key(out, kKeyEsc, false);
    used = 1;
    return Step::kDone;
  }
  Step step;
  if (next == '[') {
    step = CsiToken(s, pos, out, used);
  } else if (next == 'O') {
    step = Ss3Token(s, pos, out, used);
  } else {
    step = CharacterToken(s, pos + 1, true, out, used);
    ++used;
  }
  if (step == Step::kDone || !expired) return step;
  // Time is up on an unfinished sequence: ESC [ and ESC O alone were Alt
  // keys; anything longer is dropped.
  size_t length = s.size() - pos;
  if (length == 2 && (next == '[' || next == 'O')) Key(out, AltOfCharacter(next == '[' ? '[' : 'o'), true);
  used = length;
  return Step::kDone;
}

void Decode(KeyDecoder& decoder, bool expired, Out& out) {
  const std::string& s = decoder.held;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t used = 0;
    if (Token(s, pos, expired, out, used) == Step::kNeedMore) break;
    pos += used > 0 ? used : 1;
  }
  decoder.held.erase(0, pos);
}

}  // namespace

void DecodeBytes(KeyDecoder& decoder, const std::string& bytes, int64_t nowMs, Out& out) {
  if (bytes.empty()) return;
  decoder.held += bytes;
  decoder.lastByteMs = nowMs;
  Decode(decoder, false, out);
}

void ExpireDecoder(KeyDecoder& decoder, int64_t nowMs, Out& out) {
  if (decoder.held.empty() || nowMs < DecoderDeadline(decoder)) return;
  Decode(decoder, true, out);
  decoder.held.clear();
}

int64_t DecoderDeadline(const KeyDecoder& decoder) {
  if (decoder.held.empty()) return -1;
  return decoder.lastByteMs + decoder.escTimeoutMs;
}

}  // namespace taplog
