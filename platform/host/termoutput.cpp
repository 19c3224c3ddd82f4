// What goes out to the terminal: the options read from the settings and the
// environment, the terminal's character set, and the frame encoder that
// turns the PC screen into the fewest bytes that bring the terminal's
// picture up to date.
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host/settings.h"
#include "platform/host/terminal.h"
#include "platform/host/terminfo.h"
#include "platform/pc/cp437.h"
#include "platform/pc/palette.h"

namespace crv {

TerminalOptions TerminalOptions::fromSettings(const Settings* settings) {
  TerminalOptions o;
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  const std::string colorterm = env("COLORTERM");
  o.truecolor = colorterm == "truecolor" || colorterm == "24bit";
  if (settings) {
    if (const auto tc = settings->yesNo("terminal", "truecolor")) o.truecolor = *tc;
    if (settings->get("terminal", "sound") == "off") o.bell = false;
    if (settings->get("terminal", "sound") == "bell") o.bell = true;
    if (const auto alt = settings->yesNo("terminal", "altscreen")) o.altScreen = *alt ? 1 : 0;
  }
  const std::string alt = env("CORVELLE_ALTSCREEN");
  if (alt == "1") o.altScreen = 1;
  if (alt == "0") o.altScreen = 0;
  const std::string tc = env("CORVELLE_TRUECOLOR");
  if (tc == "1") o.truecolor = true;
  if (tc == "0") o.truecolor = false;
  // https://no-color.org: present and not empty. Inside another program's
  // PC screen the colours are cells of that screen, not the user's terminal.
  o.noColor = !env("NO_COLOR").empty() && !onPcScreen();
  o.charset = TerminalCharset::forTerminal(std::getenv("TERM"));
  const std::string sound = env("CORVELLE_SOUND");
  if (sound == "off") o.bell = false;
  if (sound == "bell") o.bell = true;
  return o;
}

// ---------------------------------------------------------------------------
// Character sets

TerminalCharset::Encoding TerminalCharset::localeEncoding() {
  std::string codeset;
  if (locale_t loc = ::newlocale(LC_CTYPE_MASK, "", locale_t{})) {
    codeset = ::nl_langinfo_l(CODESET, loc);
    ::freelocale(loc);
  } else {
    // A locale the machine lacks (a container without its locales): what
    // its name says the terminal uses, "en_GB.UTF-8" or "de_DE.ISO-8859-1".
    std::string name;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) {
        name = v;
        break;
      }
    }
    const size_t dot = name.find('.');
    if (dot != std::string::npos) codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  }
  std::string key;
  for (char c : codeset)
    if (c != '-' && c != '_') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (key == "utf8") return Encoding::Utf8;
  if (key == "iso88591" || key == "latin1") return Encoding::Latin1;
  return Encoding::Ascii;
}

TerminalCharset TerminalCharset::forTerminal(const char* termType) {
  TerminalCharset c;
  c.encoding = localeEncoding();
  if (c.encoding != Encoding::Utf8) {
    TerminfoLines t;
    if (terminfoLineDrawing(termType, &t)) c.setLines(t.acsc, t.enter, t.leave, t.enable);
  }
  return c;
}

void TerminalCharset::setLines(std::string_view acsc, std::string enter, std::string leave,
                               std::string enable) {
  for (char& l : lines) l = 0;
  enterLines.clear();
  leaveLines.clear();
  enableLines.clear();
  // Without a way in and out of the set its characters are not to be had.
  if (enter.empty() || leave.empty()) return;
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto vt = static_cast<unsigned char>(acsc[i]);
    if (vt < 128 && acsc[i + 1] != 0) lines[vt] = acsc[i + 1];
  }
  enterLines = std::move(enter);
  leaveLines = std::move(leave);
  enableLines = std::move(enable);
}

