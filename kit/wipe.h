#pragma once

namespace crv {

// Blank the inside of the rectangle whose border rows are top and bottom and
// border columns left and right (the border itself is untouched), in the given
// background; the background stays set afterwards. WIPE(1, 25, 0, 81, 1)
// clears the work area, rows 2 to 24.
void WIPE(int top, int bottom, int left, int right, int background);

// Clear the work area (rows 2 to 24) in blue.
inline void clearWorkArea() {
  WIPE(1, 25, 0, 81, 1);
}

}  // namespace crv
