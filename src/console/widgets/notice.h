// A one-line message the user must see: the alert tune, then the text in a
// framed window centred on rows 11-13, until a key is pressed (keys typed
// before the message are discarded, so none is taken for an answer). The
// screen under the window is restored.
#pragma once

#include <string>

namespace taplog {

struct Console;

void ShowNotice(Console& con, const std::string& text, int frameAttr, int textAttr,
                int shadowAttr);

}  // namespace taplog
