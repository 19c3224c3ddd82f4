// crvpk, Park Drive: every mapped drive's pending writes put on the disk,
// then the word that the computer may be switched off; a key brings the
// desktop back.
#pragma once

#include <string>

#include "companions/frame/frame.h"

namespace crv {

const CompanionInfo& parkInfo();
// Parks the drives and waits for a key; the program then starts the shell.
void CRVPK(const std::string& tail);

}  // namespace crv
