/*
 * Draws text, frames and dividers and scrolls windows on the text screen of pc(). PRINTAT goes
 * through the console and so changes its colours and cursor, boxes and dividers go out as strings
 * through FASTPRNT with a ready-made attribute, and SCROLLWIN moves the screen cells itself. A
 * divider has to be drawn after its box, because its end characters replace cells of the frame.
 */
#include "util/util5.h"

#include <string>

#include "platform/pc/machine.h"
#include "util/fastprnt.h"

namespace crv {

void PRINTAT(int row, int col, int fg, int bg, std::string_view text) {
  Console& con = pc().console;
  con.color(fg, bg);
  int len = static_cast<int>(text.size());
  // Centring drops the fraction of half the length: 12 characters at col -20 start at column 14, 5
  // characters at col 0 start at 38.
  int at = col > 0 ? col : (col == 0 ? 40 - len / 2 : -col - len / 2);
  con.locate(row, at);
  con.print(text);
}

namespace {
struct Frame {
  char tl, tr, bl, br, v, h;
};
// CP437: top-left, top-right, bottom-left, bottom-right, vertical, horizontal.
constexpr Frame kFrames[4] = {
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD'},  // double
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD'},  // double horizontal, single vertical
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4'},  // single horizontal, double vertical
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4'},  // single
};
struct DividerChars {
  char line, first, second;
};
// Indexed by kind - 1: first and second are the left and right ends in the first four entries, the
// top and bottom ends in the last four.
constexpr DividerChars kDividers[8] = {
    {'\xCD', '\xCC', '\xB9'}, {'\xCD', '\xC6', '\xB5'}, {'\xC4', '\xC7', '\xB6'},
    {'\xC4', '\xC3', '\xB4'}, {'\xBA', '\xCB', '\xCA'}, {'\xBA', '\xD2', '\xD0'},
    {'\xB3', '\xD1', '\xCF'}, {'\xB3', '\xC2', '\xC1'},
};
}  // namespace

void DRAWBOX(int top, int left, int bottom, int right, int style, int fg, int bg,
             std::string_view title) {
  int attr = makeAttr(fg & 15, bg);
  if (style == 0) {
    // The clamp keeps reversed edges from turning a negative width into a huge size_t.
    std::string line(static_cast<size_t>(std::max(0, right - left + 1)), ' ');
    for (int r = top; r <= bottom; ++r) FASTPRNT(line, r, left, attr);
    return;
  }
  if (style < 1 || style > 8) return;
  bool shadow = style > 4;
  // Styles 5 to 8 reuse the four frames: style 6 becomes 2, then index 1.
  const Frame& f = kFrames[(shadow ? style - 4 : style) - 1];
  if (shadow) {
    for (int r = top + 1; r <= bottom; ++r) FASTPRNT(" ", r, left - 1, 0);
    FASTPRNT(std::string(static_cast<size_t>(std::max(0, right - left)), ' '), bottom + 1, left - 1,
             0);
  }
  size_t w = static_cast<size_t>(std::max(0, right - left - 1));
  std::string topLine = f.tl + std::string(w, f.h) + f.tr;
  std::string bottomLine = f.bl + std::string(w, f.h) + f.br;
  std::string middle = f.v + std::string(w, ' ') + f.v;
  FASTPRNT(topLine, top, left, attr);
  for (int r = top + 1; r <= bottom - 1; ++r) FASTPRNT(middle, r, left, attr);
  FASTPRNT(bottomLine, bottom, left, attr);
  if (!title.empty()) FASTPRNT(title, top, left + 3, attr);
}

void DIVIDER(int row1, int col1, int row2, int col2, int kind, int fg, int bg) {
  if (kind < 1 || kind > 8) return;
  int attr = makeAttr(fg & 15, bg);
  const DividerChars& d = kDividers[kind - 1];
  if (kind <= 4) {
    FASTPRNT(std::string(static_cast<size_t>(std::max(0, col2 - col1)), d.line), row1, col1, attr);
  } else {
    for (int r = row1 + 1; r <= row2 - 1; ++r) FASTPRNT(std::string(1, d.line), r, col1, attr);
  }
  // The ends go last, since the horizontal run starts at col1 itself and would overwrite the first
  // one.
  FASTPRNT(std::string(1, d.first), row1, col1, attr);
  FASTPRNT(std::string(1, d.second), row2, col2, attr);
}

int horizontalDividerFor(int boxStyle) {
  // Odd styles have double sides and even ones single; kinds 3 and 4 share their line character
  // and differ only in the ends.
  return (boxStyle % 2 == 1) ? 3 : 4;
}

int verticalDividerFor(int boxStyle) {
  static constexpr int kinds[4] = {5, 7, 6, 8};
  int base = boxStyle > 4 ? boxStyle - 4 : boxStyle;
  return base >= 1 && base <= 4 ? kinds[base - 1] : 8;
}

void SCROLLWIN(int top, int left, int bottom, int right, int lines, int dir,
               std::string_view text) {
  if (dir != 1 && dir != -1) return;
  Screen& s = pc().screen;
  uint8_t fill = s.inside(top - 1, left - 1) ? s.at(top - 1, left - 1).attr : 0x07;
  int height = bottom - top + 1;
  int n = (lines <= 0 || lines > height) ? height : lines;  // 0 lines clears, as the BIOS does
  auto copyRow = [&](int from, int to) {
    for (int c = left; c <= right; ++c)
      if (s.inside(to, c) && s.inside(from, c)) s.at(to, c) = s.at(from, c);
  };
  auto blankRow = [&](int r) {
    for (int c = left; c <= right; ++c)
      if (s.inside(r, c)) s.at(r, c) = Cell{' ', fill};
  };
  if (dir == 1) {
    // Copying starts at the edge the rows move towards, so a row is read before it is overwritten.
    // With rows 5 to 10 and n = 2, rows 7 to 10 land on 5 to 8, then 9 and 10 are blanked.
    for (int r = top; r + n <= bottom; ++r) copyRow(r + n, r);
    for (int r = bottom - n + 1; r <= bottom; ++r) blankRow(r);
  } else {
    for (int r = bottom; r - n >= top; --r) copyRow(r - n, r);
    for (int r = top; r < top + n; ++r) blankRow(r);
  }
  FASTPRNT(text, dir == 1 ? bottom : top, left, fill);
}

void ERRBEEP() {
  Speaker& sp = pc().speaker;
  sp.sound(1000, 1);
  sp.sound(1500, 1);
  sp.sound(600, 1);
}

}  // namespace crv
