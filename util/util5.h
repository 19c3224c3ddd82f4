// Text screen primitives shared by every dialogue: positioned printing,
// framed boxes, dividers that join a frame, window scrolling and the error
// sound.
#pragma once

#include <string_view>

namespace crv {

// Set the colours fg on bg (they stay set) and print text at row and a column
// chosen by col: > 0 that column; 0 centred at 40 - INT(len / 2); < 0 centred
// on column -col. The cursor is left after the text.
void PRINTAT(int row, int col, int fg, int bg, std::string_view text);

// A box from (top, left) to (bottom, right). Styles 1-4 are the frames
// double, double-horizontal, double-vertical and single; 5-8 the same with a
// black shadow below and to the left; 0 a borderless filled rectangle. A
// non-empty title is written over the top border from column left + 3.
void DRAWBOX(int top, int left, int bottom, int right, int style, int fg, int bg,
             std::string_view title);

// A divider of kind 1-4 (horizontal, on row1 from col1 to col2) or 5-8
// (vertical, in col1 from row1 to row2) whose ends join the frame.
void DIVIDER(int row1, int col1, int row2, int col2, int kind, int fg, int bg);

// The divider kinds that match a box style.
int horizontalDividerFor(int boxStyle);
int verticalDividerFor(int boxStyle);

// Scroll the rectangle by lines, up for dir 1 and down for dir -1, filling with
// blanks in the attribute of the cell above-left of it, then write text in
// that attribute at column left of the freed edge row.
void SCROLLWIN(int top, int left, int bottom, int right, int lines, int dir, std::string_view text);

// The refusal sound: 1000 Hz, 1500 Hz, 600 Hz, one timer tick each.
void ERRBEEP();

}  // namespace crv
