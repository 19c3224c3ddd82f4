// A command line run for a menu entry, through the command interpreter.
#pragma once

#include <string>

namespace crv {

// Run the line and wait for it. When its program ends with a non-zero exit
// code (errorlevel) its output stays on the screen, with "Press any key to
// return to Corvelle" on a fresh line under it, until a key is pressed, so
// that a failure is not mistaken for success when the desktop is drawn over
// it; a successful run returns at once. Returns the exit code.
int runFromMenu(const std::string& line);

}  // namespace crv
