#include "platform/dos/dosattrib.h"

#include <gtest/gtest.h>

#include <string>

namespace crv {
namespace {

using namespace std::string_literals;

// A binary blob as Samba writes one: its text form with the zero byte,
// padding to an even offset, version and level, padding to four, then the
// version's structure (the attribute word first, or after a word of valid
// flags from version 2 on) and some bytes of the rest (times).
std::string blob(const std::string& text, uint16_t version, uint32_t attrib) {
  std::string b = text + '\0';
  if (b.size() % 2) b += '\0';
  b += static_cast<char>(version & 0xFF);
  b += static_cast<char>(version >> 8);
  b += "\x01\x00"s;  // level
  while (b.size() % 4) b += '\0';
  if (version >= 2 && version <= 5) b += "\x0F\x00\x00\x00"s;  // valid flags
  for (int i = 0; i < 4; ++i) b += static_cast<char>((attrib >> (8 * i)) & 0xFF);
  b += "\x11\x22\x33\x44\x55\x66\x77\x88"s;  // a creation time
  return b;
}

TEST(DosAttrib, ReadsTheTextAndTheBinaryForms) {
  struct Case {
    const char* what;
    std::string blob;
    bool present;
    uint8_t attrs;
    bool binary;
  } cases[] = {
      {"text with its zero byte", "0x22\0"s, true, 0x22, false},
      {"text without it", "0x20", true, 0x20, false},
      {"capital X, one digit", "0X2\0"s, true, 0x02, false},
      {"only the prefix", "0x\0"s, false, 0, false},
      {"not hexadecimal", "0xZZ\0"s, false, 0, false},
      {"no prefix", "22\0"s, false, 0, false},
      {"empty", "", false, 0, false},
      {"version 1", blob("0x20", 1, 0x23), true, 0x23, true},
      {"version 2", blob("0x20", 2, 0x21), true, 0x21, true},
      {"version 3", blob("0x20", 3, 0x06), true, 0x06, true},
      {"version 4", blob("0x20", 4, 0x26), true, 0x26, true},
      {"version 5", blob("0x20", 5, 0x02), true, 0x02, true},
      {"compatibility version FFFFh", blob("0x20", 0xFFFF, 0x27), true, 0x27, true},
      {"the binary word wins over the text", blob("0x01", 3, 0x20), true, 0x20, true},
      {"only the low byte is an attribute", blob("0x20", 3, 0x1A2), true, 0xA2, true},
      {"unknown version: the text", blob("0x22", 6, 0x01), true, 0x22, false},
      {"cut before the word: the text", blob("0x20", 3, 0x01).substr(0, 14), true, 0x20, false},
      {"cut in the version: the text", "0x20\0\0\x03"s, true, 0x20, false},
      {"unknown version, bad text", blob("0xQ", 9, 0x01), false, 0, false},
  };
  for (const Case& c : cases) {
    DosAttrib v = parseDosAttrib(c.blob);
    EXPECT_EQ(v.present, c.present) << c.what;
    EXPECT_EQ(v.binary, c.binary) << c.what;
    if (c.present) {
      EXPECT_EQ(v.attrs, c.attrs) << c.what;
    }
  }
}

TEST(DosAttrib, WritesTextOrPatchesABinaryBlobInPlace) {
  // No attribute, or a text one: the text form with its zero byte, H, S, A
  // and R only.
  EXPECT_EQ(encodeDosAttrib(parseDosAttrib(""), 0x21), "0x21\0"s);
  EXPECT_EQ(encodeDosAttrib(parseDosAttrib("0x2\0"s), 0x00), "0x0\0"s);
  EXPECT_EQ(encodeDosAttrib(parseDosAttrib(""), 0xFF), "0x27\0"s);
  // A binary blob keeps its version, its other bits and its times.
  for (uint16_t version : {1, 3, 5, 0xFFFF}) {
    const std::string before = blob("0x20", version, 0x120);
    const std::string after = encodeDosAttrib(parseDosAttrib(before), 0x06);
    EXPECT_EQ(after, blob("0x20", version, 0x106)) << version;
    EXPECT_EQ(parseDosAttrib(after).attrs, 0x06) << version;
  }
}

}  // namespace
}  // namespace crv
