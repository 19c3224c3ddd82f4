// Searching a file of any size for bytes, forwards or backwards, a mebibyte
// at a time (with an overlap, so that a match across any edge is found).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "companions/fileview/filepages.h"

namespace crv {

constexpr uint64_t kNotFound = UINT64_MAX;

struct Needle {
  std::string bytes;
  bool anyCase = false;  // ASCII letters match in either case
};

// The first match starting at or after `from` (forwards), or the last one
// starting before `from` (backwards); kNotFound when there is none.
// keepGoing is asked between chunks (a key to stop a long search); false
// ends the search as not found.
uint64_t findBytes(FilePages& f, const Needle& needle, uint64_t from, bool forwards,
                   const std::function<bool()>& keepGoing = {});

// Every match inside a text already read from the
// file at offset base; the offsets are the file's.
void matchesIn(const std::string& text, uint64_t base, const Needle& needle,
               const std::function<void(uint64_t)>& found);

// "41 42 0d", "41420D": the bytes; false when the text is not whole hex bytes.
bool parseHexBytes(const std::string& text, std::string& bytes);

}  // namespace crv
