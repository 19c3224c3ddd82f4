// Running BACKUP and RESTORE as a user does: the real programs in a
// terminal, diskettes swapped between the drive and the shelf at each
// prompt.
#pragma once

#include <string>
#include <vector>

#include "tests/support/diskworld.h"

namespace crv::test {

struct UtilRun {
  int status = -1;
  int diskettes = 0;   // how many different diskettes were asked for
  std::string screen;  // the screens at each prompt and at the end
};

// BACKUP with the diskettes it asks for taken from and put on the shelf
// (a new, empty one for a number never shelved).
UtilRun runBackup(DiskWorld& w, const std::vector<std::string>& args);

// RESTORE with each diskette it asks for brought from the shelf (an empty
// one when there is none; asked three times for the same one the user ends
// it with Ctrl+C). yesNo answers its Y/N questions in turn.
UtilRun runRestore(DiskWorld& w, const std::vector<std::string>& args,
                   const std::string& yesNo = "");

// The last line of the screen that asks for a diskette ("" when none).
std::string lastInsert(const std::string& screen);

}  // namespace crv::test
