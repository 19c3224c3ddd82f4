#include "kit/clrscr.h"

#include "platform/pc/machine.h"

namespace crv {

namespace {

// Write n fills from (row, col) through the console, as ordinary text output.
void fills(const std::string& fill, int row, int col, int n) {
  Console& con = pc().console;
  con.locate(row, col);
  std::string run;
  for (int i = 0; i < n; ++i) run += fill;
  con.print(run);
}

// Each group is shown as it is drawn, so that the pattern is seen building.
void showGroup() {
  pc().present();
}

}  // namespace

void CLRSCR(int effect, const std::string& fill) {
  Console& con = pc().console;
  con.showCursor(false);
  switch (effect) {
    case 13:
      for (int d = 1; d <= 25; ++d) {
        fills(fill, d, 1, 3 * d);
        for (int r = 1; r <= d; ++r) fills(fill, r, 3 * d, 3);
        showGroup();
      }
      for (int r = 1; r <= 25; ++r) fills(fill, r, 78, 3);
      break;
    case 14:
      for (int r = 1; r <= 25; ++r) fills(fill, r, 78, 3);
      showGroup();
      for (int d = 25; d >= 1; --d) {
        fills(fill, d, 1, 3 * d + 2);
        for (int r = 1; r <= d; ++r) fills(fill, r, 3 * d, 3);
        showGroup();
      }
      break;
    case 7:
      for (int d = 13; d >= 1; --d) {
        int e = 26 - d;
        fills(fill, d, 3 * d + 1, 3 * e - 3 * d + 2);
        fills(fill, e, 3 * d + 1, 3 * e - 3 * d + 2);
        for (int r = d; r <= e; ++r) {
          fills(fill, r, 3 * d - 2, 3);
          fills(fill, r, 3 * e + 3, 3);
        }
        showGroup();
      }
      break;
    default:
      break;
  }
  con.locate(1, 1);
  con.showCursor(false);
}

}  // namespace crv
