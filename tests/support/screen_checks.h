// Checks on the PC screen that tests of many dialogues share.
#pragma once

#include <string>

#include "platform/pc/screen.h"
#include "tests/support/fixture.h"

namespace crv::test {

// The column at which CENTER starts a text on the 80-column row.
inline int centreCol(const std::string& text) {
  return (80 - static_cast<int>(text.size())) / 2 + 1;
}

// Some row of the screen shows the text.
inline bool screenShows(const Screen& s, const std::string& text) {
  for (int row = 1; row <= s.rows(); ++row)
    if (screenText(s, row, 1, -1).find(text) != std::string::npos) return true;
  return false;
}

// Rows first to 24 hold nothing but blanks on blue (without blink), as a
// command leaves the work area.
inline bool workAreaBlank(const Screen& s, int first = 2) {
  for (int r = first; r <= 24; ++r)
    for (int c = 1; c <= Screen::kCols; ++c)
      if (s.at(r, c).ch != ' ' || (s.at(r, c).attr >> 4) != 1) return false;
  return true;
}
inline bool workAreaBlank(const TestMachine& t, int first = 2) {
  return workAreaBlank(t.m.screen, first);
}

}  // namespace crv::test
