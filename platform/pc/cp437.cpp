/*
 * Translates between code page 437 bytes, Unicode code points and UTF-8. One glyph table serves
 * both directions: it is indexed by byte on the way out, and on the way back searched through a
 * sorted copy that also holds the aliases. decodeUtf8() is the strict decoder on which the table's
 * construction, looksUtf8() and utf8ToCp437() all rely, and utf8Length() gives it and
 * utf8Unfinished() the length of each sequence.
 */
#include "platform/pc/cp437.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace crv {
namespace {

// Byte by byte, 0 to 255.
constexpr const char* kGlyphs[256] = {
    " ", "☺", "☻",  "♥",      "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼", "►",  "◄",
    "↕", "‼", "¶",  "§",      "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#",
    "$", "%", "&",  "'",      "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2", "3", "4",  "5",
    "6", "7", "8",  "9",      ":", ";", "<", "=", ">", "?", "@", "A", "B", "C", "D", "E", "F",  "G",
    "H", "I", "J",  "K",      "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",  "Y",
    "Z", "[", "\\", "]",      "^", "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j",  "k",
    "l", "m", "n",  "o",      "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|",  "}",
    "~", "⌂", "Ç",  "ü",      "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä",  "Å",
    "É", "æ", "Æ",  "ô",      "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á",  "í",
    "ó", "ú", "ñ",  "Ñ",      "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓",  "│",
    "┤", "╡", "╢",  "╖",      "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─",  "┼",
    "╞", "╟", "╚",  "╔",      "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓",  "╫",
    "╪", "┘", "┌",  "█",      "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ",  "Θ",
    "Ω", "δ", "∞",  "φ",      "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·",  "√",
    "ⁿ", "²", "■",  "\u00a0",
};

using Pair = std::pair<char32_t, uint8_t>;

// Characters that are not the table's own glyph for a byte but are typed or
// pasted meaning it.
constexpr Pair kAliases[] = {
    {U'\u03b2', 0xE1},  // Greek beta, drawn like the sharp s on a PC
    {U'\u03bc', 0xE6},  // Greek mu for the micro sign
    {U'\u2211', 0xE4},  // n-ary sum
    {U'\u2126', 0xEA},  // ohm sign
    {U'\u2205', 0xED},  // empty set, drawn like phi
    {U'\u03d5', 0xED},  // phi symbol
    {U'\u2208', 0xEE},  // element of
    {U'\u2013', '-'},   // en dash
    {U'\u2018', '\''},  // quotation marks
    {U'\u2019', '\''}, {U'\u201c', '"'}, {U'\u201d', '"'},
};

char32_t decodeGlyph(const char* g) {
  std::string_view s(g);
  size_t pos = 0;
  char32_t u = 0;
  return decodeUtf8(s, pos, u) ? u : 0;
}

// Glyphs of 1-31 and 127-255 sorted by code point for the way back.
const std::vector<Pair>& reverseTable() {
  // Built once, on the first call, and kept. It must stay sorted by code point, since
  // unicodeToCp437() searches it by halves.
  static const std::vector<Pair> table = [] {
    std::vector<Pair> t;
    for (int b = 1; b < 256; ++b) {
      // Printable ASCII maps to itself and is answered before the table is consulted. Byte 0 is
      // left out as well, because its glyph is the same blank as the space's.
      if (b >= 32 && b < 127) continue;
      t.emplace_back(decodeGlyph(kGlyphs[b]), static_cast<uint8_t>(b));
    }
    for (const Pair& p : kAliases) t.push_back(p);
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

const char* cp437ToUtf8(uint8_t b) {
  return kGlyphs[b];
}

int unicodeToCp437(char32_t u) {
  if (u < 128) return static_cast<int>(u);
  const auto& t = reverseTable();
  // Pairs compare by code point and then by byte, so pairing u with byte 0 lands on the first
  // entry for u, if there is one.
  auto it = std::lower_bound(t.begin(), t.end(), Pair{u, 0});
  if (it != t.end() && it->first == u) return it->second;
  return -1;
}

int utf8Length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;  // continuation byte or overlong two-byte lead
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  // Leads from 0xF5 up could only encode values beyond U+10FFFF.
  if (lead < 0xF5) return 4;
  return 0;
}

bool decodeUtf8(std::string_view s, size_t& pos, char32_t& out) {
  if (pos >= s.size()) return false;
  const size_t start = pos;
  const auto lead = static_cast<uint8_t>(s[start]);
  const int n = utf8Length(lead);
  // Moving on before the checks means each failure below leaves pos exactly one byte further, so
  // loops that skip bad bytes still come to an end. out is written only on success.
  pos = start + 1;
  if (n == 0) return false;
  if (n == 1) {
    out = lead;
    return true;
  }
  if (start + n > s.size()) return false;
  // Keeps the lead's payload bits: five for a length of 2, four for 3, three for 4. For C3 A9 the
  // lead gives 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9, é.
  char32_t u = lead & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    const auto c = static_cast<uint8_t>(s[start + i]);
    if ((c & 0xC0) != 0x80) return false;
    u = (u << 6) | (c & 0x3F);
  }
  // The smallest value that needs each length. E0 80 80 has the right shape but decodes to 0,
  // below 0x800, so it is refused as overlong.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (u < kMin[n] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
  out = u;
  pos = start + n;
  return true;
}

// Picks the shortest form that holds the value, the only one decodeUtf8() accepts. U+00E9 becomes
// C3 (0xC0 | 3) and A9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool looksUtf8(std::string_view text, bool cut) {
  bool wide = false;
  for (size_t pos = 0; pos < text.size();) {
    const auto c = static_cast<uint8_t>(text[pos]);
    if (c < 0x80) {
      ++pos;
      continue;
    }
    // Stops only when everything left is one unfinished character, at most three bytes. That piece
    // does not count as a wide character, so a sample with nothing else beyond ASCII still gives
    // false.
    if (cut && utf8Unfinished(text.substr(pos)) == text.size() - pos) break;
    char32_t u = 0;
    if (!decodeUtf8(text, pos, u)) return false;
    wide = true;
  }
  return wide;
}

size_t utf8Unfinished(std::string_view text) {
  // A lead byte among the last three whose sequence runs past the end.
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<uint8_t>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const int n = utf8Length(c);
    // back is the number of bytes present from the lead to the end. For a text ending in E2 82 the
    // lead is found at back 2 and needs 3 bytes, so 2 is returned; a complete sequence gives 0.
    return n > 1 && static_cast<size_t>(n) > back ? back : 0;
  }
  return 0;
}

std::string utf8ToCp437(std::string_view text, char standIn) {
  std::string out;
  // Enough for any result, as each character takes at least one byte of input and adds at most one
  // of output.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const auto c = static_cast<uint8_t>(text[pos]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++pos;
      continue;
    }
    char32_t u = 0;
    if (!decodeUtf8(text, pos, u)) {
      out.push_back(standIn);
      continue;
    }
    // Dropped wherever it occurs, not just at the start of the text.
    if (u == 0xFEFF) continue;
    const int b = unicodeToCp437(u);
    out.push_back(b < 0 ? standIn : static_cast<char>(b));
  }
  return out;
}

}  // namespace crv
