// What the commands on tagged files share: where a tagged name lives, the
// upper-cased texts of their messages, their opening and their end.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dosnames.h"

namespace crv {

// The messages show names as DOS upper-cases them.
inline std::string upperText(std::string_view text) {
  return dosUpper(text);
}

// The directory FILESPEC names, "C:\WORK" or "C:\" (drive and path upper
// case); "" when the path is longer than the split's 64 characters, which
// would otherwise cut it to some other directory.
std::string pickedDir();

// A tagged name (padding dropped) in that directory: "C:\WORK\A.TXT",
// "C:\A.TXT" at the root; "" when the directory is "".
std::string pickedPath(const std::string& dir, std::string_view paddedName);

// Whether entry i of PICKNAMES, as path, still means the file it meant
// when it was tagged.
bool stillPicked(size_t i, const std::string& path);

// The opening of a command on tagged files: PICKNAMES emptied, the pointer
// hidden, yellow on blue, the work area cleared, the file selector run (it
// leaves FILESPEC and PICKNAMES), and the pointer hidden again for the
// dialogue that follows.
void pickFiles();

// A file's outcome on row 6 from column 12, light green when ok, light red
// when not, for 1 s; the colours go back to yellow on blue.
void fileOutcome(bool ok, std::string_view text);

// The end of such a command: work area cleared, title line drawn again,
// pointer shown.
void endFiles();

}  // namespace crv
