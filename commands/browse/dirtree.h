// Change Directory and the first half of Run Program: the subdirectory tree
// makes a tagged subdirectory of the current drive's root current; the
// program runner lists a directory like the file selector and leaves the
// last tagged file, with its drive and path, in RunFile.
#pragma once

#include <string>

namespace crv {

// The program the Run Program dialogue runs next: drive + path + "\" + the
// 12-character padded name ("C:\UTIL\PROG.EXE    ", "C:\PROG.EXE     " at
// a root), or the directory part alone ("C:\UTIL\") when nothing was tagged.
// The dialogue empties it after running it; drop the padding (unpadded in
// kit/dirscan1.h) before handing it to the command interpreter.
extern std::string RunFile;

// The "Change Directory" command.
void DIRTREE();

// The program runner. Restarts the shell on an empty answer, too many
// entries or an empty directory, so that the rest of Run Program never runs.
void RUNDIR();

}  // namespace crv