namespace {

// The PC's pictures that a terminal without UTF-8 may still show: the VT100
// line-drawing character for them (double lines drawn single), and the
// ASCII look-alike where the terminal lacks that.
struct Stand {
  char32_t u;
  char line;   // 0: none in the set
  char ascii;  // 0: '?'
};
constexpr Stand kStands[] = {
    {U'─', 'q', '-'}, {U'═', 'q', '='}, {U'│', 'x', '|'},    {U'║', 'x', '|'}, {U'┌', 'l', '+'},
    {U'╔', 'l', '+'}, {U'╒', 'l', '+'}, {U'╓', 'l', '+'},    {U'┐', 'k', '+'}, {U'╗', 'k', '+'},
    {U'╕', 'k', '+'}, {U'╖', 'k', '+'}, {U'└', 'm', '+'},    {U'╚', 'm', '+'}, {U'╘', 'm', '+'},
    {U'╙', 'm', '+'}, {U'┘', 'j', '+'}, {U'╝', 'j', '+'},    {U'╛', 'j', '+'}, {U'╜', 'j', '+'},
    {U'├', 't', '+'}, {U'╠', 't', '+'}, {U'╞', 't', '+'},    {U'╟', 't', '+'}, {U'┤', 'u', '+'},
    {U'╣', 'u', '+'}, {U'╡', 'u', '+'}, {U'╢', 'u', '+'},    {U'┬', 'w', '+'}, {U'╦', 'w', '+'},
    {U'╤', 'w', '+'}, {U'╥', 'w', '+'}, {U'┴', 'v', '+'},    {U'╩', 'v', '+'}, {U'╧', 'v', '+'},
    {U'╨', 'v', '+'}, {U'┼', 'n', '+'}, {U'╬', 'n', '+'},    {U'╪', 'n', '+'}, {U'╫', 'n', '+'},
    {U'░', 'a', ':'}, {U'▒', 'a', '#'}, {U'▓', 'a', '#'},    {U'█', '0', '#'}, {U'▄', 0, '_'},
    {U'▀', 0, '"'},   {U'▌', 0, '#'},   {U'▐', 0, '#'},      {U'■', 0, '#'},   {U'▬', 0, '-'},
    {U'↑', '-', '^'}, {U'↓', '.', 'v'}, {U'→', '+', '>'},    {U'←', ',', '<'}, {U'↕', 0, '|'},
    {U'↔', 0, '-'},   {U'↨', 0, '|'},   {U'▲', 0, '^'},      {U'▼', 0, 'v'},   {U'►', 0, '>'},
    {U'◄', 0, '<'},   {U'♦', '`', '*'}, {U'•', '~', '*'},    {U'∙', '~', '.'}, {U'·', '~', '.'},
    {U'°', 'f', 0},   {U'±', 'g', 0},   {U'≤', 'y', 0},      {U'≥', 'z', 0},   {U'π', '{', 0},
    {U'£', '}', 0},   {U'√', 0, 'v'},   {U'\u00a0', 0, ' '},
};

}  // namespace

