// Bytes from a terminal -> the console's key codes (keys.h).
//
// One decoder takes every encoding at once, whatever the terminal: plain
// bytes and UTF-8 text (mapped back to code page 437, a character it lacks
// taken as its plain form, FoldToCp437 in cp437.h; one with none, or whose
// code would be a control character, gives kKeyForeignCharacter),
// ESC-prefixed Alt keys, xterm-style CSI and SS3 keys with modifier
// parameters (CSI 1;5H), VT220 and Linux console forms (CSI 1~,
// CSI [A), rxvt forms, xterm modifyOtherKeys (CSI 27;5;13~) and the kitty
// keyboard protocol (CSI 13;5u, with press/release event types and the Alt
// keys themselves). Replies to the start-up probe (kitty flags, DA1, DECRPM)
// come out as events of their own.
//
// A lone Esc is told from the start of a sequence by time: bytes that may
// still be the start of a sequence are held until escTimeoutMs after the last
// byte arrived, then ExpireDecoder resolves them (ESC alone is Esc). ESC ESC
// is Esc, and the second ESC is looked at afresh.
//
// Pure: the caller gives the time, so the decoder is tested without a clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taplog {

constexpr int kDefaultEscTimeoutMs = 50;

// The kitty protocol's codes of the two Alt keys.
constexpr int kKittyLeftAlt = 57443;
constexpr int kKittyRightAlt = 57449;

struct DecodedInput {
  enum class Kind {
    kKey,               // key: key code; alt: it came with Alt
    kAltPress,          // value: kKittyLeftAlt or kKittyRightAlt
    kAltRelease,        // value: as above
    kFocusIn,
    kFocusOut,
    kKittyFlags,        // reply to CSI ? u; value: the flags
    kDeviceAttributes,  // reply to DA1 (CSI c)
    kModeReport,        // reply to DECRQM; mode, value (0 unknown, 1 set, 2 reset, 3, 4 permanent)
  };
  Kind kind = Kind::kKey;
  int key = 0;
  bool alt = false;
  int mode = 0;
  int value = 0;
};

struct KeyDecoder {
  std::string held;          // bytes that may be an unfinished sequence
  int64_t lastByteMs = 0;
  int escTimeoutMs = kDefaultEscTimeoutMs;
};

// Decodes bytes that arrived at nowMs, appending what they complete to out.
void DecodeBytes(KeyDecoder& decoder, const std::string& bytes, int64_t nowMs,
                 std::vector<DecodedInput>& out);

// Resolves held bytes once their time is up (a lone ESC becomes Esc).
void ExpireDecoder(KeyDecoder& decoder, int64_t nowMs, std::vector<DecodedInput>& out);

// The time at which held bytes must be resolved, or -1 when none are held.
int64_t DecoderDeadline(const KeyDecoder& decoder);

}  // namespace taplog
