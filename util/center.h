#pragma once

#include <string_view>

namespace crv {

// Print text on a row at column INT((80 - length) / 2) + 1 in the current
// colours, then hide the cursor.
void CENTER(std::string_view text, int row);

}  // namespace crv
