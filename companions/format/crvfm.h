// crvfm, Format Drive: for diskette drives only. It asks for the drive,
// shows its label and what is on it, asks "Proceed with Format (Y/N)?",
// then empties it by moving everything into the desktop's trash (so a
// mistaken format can be undone from there), and asks for a new volume
// label. Fixed drives are refused.
#pragma once

#include <string>

#include "companions/frame/frame.h"

namespace crv {

const CompanionInfo& formatInfo();
// Runs until the user formats no more; the program then starts the shell.
void CRVFM(const std::string& tail);

}  // namespace crv
