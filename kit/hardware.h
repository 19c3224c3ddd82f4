// Machine-level services of the Disk menu.
#pragma once

#include <cstdint>

namespace crv {

// -1 when diskette drive 0-3 (0 = A) can read, 0 when it cannot (after three
// attempts) or when drive is above 3.
int16_t DRIVEREADY(int drive);

}  // namespace crv
