// What the directory dialogue tests share: the browsing rig (drives and the
// screen as the last wait saw it) and the checks every dialogue ends with.
#pragma once

#include <string>

#include "tests/browse/rig.h"

namespace crv::test {

// Column at which CENTER starts a text.
inline int centred(const std::string& s) {
  return (80 - static_cast<int>(s.size())) / 2 + 1;
}

// Rows 2 to 24 blank on blue, as a dialogue leaves them.
inline bool workAreaBlank(const Rig& r) {
  for (int row = 2; row <= 24; ++row)
    for (int c = 1; c <= 80; ++c)
      if (r.m.screen.at(row, c).ch != ' ' || (r.m.screen.at(row, c).attr >> 4) != 1) return false;
  return true;
}

// Hold the script until text is centred on row.
inline void expectCentred(Rig& r, int row, const std::string& text) {
  r.backend.waitText(row, centred(text), text);
}

}  // namespace crv::test
