// What the Disk menu's tests share: where CENTER puts a text, the blank work
// area a command leaves, and the stand-in for the DOS disk utilities.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/fixture.h"

namespace crv::test {

inline int centreCol(const std::string& text) {
  return (80 - static_cast<int>(text.size())) / 2 + 1;
}

// Rows 2 to 24 hold nothing but blanks on blue.
inline bool workAreaCleared(const TestMachine& t) {
  for (int r = 2; r <= 24; ++r) {
    if (t.text(r) != std::string(80, ' ')) return false;
    for (int c = 1; c <= 80; ++c)
      if ((t.attr(r, c) & 0x70) != 0x10) return false;
  }
  return true;
}

// The utilities as C:\CRV310\<NAME>.EXE, on the interpreter's default PATH.
// Each one adds the command line it got to DOSUTIL.LOG in the current
// directory (the root of C: here).
inline void installDosUtilities(TestDrives& d) {
  std::filesystem::create_directories(d.host('C', "CRV310"));
  for (const char* name : {"BACKUP", "RESTORE", "CHKDSK", "DISKCOPY"})
    std::filesystem::create_symlink(std::string(CRV_BIN_DIR) + "/crvdosutil",
                                    d.host('C', std::string("CRV310/") + name + ".EXE"));
}

}  // namespace crv::test
