// What the commands on tagged files share: where a tagged name lives, the
// upper-cased texts of their messages, and their way of giving up.
#pragma once

#include <string>
#include <string_view>

namespace crv {

std::string upperText(std::string_view text);

// The directory FILESPEC names, "C:\WORK" or "C:\" (drive and path upper
// case); "" when the path is longer than the split's 64 characters, which
// would otherwise cut it to some other directory.
std::string pickedDir();

// A tagged name (padding dropped) in that directory: "C:\WORK\A.TXT",
// "C:\A.TXT" at the root; "" when the directory is "".
std::string pickedPath(const std::string& dir, std::string_view paddedName);

// Blank the inside of the box, centre the text on row 7 (or the row given),
// pause 2 s, clear the work area, show the pointer and restart the shell.
[[noreturn]] void refuse(int top, int bottom, int left, int right, std::string_view text,
                         int row = 7);

}  // namespace crv
