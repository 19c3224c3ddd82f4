/*
 * Finds the attribute word in a stored blob and writes new bits back into that same blob. Parsing
 * records the bytes and the word's offset, and encoding patches the word there, so a parsed result
 * must reach the encoder with blob and attribAt unchanged. A readable binary word wins over the
 * text before it.
 */
#include "platform/dos/dosattrib.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/pc/le.h"

namespace crv {

namespace {

size_t align(size_t pos, size_t a) {
  return (pos + a - 1) / a * a;
}

}  // namespace

DosAttrib parseDosAttrib(const std::string& blob) {
  DosAttrib v;
  v.blob = blob;
  size_t nul = blob.find('\0');
  std::string text = blob.substr(0, nul);
  bool textOk = false;
  unsigned long textAttrs = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    char* end = nullptr;
    textAttrs = std::strtoul(text.c_str() + 2, &end, 16);
    textOk = end && *end == '\0';
  }
  if (nul != std::string::npos && blob.size() > nul + 1) {
    // With "0x20" and its zero byte in front, nul is 4, so the version is read at 6 and pos
    // becomes 12; the word lies at 12 for version 1 and at 16 for version 4.
    size_t pos = align(nul + 1, 2);
    if (pos + 4 <= blob.size()) {
      uint16_t version = static_cast<uint8_t>(blob[pos]) | static_cast<uint8_t>(blob[pos + 1]) << 8;
      pos = align(pos + 4, 4);  // version, then the union's level, then 4-byte alignment
      size_t at = 0;
      switch (version) {
        case 1:       // attrib first
        case 0xFFFF:  // compatibility form: attrib first as well
          at = pos;
          break;
        case 2:  // old form: flags, then attrib
        case 3:
        case 4:
        case 5:
          at = pos + 4;  // valid flags, then attrib
          break;
        default:
          at = SIZE_MAX;
      }
      if (at != SIZE_MAX && at + 4 <= blob.size()) {
        v.present = true;
        v.binary = true;
        v.attribAt = at;
        v.attrs = static_cast<uint8_t>(getLE32(blob, at) & 0xFF);
        return v;
      }
    }
  }
  if (textOk) {
    v.present = true;
    v.attrs = static_cast<uint8_t>(textAttrs & 0xFF);
  }
  return v;
}

std::string encodeDosAttrib(const DosAttrib& old, uint8_t attrs) {
  if (old.present && old.binary) {
    std::string b = old.blob;
    uint32_t word = getLE32(b, old.attribAt);
    // Only the bits in 0x27 change: a word of 0x30 given attrs 0x02 becomes 0x12. The text in
    // front keeps its old value.
    word = (word & ~uint32_t{0x27}) | (attrs & 0x27);
    putLE32(b, old.attribAt, word);
    return b;
  }
  char text[16];
  int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attrs & 0x27));
  return std::string(text, static_cast<size_t>(n) + 1);  // with its zero byte, as Samba writes it
}

}  // namespace crv
