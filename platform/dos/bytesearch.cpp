#include "platform/dos/bytesearch.h"

#include <string.h>

namespace crv {

const char* findBytes(const char* from, const char* end, std::string_view needle) {
  if (needle.empty()) return from;
  if (from >= end || static_cast<size_t>(end - from) < needle.size()) return nullptr;
  // A single byte is memchr's, which reads whole vector registers at a time;
  // longer needles are glibc's memmem, a two-way search vectorised on the
  // needle's first bytes.
  if (needle.size() == 1)
    return static_cast<const char*>(::memchr(from, needle[0], static_cast<size_t>(end - from)));
  return static_cast<const char*>(
      ::memmem(from, static_cast<size_t>(end - from), needle.data(), needle.size()));
}

void upperAsciiInto(const char* from, const char* end, char* out) {
  // Branch-free, so that the compiler vectorises the loop.
  for (; from < end; ++from, ++out) {
    const unsigned char c = static_cast<unsigned char>(*from);
    *out = static_cast<char>(c - ((static_cast<unsigned>(c - 'a') < 26u) << 5));
  }
}

}  // namespace crv
