// The shell's configuration reading and sign-off sequence.
#pragma once

#include <string>

namespace crv {

// The home drive: the first line of "c:\crv.cfg", without its line end.
void READCFG(std::string& drive);

// The sign-off sequence of the Exit command; ends the program.
[[noreturn]] void SIGNOFF();

}  // namespace crv
