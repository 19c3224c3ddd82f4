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

// Where a program is installed, and which manual page describes it.
enum class ProgramKind {
  Main,       // PREFIX/bin: crv10, crvap, crvai, each with a page of its own
  Companion,  // PREFIX/lib/corvelle, started by the shell's menus
  DosUtility  // PREFIX/lib/corvelle, run by the command interpreter
};

struct OwnProgram {
  const char* file;   // host file name in the programs' directory ("crvap", "backup")
  const char* title;  // its own title, for its window ("Corvelle", "File View", "BACKUP")
  bool home;          // also linked into the home directory as FILE.EXE
  ProgramKind kind;   // must match the KIND given to crv_program() in the build
  const char* usage;  // what follows the name on --help's first line ("[MM-DD-YY | HELP]")
  const char* about;  // one sentence for --help ("The scheduler: ...")
  // The Debian package it comes in where that is not the core's (it loads
  // libraries the desktop does not need); nullptr for the core's programs.
  const char* package = nullptr;
};

// Every program of the product, one line each; a new program adds its line.
std::span<const OwnProgram> ownPrograms();

// The table's line for a host file name; nullptr when it has none.
const OwnProgram* findOwnProgram(std::string_view file);

// The directory a program of the given kind is installed in, for a running
// program in binDir: binDir itself for the main programs and in the build
// tree; binDir/../lib/corvelle for the others once that directory exists, so
// that an installed shell never takes a host program in PREFIX/bin (sort,
// find, more) for one of ours.
std::string ownProgramDir(ProgramKind kind, const std::string& binDir);

// The host path of a program of the table, for the running program's
// directory; empty when its file is missing or not executable.
std::string ownProgramFile(const OwnProgram& program);

// What linking a program into the home directory did.
enum class LinkOutcome {
  Linked,   // the link NAME.EXE was made (or a dangling one replaced)
  Present,  // the link was there already
  Kept,     // a file of that name that is not our link is there and stays
  Missing,  // the program is not where it is installed
  Failed,   // the link could not be made
};
struct LinkResult {
  std::string name;  // "CRVFV.EXE"
  LinkOutcome outcome;
};

// Link every program marked home into the host directory as NAME.EXE,
// pointing at the program where it is installed (ownProgramFile). Only missing names are
// added, and a link whose target is gone is renewed; a user's own file or
// link of the same name is never replaced.
std::vector<LinkResult> linkHomePrograms(const std::string& hostDir);

// The host path of the product's program that a DOS name ("CRVAP",
// "BACKUP.EXE", "chkdsk") means; empty when the name is none of ours or its
// file is missing or not executable.
std::string ownProgramPath(std::string_view dosName);

// The table's line of the product's program a host file is (directly or
// through links, such as C:\CRV310\CRVAP.EXE); nullptr for any other file.
// Such a program takes DOS paths and gets its arguments as typed, and one
// that draws the PC screen is handed the screen it starts on.
const OwnProgram* ownProgramOfFile(const std::string& hostPath);

}  // namespace crv
