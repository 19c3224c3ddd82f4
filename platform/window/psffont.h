// The PC's character generator: 256 glyphs of code page 437, 8 pixels wide,
// read from the Linux console fonts (PSF versions 1 and 2, plain or gzipped)
// that Debian ships. A console font is ordered by its own code page, so each
// PC byte is found through the font's Unicode table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace crv {

// One console font as its file has it.
struct PsfFont {
  int width = 0, height = 0, count = 0;
  std::vector<uint8_t> bitmaps;       // count glyphs, height rows of (width + 7) / 8 bytes
  std::map<char32_t, int> byUnicode;  // the first glyph the table gives for a character

  // Row y of glyph g, left-aligned in 8 bits (bit 7 is the leftmost pixel).
  uint8_t row(int g, int y) const {
    return bitmaps[static_cast<size_t>(g) * height * ((width + 7) / 8) +
                   static_cast<size_t>(y) * ((width + 7) / 8)];
  }
};

// Parse a font file's bytes (after any gzip). False, with the reason in
// *error, for anything that is not a well-formed PSF font with a Unicode table.
bool parsePsf(std::string_view bytes, PsfFont& out, std::string* error);
// Read and parse a font file, gzipped or not.
bool readPsf(const std::string& path, PsfFont& out, std::string* error);

// 256 glyphs of one height, in code page 437 order.
struct PcFont {
  int height = 0;
  std::array<std::array<uint8_t, 16>, 256> rows{};  // rows[byte][y], bit 7 leftmost
};

// Build the PC font of `height` rows from the sources, first source first:
// each byte's character (or a look-alike) is taken from the first font that
// has it, drawn from a font of another height by folding its rows when no
// font of this height has it. Bytes 0, 32 and 255 are blank. Returns the
// number of bytes that no source could give (left blank).
int buildPcFont(const std::vector<const PsfFont*>& sources, int height, PcFont& out);

// The console fonts the window draws with, read from the usual font
// directories: the 16-row font of 25-row text and the 8-row font of 43- and
// 50-row text. False, with the reason, when a font is missing or unreadable.
bool loadPcFonts(PcFont& font16, PcFont& font8, std::string* error);

}  // namespace crv
