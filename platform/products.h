// The product's own programs: the three main ones, the companion programs and
// the utilities of our DOS. The command interpreter finds them by their DOS
// names after the current directory and the DOS PATH and before any host
// program, so a host program of the same name is never what a menu entry runs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crv {

struct OwnProgram {
  const char* file;  // host file name in the programs' directory ("crvap", "backup")
  bool home;         // also linked into the home directory as FILE.EXE
};

// Every program of the product, one line each; a new program adds its line.
std::span<const OwnProgram> ownPrograms();

// What linking a program into the home directory did.
enum class LinkOutcome {
  Linked,   // the link NAME.EXE was made (or a dangling one replaced)
  Present,  // the link was there already
  Kept,     // a file of that name that is not our link is there and stays
  Missing,  // the program is not beside the running one
  Failed,   // the link could not be made
};
struct LinkResult {
  std::string name;  // "CRVFV.EXE"
  LinkOutcome outcome;
};

// Link every program marked home into the host directory as NAME.EXE,
// pointing at the programs beside the running one. Only missing names are
// added, and a link whose target is gone is renewed; a user's own file or
// link of the same name is never replaced.
std::vector<LinkResult> linkHomePrograms(const std::string& hostDir);

// The host path of the product's program that a DOS name ("CRVAP",
// "BACKUP.EXE", "chkdsk") means; empty when the name is none of ours or its
// file is missing or not executable.
std::string ownProgramPath(std::string_view dosName);

// True when a host file is one of the product's programs (directly or
// through links, such as C:\CRV310\CRVAP.EXE): such a program takes DOS
// paths and gets its arguments as typed.
bool isOwnProgramFile(const std::string& hostPath);

}  // namespace crv
