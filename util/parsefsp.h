// The file-spec split and the reverse search it uses.
#pragma once

#include <string>

namespace crv {

// Split "[d:][path\]name". drive, path and name come back as blank-filled
// buffers of 1, 64 and 12 characters overwritten from the left with the found
// part, cut to the buffer's width; hasDrive, pathLen and nameLen give how many
// characters belong to each part (the lengths are the full ones, which may be
// wider than the buffer). The path has no trailing "\" except for the root.
void PARSEFSP(const std::string& spec, std::string& drive, int& hasDrive, std::string& path,
              int& pathLen, std::string& name, int& nameLen);

// The 1-based start of the last occurrence of pattern in text, 0 for none.
void RINSTR(const std::string& text, const std::string& pattern, int& position);

// Reverse a text in place.
void REVSTR(std::string& text);

}  // namespace crv
