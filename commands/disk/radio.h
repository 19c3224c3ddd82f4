// The "Available Drives" panel the Disk menu's commands show while they ask
// for a drive letter. It only displays: the user answers by typing the letter,
// and the callers check it themselves.
#pragma once

#include "platform/pc/keyboard.h"

namespace crv {

// Draw the panel (rows 11 to 19): the first six valid drives, each in a small
// box of its own. The screen outside the panel is left as it was.
void DRIVEPICK();

// Clear the work area, draw the panel and wait for one key (an extended key
// gives its two-character code). Enter or character 255 first shows, for three
// seconds, that a letter was needed. The key is returned in every case.
Key DRIVEASK();

}  // namespace crv
