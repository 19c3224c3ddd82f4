// Whole files through the DOS file services: read one
// into memory, and put one in place so that a failure or a kill leaves the
// old file or the new one, never half of either, with the old file's DOS
// attributes kept.
#pragma once

#include <string>

namespace crv {

class Dos;

// The file's bytes; false with the DOS error's words in `error`.
bool readWholeFile(Dos& dos, const std::string& path, std::string& bytes, std::string& error);
// Write `bytes` beside `path`, commit them, and replace `path` with them in
// one step; false with the words of what failed (the old file untouched).
bool saveWholeFile(Dos& dos, const std::string& path, const std::string& bytes, std::string& error);

}  // namespace crv
