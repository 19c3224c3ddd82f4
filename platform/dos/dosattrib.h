// The extended attribute user.DOSATTRIB that keeps a file's hidden, system
// and archive bits, in the forms Samba writes: the text "0x20" (with its zero
// byte), or a binary blob (the text, then version, level and a structure
// whose attribute word is found and patched in place, so that Samba keeps
// the creation times it stores there). Pure: bytes in, bytes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace crv {

struct DosAttrib {
  bool present = false;  // the blob holds an attribute in a known form
  uint8_t attrs = 0;
  std::string blob;     // as read
  size_t attribAt = 0;  // offset of the 32-bit attribute word in a binary blob
  bool binary = false;
};

// The text form and the binary versions 1 to 5 and FFFFh; a blob whose binary
// part is unknown or cut short falls back to its text.
DosAttrib parseDosAttrib(const std::string& blob);
// The blob to store for attrs (H, S, A and R only): an existing binary blob
// patched at its own version, else the text form.
std::string encodeDosAttrib(const DosAttrib& old, uint8_t attrs);

}  // namespace crv
