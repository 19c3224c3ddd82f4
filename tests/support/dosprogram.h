// DOS programs for the tests of running them, made of hand-assembled 8086
// machine code, and what tells whether DOSBox can run them here.
#pragma once

#include <cstdint>
#include <string>

namespace crv::test {

// A .COM program: creates the file its command tail names (in DOS's current
// directory), writes the text into it through INT 21h functions 3Ch, 40h and
// 3Eh, and ends with function 4Ch and the return code.
std::string makerProgram(const std::string& text, uint8_t code);

// A .COM program that never ends (JMP $).
std::string endlessProgram();

// Debian's dosbox is on the PATH.
bool dosboxInstalled();

}  // namespace crv::test
