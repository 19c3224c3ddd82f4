// The direct screen write: text stored straight into video memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace crv {

// Store text with one attribute from cell (row - 1) * 80 + (col - 1) on,
// continuing linearly across rows. Cursor and colours are untouched; cells
// outside the screen are skipped.
void FASTPRNT(std::string_view text, int row, int col, int attr);

// Set the attribute of one cell (the menu engine paints hot letters this way).
void SETATTR1(int row, int col, int attr);

}  // namespace crv
