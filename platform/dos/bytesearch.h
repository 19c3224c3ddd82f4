// Substring search over large blocks of bytes, for the programs that look
// for a text in files of any size (the shell's File Search, FIND): they read
// a file in blocks and ask where the text next stands in each.
#pragma once

#include <cstddef>
#include <string_view>

namespace crv {

// The first place of `needle` in [from, end), or nullptr. An empty needle
// stands at `from`.
const char* findBytes(const char* from, const char* end, std::string_view needle);

// [from, end) copied into `out` with the letters a-z in upper case, as DOS
// compares text without case (only ASCII letters have a case in it).
void upperAsciiInto(const char* from, const char* end, char* out);

}  // namespace crv
