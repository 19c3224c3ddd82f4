/*
 * Sizes and fills the cell vector; setRows() overwrites old cells, even at an unchanged count.
 */
#include "platform/pc/screen.h"

#include <algorithm>

namespace crv {

void Screen::setRows(int rows) {
  rows_ = rows;
  cells_.assign(static_cast<size_t>(rows) * kCols, Cell{' ', 0x07});
}

void Screen::fill(Cell c) {
  std::fill(cells_.begin(), cells_.end(), c);
}

}  // namespace crv
