/*
 * Overwrites each row strictly inside the border with one string of right - left - 1 spaces, 80
 * for the work area.
 */
#include "kit/wipe.h"

#include <string>

#include "platform/pc/machine.h"

namespace crv {

void WIPE(int top, int bottom, int left, int right, int background) {
  Console& con = pc().console;
  // Set before the width test, so a rectangle with no inside still changes the background.
  con.background(background);
  if (right - left - 1 <= 0) return;
  std::string blanks(static_cast<size_t>(right - left - 1), ' ');
  for (int r = top + 1; r <= bottom - 1; ++r) {
    con.showCursor(false);
    con.locate(r, left + 1);
    con.print(blanks);
  }
}

}  // namespace crv
