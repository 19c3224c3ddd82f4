// The two fixed information lines: the date and clock line on row 2 of the
// shell and the product title on row 25 of all three programs.
#pragma once

namespace crv {

extern const char* const kTitleText;  // 80 characters

void SHOWTIME();
void SHOWTITLE();

}  // namespace crv
