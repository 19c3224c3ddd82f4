#include "platform/pc/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace crv {
namespace {

char32_t glyphOf(uint8_t b) {
  std::string_view s(cp437ToUtf8(b));
  size_t pos = 0;
  char32_t u = 0;
  EXPECT_TRUE(decodeUtf8(s, pos, u)) << "byte " << int(b);
  EXPECT_EQ(pos, s.size()) << "byte " << int(b) << " has more than one character";
  return u;
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t b;
    const char* glyph;
  } cases[] = {
      {0, " "},    {1, "☺"},    {8, "◘"},         {10, "◙"},   {13, "♪"},   {18, "↕"},
      {24, "↑"},   {25, "↓"},   {26, "→"},        {27, "←"},   {31, "▼"},   {'A', "A"},
      {127, "⌂"},  {128, "Ç"},  {0x9E, "₧"},      {0xB0, "░"}, {0xB3, "│"}, {0xC4, "─"},
      {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"},      {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"},
      {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00a0"},
  };
  for (const Case& c : cases) EXPECT_STREQ(cp437ToUtf8(c.b), c.glyph) << "byte " << int(c.b);
}

// Every byte draws as one printable character, and every glyph but the blank
// of byte 0 leads back to its own byte, so no two bytes share a glyph.
TEST(Cp437, EveryByteIsOnePrintableGlyphThatMapsBack) {
  for (int b = 0; b < 256; ++b) {
    char32_t u = glyphOf(static_cast<uint8_t>(b));
    EXPECT_GE(u, U' ') << "byte " << b;
    EXPECT_NE(u, U'\x7f') << "byte " << b;
    if (b != 0) {
      EXPECT_EQ(unicodeToCp437(u), b) << "byte " << b;
    }
  }
}

TEST(Cp437, UnicodeToByte) {
  struct Case {
    char32_t u;
    int b;
  } cases[] = {
      {U'a', 'a'},       {U'\r', 13},       {U'\x1b', 27},   {U'\x7f', 127},  {U'é', 0x82},
      {U'\u03bc', 0xE6}, {U'\u03b2', 0xE1}, {U'\u20ac', -1}, {U'\u4e2d', -1}, {U'\U0001F600', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(unicodeToCp437(c.u), c.b) << std::hex << uint32_t(c.u);
}

TEST(Cp437, DecodeUtf8) {
  struct Case {
    std::string in;
    bool ok;
    char32_t u;
    size_t pos;  // where pos ends up
  } cases[] = {
      {"a", true, U'a', 1},
      {"\xc3\xa9x", true, U'é', 2},
      {"\xe2\x94\x80", true, U'─', 3},
      {"\xf0\x9f\x98\x80", true, U'\U0001F600', 4},
      {"\xc3", false, 0, 1},              // truncated
      {"\xe2\x94", false, 0, 1},          // truncated
      {"\x80", false, 0, 1},              // stray continuation byte
      {"\xc0\xaf", false, 0, 1},          // overlong '/'
      {"\xe0\x80\xaf", false, 0, 1},      // overlong '/'
      {"\xed\xa0\x80", false, 0, 1},      // surrogate
      {"\xf4\x90\x80\x80", false, 0, 1},  // beyond U+10FFFF
      {"\xc3\x41", false, 0, 1},          // continuation missing
      {"\xff", false, 0, 1},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    char32_t u = 0;
    EXPECT_EQ(decodeUtf8(c.in, pos, u), c.ok) << testing::PrintToString(c.in);
    EXPECT_EQ(pos, c.pos) << testing::PrintToString(c.in);
    if (c.ok) {
      EXPECT_EQ(u, c.u) << testing::PrintToString(c.in);
      std::string back;  // and the character encodes to the bytes it came from
      appendUtf8(back, c.u);
      EXPECT_EQ(back, c.in.substr(0, c.pos)) << testing::PrintToString(c.in);
    }
  }
}

// What TYPE, MORE, File View and Notepad decide a text is, and how the
// screen shows it.
TEST(Cp437, Utf8TextsToldApartAndShownInTheCodePage) {
  struct {
    std::string text;
    bool utf8, utf8IfCut;
  } looks[] = {
      {"caf\xc3\xa9", true, true},
      {"plain ascii", false, false},
      {"caf\x82", false, false},  // code page 437's e acute
      {"\xc3\xa9"
       "b\xc3",
       false, true},  // a sample cut inside its last character
      {"\xc3\xa9\xe2\x82", false, true},
      {"\xc3\xa9\xff", false, false},
      {"\xef\xbb\xbfx", true, true},  // a byte order mark
  };
  for (auto& c : looks) {
    EXPECT_EQ(looksUtf8(c.text), c.utf8) << c.text;
    EXPECT_EQ(looksUtf8(c.text, true), c.utf8IfCut) << c.text;
  }
  struct {
    std::string text, shown;
  } shows[] = {
      {"caf\xc3\xa9 \xc3\xbc\xc3\xb1\r\n", "caf\x82 \x81\xA4\r\n"},
      {"\xe2\x82\xac 5", "? 5"},                 // the euro sign: no 437 form
      {"\xef\xbb\xbfhi", "hi"},                  // the mark shows as nothing
      {"\xe2\x94\x80\xe2\x96\x88", "\xC4\xDB"},  // box and block characters
      {"a\xff"
       "b",
       "a?b"},
  };
  for (auto& c : shows) EXPECT_EQ(utf8ToCp437(c.text), c.shown) << c.text;
  for (auto [text, n] : {std::pair<std::string, size_t>{"ab\xc3", 1},
                         {"\xe2\x82", 2},
                         {"\xf0\x9f\x98", 3},
                         {"\xc3\xa9", 0},
                         {"ab", 0},
                         {"\x82", 0}})
    EXPECT_EQ(utf8Unfinished(text), n) << text;
}

}  // namespace
}  // namespace crv
