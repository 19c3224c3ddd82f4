// Code page 437, the PC's character set, against Unicode: what a terminal
// must draw for each byte of video memory, and which byte a typed or pasted
// character stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace crv {

// The UTF-8 glyph for a screen byte. Byte 0 is drawn blank; 1-31 and 127 are
// the PC's pictures (smileys, card suits, arrows, the house), never control
// codes, so that nothing written to the screen can steer the terminal.
const char* cp437ToUtf8(uint8_t b);

// The byte for a Unicode character, or -1 when code page 437 has none.
// ASCII (0-127) maps to itself; the pictures of 1-31 and 127 map back to
// their bytes, and a few look-alikes (Greek small mu for the micro sign,
// beta for the sharp s) to the byte that PCs used for them.
int unicodeToCp437(char32_t u);

// The length of the UTF-8 sequence that a lead byte starts (1-4), or 0 when
// the byte cannot start one.
int utf8Length(uint8_t lead);

// Decode one UTF-8 character at s[pos]. On success pos moves past it and true
// is returned. A malformed, overlong, surrogate or truncated sequence gives
// false, with pos moved past the first byte only, so that a caller can skip
// the bad byte and go on.
bool decodeUtf8(std::string_view s, size_t& pos, char32_t& out);

// Append one character to out as UTF-8 (one to four bytes).
void appendUtf8(std::string& out, char32_t c);

// Whether a text is UTF-8 worth showing as such: valid throughout and
// holding at least one character beyond ASCII (pure ASCII reads the same
// either way). A sample that is only the start of a text (cut) may end in
// the middle of a character; that is not held against it. File View, TYPE,
// MORE and Notepad all tell the two kinds of text apart by this.
bool looksUtf8(std::string_view text, bool cut = false);

// The bytes at the end of a text that begin a UTF-8 character it does not
// finish (0-3): what a reader going a piece at a time keeps for the next.
size_t utf8Unfinished(std::string_view text);

// UTF-8 text as code page 437 for the PC screen: each character as its
// byte where the code page has it, `standIn` where it has none or the
// bytes are no UTF-8; a byte order mark shows as nothing.
std::string utf8ToCp437(std::string_view text, char standIn = '?');

}  // namespace crv
