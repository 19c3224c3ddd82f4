/*
 * Stores characters and attributes straight into screen cells, with rows and columns counted from
 * 1: on 80 columns, row 2, column 3 is cell 82.
 */
#include "util/fastprnt.h"

#include "platform/pc/machine.h"

namespace crv {

void FASTPRNT(std::string_view text, int row, int col, int attr) {
  Screen& s = pc().screen;
  int index = (row - 1) * s.cols() + (col - 1);
  for (char c : text) {
    if (index >= 0 && index < s.cellCount())
      s.cell(index) = Cell{static_cast<uint8_t>(c), static_cast<uint8_t>(attr)};
    ++index;
  }
}

void SETATTR1(int row, int col, int attr) {
  Screen& s = pc().screen;
  if (s.inside(row, col)) s.at(row, col).attr = static_cast<uint8_t>(attr);
}

}  // namespace crv
