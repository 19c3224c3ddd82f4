// Little-endian words inside byte strings, as DOS's records and Samba's
// attribute blobs hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace crv {

inline void putLE16(std::string& r, size_t at, uint16_t v) {
  r[at] = static_cast<char>(v & 0xFF);
  r[at + 1] = static_cast<char>(v >> 8);
}
inline void putLE32(std::string& r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline uint32_t getLE32(const std::string& r, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(r[at + i])) << (8 * i);
  return v;
}

}  // namespace crv
