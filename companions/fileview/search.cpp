/*
 * Finds byte strings in the paged file and in text already read, and turns typed hex into bytes.
 * To ignore case, the needle and the text are both folded to lower case before comparing, for
 * ASCII letters only. Long searches go by chunks of 1 MiB, so the caller can stop them in between.
 */
#include "companions/fileview/search.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace crv {

namespace {

constexpr uint64_t kChunk = 1 << 20;

char fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string s, bool anyCase) {
  if (anyCase)
    for (char& c : s) c = fold(c);
  return s;
}

}  // namespace

uint64_t findBytes(FilePages& f, const Needle& needle, uint64_t from, bool forwards,
                   const std::function<bool()>& keepGoing) {
  const size_t n = needle.bytes.size();
  const uint64_t size = f.size();
  if (n == 0 || n > size) return kNotFound;
  const std::string pat = folded(needle.bytes, needle.anyCase);
  const std::boyer_moore_horspool_searcher searcher(pat.begin(), pat.end());
  if (forwards) {
    for (uint64_t pos = from; pos + n <= size; pos += kChunk) {
      if (keepGoing && !keepGoing()) return kNotFound;
      // Matches starting in [pos, pos + kChunk): read n - 1 bytes further.
      std::string text = folded(f.read(pos, static_cast<size_t>(kChunk + n - 1)), needle.anyCase);
      auto it = std::search(text.begin(), text.end(), searcher);
      if (it != text.end()) return pos + static_cast<uint64_t>(it - text.begin());
      if (text.size() < kChunk + n - 1) break;
    }
    return kNotFound;
  }
  // Backwards: matches starting in [start, end), the last chunk first.
  uint64_t end = std::min(from, size - n + 1);
  while (end > 0) {
    if (keepGoing && !keepGoing()) return kNotFound;
    uint64_t start = end > kChunk ? end - kChunk : 0;
    std::string text =
        folded(f.read(start, static_cast<size_t>(end - start + n - 1)), needle.anyCase);
    // Takes the last match in the chunk, the nearest one going backwards.
    auto it = std::find_end(text.begin(), text.end(), pat.begin(), pat.end());
    if (it != text.end()) return start + static_cast<uint64_t>(it - text.begin());
    end = start;
  }
  return kNotFound;
}

void matchesIn(const std::string& text, uint64_t base, const Needle& needle,
               const std::function<void(uint64_t)>& found) {
  if (needle.bytes.empty()) return;
  const std::string hay = folded(text, needle.anyCase);
  const std::string pat = folded(needle.bytes, needle.anyCase);
  // Steps by one byte, so overlapping matches count: "aa" in "aaa" is found at 0 and 1.
  for (size_t at = hay.find(pat); at != std::string::npos; at = hay.find(pat, at + 1))
    found(base + at);
}

// Blanks are ignored anywhere, so "4D 5A" and "4D5A" are equal. An odd count of digits is refused,
// and bytes is left as it was on failure.
bool parseHexBytes(const std::string& text, std::string& bytes) {
  std::string digits;
  for (char c : text) {
    if (c == ' ') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  if (digits.empty() || digits.size() % 2) return false;
  bytes.clear();
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return true;
}

}  // namespace crv
