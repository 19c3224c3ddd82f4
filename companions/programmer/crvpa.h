// crvpa, Programmer's Accessories: the code page 437 chart, the 256 colour
// attributes drawn in their colours, an integer calculator with the bit
// operations, and the ASCII control codes.
#pragma once

#include <string>

#include "companions/frame/frame.h"

namespace crv {

const CompanionInfo& programmerInfo();
// Runs until Esc; the program then starts the shell again.
void CRVPA(const std::string& tail);

}  // namespace crv
