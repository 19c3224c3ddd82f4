#include "platform/window/psffont.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>

#include "platform/pc/cp437.h"

namespace crv {
namespace {

uint32_t le32(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// The character of a PC byte, as the screen's UTF-8 table has it.
char32_t cp437Char(int b) {
  const std::string_view s = cp437ToUtf8(static_cast<uint8_t>(b));
  size_t pos = 0;
  char32_t c = 0;
  return decodeUtf8(s, pos, c) ? c : U' ';
}

// Characters that console fonts carry instead of the PC's own.
std::vector<char32_t> lookAlikes(char32_t c) {
  switch (c) {
    case U'\u25ba':  // black right-pointing pointer
      return {c, U'\u25b6', U'\u25b8'};
    case U'\u25c4':  // black left-pointing pointer
      return {c, U'\u25c0', U'\u25c2'};
    case U'\u00b5':  // micro sign
      return {c, U'\u03bc'};
    case U'\u00df':  // sharp s
      return {c, U'\u03b2'};
    default:
      return {c};
  }
}

}  // namespace

bool parsePsf(std::string_view b, PsfFont& out, std::string* error) {
  out = PsfFont{};
  size_t tableAt = 0;
  bool psf2 = false;
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0x36 && static_cast<uint8_t>(b[1]) == 0x04) {
    const uint8_t mode = static_cast<uint8_t>(b[2]);
    if (!(mode & 0x06)) return fail(error, "the font has no Unicode table");
    out.width = 8;
    out.height = static_cast<uint8_t>(b[3]);
    out.count = (mode & 0x01) ? 512 : 256;
    tableAt = 4 + static_cast<size_t>(out.count) * out.height;
    if (out.height < 1 || b.size() < tableAt) return fail(error, "the font is cut short");
    out.bitmaps.assign(b.begin() + 4, b.begin() + static_cast<ptrdiff_t>(tableAt));
  } else if (b.size() >= 32 && le32(b, 0) == 0x864ab572u) {
    psf2 = true;
    const uint32_t header = le32(b, 8), flags = le32(b, 12), count = le32(b, 16),
                   bytesPer = le32(b, 20), height = le32(b, 24), width = le32(b, 28);
    if (!(flags & 1)) return fail(error, "the font has no Unicode table");
    if (width < 1 || width > 32 || height < 1 || height > 64 || count < 1 || count > 65536 ||
        bytesPer != height * ((width + 7) / 8) || header < 32)
      return fail(error, "the font's header is not one of a console font");
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.count = static_cast<int>(count);
    tableAt = header + static_cast<size_t>(count) * bytesPer;
    if (b.size() < tableAt) return fail(error, "the font is cut short");
    out.bitmaps.assign(b.begin() + header, b.begin() + static_cast<ptrdiff_t>(tableAt));
  } else {
    return fail(error, "not a console font (PSF)");
  }
  // The Unicode table: for each glyph its characters, then sequences (which
  // a single PC byte never is), then a terminator.
  size_t pos = tableAt;
  for (int g = 0; g < out.count; ++g) {
    bool inSequence = false, ended = false;
    while (!ended) {
      if (psf2) {
        if (pos >= b.size()) break;
        const uint8_t c = static_cast<uint8_t>(b[pos]);
        if (c == 0xFF || c == 0xFE) {
          ++pos;
          ended = c == 0xFF;
          inSequence = c == 0xFE;
          continue;
        }
        char32_t u = 0;
        if (!decodeUtf8(b, pos, u)) continue;  // pos moved past the bad byte
        if (!inSequence) out.byUnicode.emplace(u, g);
      } else {
        if (pos + 2 > b.size()) break;
        const uint16_t u = static_cast<uint16_t>(static_cast<uint8_t>(b[pos]) |
                                                 (static_cast<uint8_t>(b[pos + 1]) << 8));
        pos += 2;
        ended = u == 0xFFFF;
        if (u == 0xFFFE) inSequence = true;
        if (!ended && !inSequence) out.byUnicode.emplace(u, g);
      }
    }
    if (!ended) return fail(error, "the font's Unicode table is cut short");
  }
  return true;
}

bool readPsf(const std::string& path, PsfFont& out, std::string* error) {
  gzFile f = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (!f) return fail(error, path + ": " + std::strerror(errno));
  std::string bytes;
  char buf[16384];
  for (;;) {
    const int n = gzread(f, buf, sizeof buf);
    if (n < 0 || bytes.size() > (8u << 20)) {
      gzclose(f);
      return fail(error, path + ": cannot be read");
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  gzclose(f);
  std::string why;
  if (!parsePsf(bytes, out, &why)) return fail(error, path + ": " + why);
  return true;
}

int buildPcFont(const std::vector<const PsfFont*>& sources, int height, PcFont& out) {
  out = PcFont{};
  out.height = height;
  int missing = 0;
  for (int b = 0; b < 256; ++b) {
    if (b == 0 || b == 32 || b == 255) continue;
    const PsfFont* from = nullptr;
    int glyph = -1;
    // A font of the right height first; another height only when none has it.
    for (int pass = 0; pass < 2 && !from; ++pass) {
      for (const PsfFont* f : sources) {
        if (!f || (pass == 0) != (f->height == height)) continue;
        for (char32_t c : lookAlikes(cp437Char(b))) {
          auto it = f->byUnicode.find(c);
          if (it != f->byUnicode.end() && it->second < f->count) {
            from = f;
            glyph = it->second;
            break;
          }
        }
        if (from) break;
      }
    }
    if (!from) {
      ++missing;
      continue;
    }
    for (int y = 0; y < height && y < 16; ++y) {
      // Row y covers source rows [y*h/height, (y+1)*h/height): folded together.
      const int y0 = y * from->height / height;
      const int y1 = std::max(y0 + 1, (y + 1) * from->height / height);
      uint8_t bits = 0;
      for (int sy = y0; sy < y1 && sy < from->height; ++sy) bits |= from->row(glyph, sy);
      out.rows[b][y] = bits;
    }
  }
  return missing;
}

bool loadPcFonts(PcFont& font16, PcFont& font8, std::string* error) {
  // console-data's default font is the VGA's own 8x16 set with all of code
  // page 437 (no font of console-setup has all of it); console-setup's VGA
  // font gives the 8-row shapes where it is installed, the 16-row font
  // folded to 8 rows stands in for it where not.
  const char* dirs[] = {"/usr/share/consolefonts", "/usr/share/kbd/consolefonts",
                        "/usr/lib/kbd/consolefonts"};
  auto find = [&](const char* name) {
    for (const char* d : dirs) {
      const std::string p = std::string(d) + "/" + name;
      struct stat st;
      if (::stat(p.c_str(), &st) == 0) return p;
    }
    return std::string();
  };
  PsfFont vga16, vga8;
  const std::string p16 = find("default8x16.psf.gz"), p8 = find("Uni2-VGA8.psf.gz");
  if (p16.empty())
    return fail(error,
                "the console font default8x16.psf.gz is not installed (Debian package "
                "console-data)");
  if (!readPsf(p16, vga16, error) || (!p8.empty() && !readPsf(p8, vga8, error))) return false;
  buildPcFont({&vga16}, 16, font16);
  buildPcFont({p8.empty() ? nullptr : &vga8, &vga16}, 8, font8);
  return true;
}

}  // namespace crv
