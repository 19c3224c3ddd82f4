// Text output as the programs' "printing" sees it: a cursor, the current
// colours, printing with advance, wrap and line feed inside a scroll region,
// clear screen, and numbers printed BASIC-style. Output goes straight into the
// Screen's cells; the backend shows them at the next frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc/screen.h"

namespace crv {

class Console {
 public:
  explicit Console(Screen& screen) : screen_(screen) {}

  // Colours: foreground 0-15 (16-31 blink), background 0-7.
  void color(int fg, int bg) {
    fg_ = fg;
    bg_ = bg;
  }
  void foreground(int fg) { fg_ = fg; }
  void background(int bg) { bg_ = bg; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  uint8_t attr() const { return makeAttr(fg_, bg_); }

  // Cursor, 1-based. A position outside the screen is clamped to it.
  void locate(int row, int col);
  void showCursor(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }
  int row() const { return row_; }
  int col() const { return col_; }

  // Print with advance; text running past column 80 wraps to the next row, and
  // a line feed below the scroll region scrolls it. The bottom-right cell of
  // the region is written without scrolling: the wrap waits for the next
  // character, so nothing moves unless more is printed.
  void print(std::string_view text);
  void newline();
  // A number with its sign position (blank when not negative) and one blank after.
  void printNumber(long long n);
  static std::string numberText(long long n);  // " 5" / "-5", no trailing blank

  // Restrict printing and scrolling to rows top..bottom; reset() gives the whole screen.
  void setScrollRegion(int top, int bottom);
  void resetScrollRegion();
  int regionTop() const { return top_; }
  int regionBottom() const { return bottom_ ? bottom_ : screen_.rows(); }

  // Clear the scroll region to blanks in the current colours, cursor to its top left.
  void cls();
  // Scroll the region up one line (used by the line feed).
  void scrollUp();

  // After a text-mode change the cursor goes home and the region resets.
  void modeChanged();

  Screen& screen() { return screen_; }

 private:
  void put(uint8_t ch);
  Screen& screen_;
  int fg_ = 7, bg_ = 0;
  int row_ = 1, col_ = 1;
  bool pendingWrap_ = false;
  bool cursorVisible_ = true;
  int top_ = 1, bottom_ = 0;  // bottom 0 = last row of the screen
};

}  // namespace crv
