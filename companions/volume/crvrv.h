// crvrv, Set Volume: run from the desktop through the command interpreter,
// it shows the current drive's volume label and serial number in a box,
// asks for a new label (DOS's rules) and stores it where the drive map keeps
// labels; then it puts back what its box covered and ends, and the desktop
// goes on.
#pragma once

#include <string>

namespace crv {

void CRVRV(const std::string& tail);

}  // namespace crv
