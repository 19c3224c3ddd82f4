// What the Disk menu's tests share: the screen checks and the stand-in for
// the DOS disk utilities.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/fixture.h"
#include "tests/support/screen_checks.h"

namespace crv::test {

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
