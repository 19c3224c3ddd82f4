#pragma once

#include <string>

namespace crv {

// Cover rows 1 to 25 with one character in the current colours, in a visible
// pattern: 13 a staircase from the top left, 14 a staircase from the bottom
// right, 7 frames growing from the centre. The cursor ends hidden at 1, 1.
void CLRSCR(int effect, const std::string& fill);

}  // namespace crv