FrameEncoder::FrameEncoder(bool truecolor, bool noColor, const TerminalCharset& charset)
    : FrameEncoder(truecolor, noColor) {
  using Encoding = TerminalCharset::Encoding;
  utf8_ = charset.encoding == Encoding::Utf8;
  if (utf8_) return;
  enterLines_ = charset.enterLines;
  leaveLines_ = charset.leaveLines;
  for (int b = 0; b < 256; ++b) {
    const std::string_view glyph = cp437ToUtf8(static_cast<uint8_t>(b));
    size_t pos = 0;
    char32_t u = 0;
    decodeUtf8(glyph, pos, u);
    Glyph& g = glyphs_[b];
    g.byte = '?';
    if (u < 0x80) {
      g.byte = static_cast<char>(u);
      continue;
    }
    // Latin-1 has some of the PC's letters and signs as themselves.
    if (charset.encoding == Encoding::Latin1 && u >= 0xa0 && u <= 0xff) {
      g.byte = static_cast<char>(u);
      continue;
    }
    for (const Stand& st : kStands) {
      if (st.u != u) continue;
      if (st.line && charset.lines[static_cast<unsigned char>(st.line)]) {
        g.byte = charset.lines[static_cast<unsigned char>(st.line)];
        g.line = true;
      } else if (st.ascii) {
        g.byte = st.ascii;
      }
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Frames

void FrameEncoder::put(std::string& out, uint8_t ch) {
  if (utf8_) {
    out += cp437ToUtf8(ch);
    return;
  }
  const Glyph& g = glyphs_[ch];
  if (g.line != inLines_) {
    out += g.line ? enterLines_ : leaveLines_;
    inLines_ = g.line;
  }
  out += g.byte;
}

std::string FrameEncoder::sgr(uint8_t attr) const {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  // Start from a reset so that nothing of the terminal's own state (bold,
  // underline, a blink left on) leaks into the cell.
  std::string s = (attr & 0x80) ? "\x1b[0;5" : "\x1b[0";
  if (noColor_) {
    // The terminal's own colours; where the PC draws dark on light (the
    // menu bar, a highlighted entry), the terminal's reverse video.
    auto light = [](int c) {
      const Rgb v = kVgaPalette[c];
      return 299 * v.r + 587 * v.g + 114 * v.b;
    };
    return s + (light(bg) > light(fg) ? ";7m" : "m");
  }
  if (truecolor_) {
    const Rgb f = kVgaPalette[fg], b = kVgaPalette[bg];
    s += ";38;2;" + std::to_string(f.r) + ";" + std::to_string(f.g) + ";" + std::to_string(f.b);
    s += ";48;2;" + std::to_string(b.r) + ";" + std::to_string(b.g) + ";" + std::to_string(b.b);
  } else {
    // Bright foregrounds as 90-97 rather than bold, which some terminals draw
    // as a heavier font in the dim colour.
    const int a = pcToAnsi(fg);
    s += ";" + std::to_string((a & 8 ? 90 : 30) + (a & 7));
    s += ";" + std::to_string(40 + pcToAnsi(bg));
  }
  return s + "m";
}

void FrameEncoder::moveTo(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  row_ = row;
  col_ = col;
}

void FrameEncoder::adopt(const Screen& s) {
  last_.assign(s.cellCount(), Cell{});
  for (int i = 0; i < s.cellCount(); ++i) last_[static_cast<size_t>(i)] = s.cell(i);
  lastRows_ = s.rows();
  valid_ = true;
  attr_ = -1;
  row_ = col_ = -1;
  // Taken as shown, so that a frame without a cursor hides it for certain.
  cursorShown_ = true;
}

std::string FrameEncoder::encode(const Screen& s, int cursorRow, int cursorCol,
                                 bool cursorVisible) {
  std::string out;
  const bool full = !valid_ || lastRows_ != s.rows();
  if (full) {
    out += "\x1b[0m\x1b[2J";  // below a 25-row screen the terminal stays plain
    last_.assign(s.cellCount(), Cell{});
    lastRows_ = s.rows();
    attr_ = -1;
    row_ = col_ = -1;
    cursorShown_ = true;
    valid_ = true;
  }
  auto hideCursor = [&] {
    if (cursorShown_) {
      out += "\x1b[?25l";  // no cursor flickering across the frame
      cursorShown_ = false;
    }
  };
  for (int r = 1; r <= s.rows(); ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const int i = (r - 1) * Screen::kCols + (c - 1);
      const Cell& cell = s.cell(i);
      if (!full && cell == last_[i]) continue;
      hideCursor();
      if (row_ == r && col_ < c && c - col_ <= 4) {
        // A short run of unchanged cells in the same colours costs less to
        // write again than a cursor move.
        bool same = true;
        for (int k = col_; k < c && same; ++k) same = s.at(r, k).attr == attr_;
        if (same) {
          for (int k = col_; k < c; ++k) put(out, s.at(r, k).ch);
          col_ = c;
        }
      }
      if (row_ != r || col_ != c) moveTo(out, r, c);
      if (cell.attr != attr_) {
        out += sgr(cell.attr);
        attr_ = cell.attr;
      }
      put(out, cell.ch);
      last_[i] = cell;
      // With autowrap off the cursor stays on column 80 after writing it.
      col_ = c < Screen::kCols ? c + 1 : -1;
    }
  }
  // Every frame leaves the terminal in its ordinary set, for whatever else
  // writes to it.
  if (inLines_) {
    out += leaveLines_;
    inLines_ = false;
  }
  if (cursorVisible) {
    if (row_ != cursorRow || col_ != cursorCol) moveTo(out, cursorRow, cursorCol);
    if (!cursorShown_) {
      out += "\x1b[?25h";
      cursorShown_ = true;
    }
  } else {
    hideCursor();
    if (keepPlace_ && (row_ != cursorRow || col_ != cursorCol)) moveTo(out, cursorRow, cursorCol);
  }
  return out;
}

int FrameEncoder::lastUsedRow() const {
  if (!valid_) return 0;
  for (int r = lastRows_; r >= 1; --r)
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = last_[static_cast<size_t>((r - 1) * Screen::kCols + (c - 1))];
      if ((cell.ch != ' ' && cell.ch != 0) || (cell.attr & 0x70) != 0) return r;
    }
  return 0;
}

std::string FrameEncoder::tooSmallText(int screenRows, int termCols, int termRows) {
  const std::string text = "Corvelle needs a terminal of at least 80 x " +
                           std::to_string(screenRows) + "; this one is " +
                           std::to_string(termCols) + "x" + std::to_string(termRows) + ".";
  // Broken into lines of the terminal's width between words, never inside
  // a number: the terminal's own wrap would split "60x20" over two rows.
  // Only a word wider than the terminal is cut.
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    const size_t width = termCols > 0 ? static_cast<size_t>(termCols) : text.size();
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\r\n";
      line.clear();
    }
    while (word.size() > width) {
      out += word.substr(0, width) + "\r\n";
      word.erase(0, width);
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line;
}

}  // namespace crv
