/*
 * Centres text on an 80-column row: 11 characters start at column floor(34.5) + 1 = 35.
 */
#include "util/center.h"

#include <cmath>

#include "platform/pc/machine.h"

namespace crv {

void CENTER(std::string_view text, int row) {
  Console& con = pc().console;
  int col = static_cast<int>(std::floor((80.0 - static_cast<double>(text.size())) / 2)) + 1;
  con.locate(row, col < 1 ? 1 : col);
  con.print(text);
  con.showCursor(false);
}

}  // namespace crv
