// The date and time dialogues: a small box showing the DOS clock, three
// fields stepped with "+" and "-", Tab to move between them, Enter to set the
// DOS clock and Esc to leave it as it was. The box is left on the screen.
#pragma once

namespace crv {

void SETDATE(int top, int left, int style, int fg, int bg);
void SETTIME(int top, int left, int style, int fg, int bg);

}  // namespace crv
