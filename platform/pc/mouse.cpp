/*
 * Answers driver calls from the position, buttons and counters that report() keeps up to date.
 * Calls and reports share this state, so a press that came and went between two calls is still
 * counted.
 */
#include "platform/pc/mouse.h"

namespace crv {

void MouseDriver::call(int& fn, int& b, int& c, int& d) {
  ++calls_;
  if (!installed_) {
    // No driver: the status reads as no button and nothing counted.
    if (fn == 0) fn = 0;
    if (fn == 3 || fn == 5 || fn == 6) b = 0;
    return;
  }
  switch (fn) {
    case 0:
      counter_ = -1;
      fn = -1;  // installed
      b = 3;
      break;
    case 1:
      // The counter stops at 0, so one hide undoes any number of shows, while two hides need two
      // shows.
      if (counter_ < 0) ++counter_;
      break;
    case 2:
      --counter_;
      break;
    case 3:
      b = buttons_;
      c = x_;
      d = y_;
      break;
    case 5:
    case 6: {
      int button = (b >= 0 && b < 3) ? b : 0;
      Counter& k = (fn == 5 ? press_ : release_)[button];
      fn = buttons_;
      b = k.count;
      c = k.x;
      d = k.y;
      k.count = 0;
      break;
    }
    default:
      break;
  }
}

void MouseDriver::report(int row, int col, int buttons) {
  // Cells are 8 pixels wide and high: column 10 is stored as 72, and col() gives 72 / 8 + 1 = 10.
  x_ = (col - 1) * 8;
  y_ = (row - 1) * 8;
  for (int i = 0; i < 3; ++i) {
    int bit = 1 << i;
    if ((buttons & bit) && !(buttons_ & bit)) press_[i] = {press_[i].count + 1, x_, y_};
    if (!(buttons & bit) && (buttons_ & bit)) release_[i] = {release_[i].count + 1, x_, y_};
  }
  // Stored last, because the loop finds presses and releases by comparing with the old state.
  buttons_ = buttons;
}

}  // namespace crv
