// The Directory menu's make, remove, rename and move commands, and the two
// routines behind the last two: the directory rename through an extended
// file control block and the existence test that leaves every current
// directory as it found it. Both routines run under the critical-error trap,
// so a disk error comes back as a code instead of stopping the shell.
#pragma once

#include <string>

namespace crv {

// "Make Directory" and "Remove Directory": one directory, as typed.
void MAKEDIR();
void DELETDIR();

// "Rename Directory": a subdirectory of the current drive's root, by name.
// The current directory is the same afterwards (under its new name when it
// was the renamed directory or lay inside it).
void NAMEDIR();

// "Move Directory": the ordinary files of one directory into another, which
// may be created first. A source file is deleted only when the destination
// holds an identical copy that is not the source itself.
void MOVEDIR();

// DIRRENAME return codes.
namespace dirrename {
constexpr int kOk = 0;
constexpr int kBadName = 2;    // empty, or ":\/.*?" among the first 8
constexpr int kRefused = 255;  // no such entry, the new name exists, invalid
}  // namespace dirrename

// Rename a subdirectory of the current directory of the current drive. Only
// the first 8 characters of each name count (no path, no extension). code:
// one of the above, or 19 + critical-error number.
void DIRRENAME(const std::string& oldName, const std::string& newName, int& code);

// result = -1 when the path can be made the current directory, else 0 (also
// for an empty path, one longer than DOS's 66 characters, or a disk error).
// The current drive and the current directory of every drive stay.
void DIREXIST(const std::string& path, int& result);

}  // namespace crv
