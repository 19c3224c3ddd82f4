// What the directory dialogue tests share: the browsing rig (drives and the
// screen as the last wait saw it) and the checks every dialogue ends with.
#pragma once

#include <string>

#include "tests/commands/browse/rig.h"

namespace crv::test {

// Rows 2 to 24 blank on blue, as a dialogue leaves them.
inline bool workAreaBlank(const Rig& r) {
  return workAreaBlank(r.m.screen);
}

// Hold the script until text is centred on row.
inline void expectCentred(Rig& r, int row, const std::string& text) {
  r.backend.waitText(row, centreCol(text), text);
}

}  // namespace crv::test
