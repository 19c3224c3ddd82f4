// Running BACKUP and RESTORE as a user does: the real programs in a
// terminal, diskettes swapped between the drive and the shelf at each
// prompt.
#pragma once

#include <filesystem>
#include <map>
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

// A drive built like a real home directory, on D:: dot files and dot
// directories (settings, the desktop's trash), a C: drive inside it under
// .local/share/corvelle/c whose CRV310 holds the links to the programs the
// shell installs, a link to /usr, a link that stays inside, and a few
// visible files.
void homeLike(DiskWorld& w);
// The host tree under a drive's root, links as links (never followed):
// each path with "dir", "link to TARGET" or the file's bytes.
std::map<std::string, std::string> hostTree(const std::filesystem::path& root);

// The last line of the screen that asks for a diskette ("" when none).
std::string lastInsert(const std::string& screen);

}  // namespace crv::test
