// The file selector and the Directory List command. The selector asks for a
// directory, lists its files with size, date, time and attributes, lets the
// user tag files with the Space bar and leaves the listed pattern in
// FILESPEC and the tagged names in PICKNAMES for the file command that
// called it. Directory List shows files and subdirectories, nothing tagged.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace crv {

// The listed pattern ("C:\WORK\*.*"); while a dialogue runs, the answer.
extern std::string FILESPEC;

// The tagged names in list order from entry 1 on, each blank-padded to 12
// characters as the entry table holds them; entry 0 and the entries after
// the last name are empty. Drop the padding (unpadded) before handing a name
// to the file system; messages show it padded.
extern std::array<std::string, 256> PICKNAMES;

// What each tagged name meant when the list was left, parallel to
// PICKNAMES: a command acting on a name later refuses it when the name has
// come to mean another file meanwhile.
extern std::array<Pin, 256> pickedPins;

// The file selector. Returns with the work area cleared and the pointer
// shown; on a floppy that is not ready, too many entries or an empty
// directory it restarts the shell instead.
void DIRSCAN1();

// The "Directory List" command.
void DIRSCAN2();

// Refuse a floppy drive A or B named in FILESPEC that is not ready: show the
// message and restart the shell. Any other drive, or a ready one, returns.
void FLOPPYCHK();

// A padded name without its trailing blanks.
std::string unpadded(std::string_view name);

// The pattern a directory answer lists: drive, full path and "\*.*". An
// answer without a drive letter (WORK, \WORK) is taken on the current drive,
// a relative path (WORK, C:WORK) and a bare drive (C:) from that drive's
// current directory, and an empty answer is the current directory.
std::string listPattern(const std::string& answer);

}  // namespace crv
