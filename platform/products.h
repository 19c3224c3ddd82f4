// The product's own programs: the three main ones, the companion programs and
// the utilities of our DOS. The command interpreter finds them by their DOS
// names after the current directory and the DOS PATH and before any host
// program, so a host program of the same name is never what a menu entry runs.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace crv {

struct OwnProgram {
  const char* file;  // host file name in the programs' directory ("crvap", "backup")
  bool home;         // also linked into the home directory as FILE.EXE
};

// Every program of the product, one line each; a new program adds its line.
std::span<const OwnProgram> ownPrograms();

// The host path of the product's program that a DOS name ("CRVAP",
// "BACKUP.EXE", "chkdsk") means; empty when the name is none of ours or its
// file is missing or not executable.
std::string ownProgramPath(std::string_view dosName);

// True when a host file is one of the product's programs (directly or
// through links, such as C:\CRV310\CRVAP.EXE): such a program takes DOS
// paths and gets its arguments as typed.
bool isOwnProgramFile(const std::string& hostPath);

}  // namespace crv
