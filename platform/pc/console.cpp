/*
 * Writes characters straight into the screen's cells, keeping a cursor that wraps at the last
 * column and scrolls the rows from top_ to regionBottom(). print() hands each character to put(),
 * which calls newline() when a wrap is due, and newline() calls scrollUp() on the region's last
 * row.
 */
#include "platform/pc/console.h"

#include <algorithm>

namespace crv {

void Console::locate(int row, int col) {
  row_ = std::clamp(row, 1, screen_.rows());
  col_ = std::clamp(col, 1, Screen::kCols);
  pendingWrap_ = false;
}

void Console::put(uint8_t ch) {
  if (pendingWrap_) {
    pendingWrap_ = false;
    newline();
  }
  screen_.at(row_, col_) = Cell{ch, attr()};
  // In the last column the cursor stays and only the flag is set. The next put() then does the
  // wrap, while newline() or locate() cancels it.
  if (col_ < Screen::kCols)
    ++col_;
  else
    pendingWrap_ = true;
}

void Console::print(std::string_view text) {
  for (char c : text) put(static_cast<uint8_t>(c));
}

void Console::newline() {
  pendingWrap_ = false;
  col_ = 1;
  // Only the region's last row scrolls; on other rows the cursor moves down, stopping at the
  // screen's last row.
  if (row_ == regionBottom())
    scrollUp();
  else if (row_ < screen_.rows())
    ++row_;
}

void Console::scrollUp() {
  int top = top_, bottom = regionBottom();
  for (int r = top; r < bottom; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) screen_.at(r, c) = screen_.at(r + 1, c);
  for (int c = 1; c <= Screen::kCols; ++c) screen_.at(bottom, c) = Cell{' ', attr()};
}

std::string Console::numberText(long long n) {
  return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n);
}

void Console::printNumber(long long n) {
  print(numberText(n) + " ");
}

void Console::setScrollRegion(int top, int bottom) {
  top_ = std::clamp(top, 1, screen_.rows());
  bottom_ = std::clamp(bottom, top_, screen_.rows());
  locate(top_, 1);
}

void Console::resetScrollRegion() {
  top_ = 1;
  bottom_ = 0;
}

void Console::cls() {
  for (int r = top_; r <= regionBottom(); ++r)
    for (int c = 1; c <= Screen::kCols; ++c) screen_.at(r, c) = Cell{' ', attr()};
  locate(top_, 1);
}

void Console::modeChanged() {
  resetScrollRegion();
  locate(1, 1);
}

}  // namespace crv
