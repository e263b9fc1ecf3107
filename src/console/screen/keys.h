// Key codes of the console: a key that produces a character gives that
// character's code (1-255); a key that produces none gives minus its PC
// keyboard scan code. 0 means "no key".
#pragma once

namespace taplog {

constexpr int kNoKey = 0;
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyCtrlEnter = 10;
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;

constexpr int kKeyShiftTab = -15;
constexpr int kKeyF1 = -59;
constexpr int kKeyF2 = -60;
constexpr int kKeyF3 = -61;
constexpr int kKeyF4 = -62;
constexpr int kKeyF5 = -63;
constexpr int kKeyF6 = -64;
constexpr int kKeyF7 = -65;
constexpr int kKeyF8 = -66;
constexpr int kKeyF9 = -67;
constexpr int kKeyF10 = -68;
constexpr int kKeyHome = -71;
constexpr int kKeyUp = -72;
constexpr int kKeyPgUp = -73;
constexpr int kKeyLeft = -75;
constexpr int kKeyRight = -77;
constexpr int kKeyEnd = -79;
constexpr int kKeyDown = -80;
constexpr int kKeyPgDn = -81;
constexpr int kKeyIns = -82;
constexpr int kKeyDel = -83;
constexpr int kKeyCtrlLeft = -115;
constexpr int kKeyCtrlRight = -116;
constexpr int kKeyCtrlEnd = -117;
constexpr int kKeyCtrlPgDn = -118;
constexpr int kKeyCtrlHome = -119;
constexpr int kKeyCtrlPgUp = -132;

// A character typed that code page 437 has no form for (key_decoder.h):
// the console refuses it with the bell, so no program ever reads it.
constexpr int kKeyForeignCharacter = -255;

// What every read gives once the input has ended (console.h): no key was
// typed, and none ever will be.
constexpr int kKeyInputEnded = -256;

// Alt+letter gives minus the letter key's scan code; Alt+digit 1..9,0 gives
// -120 .. -129.
constexpr int kKeyAltQ = -16;
constexpr int kKeyAltW = -17;
constexpr int kKeyAltE = -18;
constexpr int kKeyAltR = -19;
constexpr int kKeyAltT = -20;
constexpr int kKeyAltY = -21;
constexpr int kKeyAltU = -22;
constexpr int kKeyAltI = -23;
constexpr int kKeyAltO = -24;
constexpr int kKeyAltP = -25;
constexpr int kKeyAltA = -30;
constexpr int kKeyAltS = -31;
constexpr int kKeyAltD = -32;
constexpr int kKeyAltF = -33;
constexpr int kKeyAltG = -34;
constexpr int kKeyAltH = -35;
constexpr int kKeyAltJ = -36;
constexpr int kKeyAltK = -37;
constexpr int kKeyAltL = -38;
constexpr int kKeyAltZ = -44;
constexpr int kKeyAltX = -45;
constexpr int kKeyAltC = -46;
constexpr int kKeyAltV = -47;
constexpr int kKeyAltB = -48;
constexpr int kKeyAltN = -49;
constexpr int kKeyAltM = -50;

// The PC keyboard layout: the position (from 1) of a letter or digit in this
// string is the scan code of its key.
inline constexpr const char kKeyboardLayout[] =
    "1234567890     QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

// Alt+<letter or digit> for a character, 0 when it has no key of its own.
int AltKeyOf(int ch);

}  // namespace taplog
