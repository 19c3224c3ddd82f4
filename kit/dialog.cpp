/*
 * Draws the boxes, centred lines and timed messages that commands show, on the kDlgBg background.
 * messageBox clears the work area, then builds on dialogBox and say; notice and abandon add a
 * pause and a second clearing to it. abandon and refuse end in RESTART, so nothing placed after a
 * call to them runs.
 */
#include "kit/dialog.h"

#include "kit/mouse.h"
#include "kit/restart.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "util/center.h"
#include "util/util5.h"

namespace crv {

void dialogBox(int top, int left, int bottom, int right) {
  DRAWBOX(top, left, bottom, right, 6, kDlgFg, kDlgBg, "");
}

void say(std::string_view text, int row, int fg) {
  pc().console.color(fg, kDlgBg);
  CENTER(text, row);
}

std::string askLine(int row, int col) {
  Console& con = pc().console;
  con.color(kDlgFg, kDlgBg);
  con.locate(row, col);
  return pc().lineInput();
}

void messageBox(int top, int left, int bottom, int right,
                std::initializer_list<std::string_view> lines, int fg) {
  clearWorkArea();
  dialogBox(top, left, bottom, right);
  int row = top + 1;
  // The first line goes just under the top border: in a box from row 4 to 8, two lines take rows 5
  // and 6 and leave row 7 for askLine.
  for (std::string_view line : lines) say(line, row++, fg);
}

void notice(int top, int left, int bottom, int right, std::initializer_list<std::string_view> lines,
            double seconds) {
  messageBox(top, left, bottom, right, lines);
  pauseFor(seconds);
  clearWorkArea();
}

void clearScreen(int fg, int bg) {
  Console& con = pc().console;
  con.color(fg, bg);
  con.resetScrollRegion();
  con.cls();
}

void pauseFor(double seconds) {
  pc().pause(seconds);
}

void abandon(int top, int left, int bottom, int right,
             std::initializer_list<std::string_view> lines, double seconds, int fg) {
  messageBox(top, left, bottom, right, lines, fg);
  pauseFor(seconds);
  clearWorkArea();
  RESTART();
}

// The order here is top, bottom, left, right, as WIPE takes it, not that of the box functions
// above.
void refuse(int top, int bottom, int left, int right, std::string_view text, int row) {
  WIPE(top, bottom, left, right, kDlgBg);
  say(text, row);
  pauseFor(2);
  clearWorkArea();
  MOUSEON();
  RESTART();
}

}  // namespace crv
