/*
 * Shows a short text in a framed window with a tune, waits for a key, then closes the window.
 */
#include "console/widgets/notice.h"

#include <algorithm>

#include "console/screen/console.h"
#include "console/screen/speaker.h"

namespace taplog {

namespace {
constexpr int kTop = 11;
}  // namespace

void ShowNotice(Console& con, const std::string& text, int frameAttr, int textAttr,
                int shadowAttr) {
  // Cutting at 8 less than the screen's columns leaves room for the frame and a blank on either
  // side.
  const std::string shown = text.substr(0, kScreenColumns - 8);
  const int width = static_cast<int>(shown.size()) + 4;
  const int left = std::max(1, (kScreenColumns - width) / 2 + 1);
  Window window = OpenWindow(con, kTop, left, kTop + 2, left + width - 1, kSingleLine,
                             frameAttr, frameAttr, shadowAttr);
  PrintAt(con, shown, kTop + 1, left + 2, textAttr);
  PlayTune(con, kAlertTune);
  WaitKey(con);
  CloseWindow(con, window);
}

}  // namespace taplog
