// crvcl, Conversions: a kind of quantity chosen on the left, a value typed
// in one unit, and the value in every unit of the kind beside it as it is
// typed; number bases; days between two dates.
#pragma once

#include <string>

#include "companions/frame/frame.h"

namespace crv {

const CompanionInfo& conversionsInfo();
// Runs until Esc; the program then starts the shell again.
void CRVCL(const std::string& tail);

}  // namespace crv
