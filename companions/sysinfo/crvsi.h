// crvsi, System Information: the processor, the memory, the drives, the DOS
// version, the display, uptime and load, refreshed every second; F2 measures
// the speed figures on the spot.
#pragma once

#include <string>

#include "companions/frame/frame.h"

namespace crv {

const CompanionInfo& systemInfo();
// Runs until Esc; the program then starts the shell again.
void CRVSI(const std::string& tail);

}  // namespace crv
