/*
 * Finds Alt key codes by searching the keyboard layout string.
 */
#include "console/screen/keys.h"

namespace taplog {

int AltKeyOf(int ch) {
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  for (int pos = 1; kKeyboardLayout[pos - 1] != '\0'; ++pos) {
    if (kKeyboardLayout[pos - 1] != ch || ch == ' ') continue;
    // '1' at position 1 gives -120; 'Q' at 16 gives -16.
    return pos <= 10 ? -(pos + 119) : -pos;
  }
  return 0;
}

}  // namespace taplog
