// The dispatcher's own commands: the short dialogues of the Directory,
// Tools, Utilities and Help menus, and the start of the product's companion
// programs from the home directory. MENUSLCT calls them; each owns the screen
// from its start to its end.
#pragma once

#include <string>

namespace crv {

// The program file of a companion program: home drive (READCFG), ":\crv310\",
// the name and ".EXE" ("C:\crv310\crvom.EXE").
std::string companionFile(const std::string& name);

// Replace the shell by a companion program; never returns. A missing program
// file ends the shell with an error report naming it.
[[noreturn]] void REPLACEBY(const std::string& name);

// Set Volume: run the volume program of the home directory and return.
void SETVOLUM();

// Default Directory: show the current directory for three seconds.
void DEFAULTDIR();

// File Find and File View: ask for a name, then run the finder or viewer.
void FILEFIND();
void FILEVIEW();

// Shell To DOS: a command prompt until EXIT.
void SHELLDOS();

// Scan(tm): ask, then run the virus scanner on the drives given; any answer
// but y restarts the shell.
void SCANTM();

// The second half of Run Program: show the chosen program (runFile, the
// program runner's shared text), read the command line options, run it and
// empty runFile.
void RUNPROG2(std::string& runFile);

// Date Set and Time Set.
void DATESET();
void TIMESET();

// Help: the help viewer, then a restart; never returns.
[[noreturn]] void HELPCMD();

}  // namespace crv
