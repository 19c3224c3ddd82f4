// System Reboot: a warm restart of the desktop itself. The shell starts again
// from scratch, as after the desktop was switched on: the program image is
// loaded afresh with the command line and working directory it was first
// started with, so the drives, current directories and DOS clock come from
// the settings again. The host computer is never restarted.
#pragma once

namespace crv {

// Does not return. If the program image cannot be loaded again the shell
// ends with an error report.
[[noreturn]] void REBOOT();

}  // namespace crv
