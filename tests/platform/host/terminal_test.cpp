#include "platform/host/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/host/settings.h"
#include "platform/pc/cp437.h"
#include "tests/support/pty_harness.h"

namespace crv {
namespace {

// A screen with every byte and every attribute somewhere on it.
Screen everything() {
  Screen s(25);
  for (int i = 0; i < s.cellCount(); ++i) {
    s.cell(i) = Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>((i * 7) % 256)};
  }
  return s;
}

// The terminal set up as the backend sets it up, then showing frames.
struct Terminal {
  test::VtScreen vt{25, 80};
  Terminal() { vt.feed("\x1b[?1049h\x1b[?7l"); }
  void expectShows(const Screen& s) {
    for (int r = 1; r <= s.rows(); ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) {
        const Cell& want = s.at(r, c);
        const test::VtCell got = vt.cell(r, c);
        ASSERT_EQ(int(got.ch), want.ch == 0 ? ' ' : want.ch) << "row " << r << " col " << c;
        ASSERT_EQ(int(got.attr), int(want.attr)) << "row " << r << " col " << c;
      }
    }
  }
};

// What the encoder writes, read back by a terminal emulator, is the screen:
// every glyph and, in both colour modes, every attribute.
TEST(FrameEncoder, TerminalShowsEveryCellAndColour) {
  for (bool truecolor : {false, true}) {
    SCOPED_TRACE(truecolor ? "truecolor" : "16 colours");
    Terminal t;
    FrameEncoder enc(truecolor);
    const Screen s = everything();
    t.vt.feed(enc.encode(s, 1, 1, false));
    t.expectShows(s);
  }
}

TEST(FrameEncoder, WritesOnlyWhatChanged) {
  Terminal t;
  FrameEncoder enc;
  Screen s(25);
  s.fill(Cell{' ', 0x17});
  t.vt.feed(enc.encode(s, 1, 1, false));
  EXPECT_EQ(enc.encode(s, 1, 1, false), "");  // an unchanged frame writes nothing

  // One clock tick: two digits change.
  s.at(2, 78) = Cell{'5', 0x1E};
  s.at(2, 79) = Cell{'9', 0x1E};
  const std::string tick = enc.encode(s, 1, 1, false);
  EXPECT_EQ(tick, "\x1b[2;78H\x1b[0;93;44m59");
  t.vt.feed(tick);
  t.expectShows(s);

  // Nearby changes in one colour are joined by writing the cells between
  // again; far ones get a cursor move.
  s.at(5, 10).ch = 'a';
  s.at(5, 12).ch = 'b';
  s.at(5, 40).ch = 'c';
  const std::string out = enc.encode(s, 1, 1, false);
  EXPECT_EQ(out, "\x1b[5;10H\x1b[0;37;44ma b\x1b[5;40Hc");
  t.vt.feed(out);
  t.expectShows(s);
}

// With autowrap off the bottom-right cell is written without the terminal
// scrolling the screen up.
TEST(FrameEncoder, LastCellDoesNotScroll) {
  Terminal t;
  FrameEncoder enc;
  Screen s(25);
  s.at(1, 1).ch = 'T';
  s.at(25, 80) = Cell{'Z', 0x70};
  t.vt.feed(enc.encode(s, 1, 1, false));
  s.at(25, 79).ch = 'Y';
  t.vt.feed(enc.encode(s, 1, 1, false));
  t.expectShows(s);
}

TEST(FrameEncoder, CursorFollowsTheConsole) {
  Terminal t;
  FrameEncoder enc;
  Screen s(25);
  t.vt.feed(enc.encode(s, 1, 1, false));
  EXPECT_FALSE(t.vt.cursorVisible());

  t.vt.feed(enc.encode(s, 12, 34, true));
  EXPECT_TRUE(t.vt.cursorVisible());
  EXPECT_EQ(t.vt.cursorRow(), 12);
  EXPECT_EQ(t.vt.cursorCol(), 34);

  // Drawing elsewhere hides it for the frame and puts it back where it was.
  s.at(3, 3).ch = 'x';
  t.vt.feed(enc.encode(s, 12, 34, true));
  EXPECT_TRUE(t.vt.cursorVisible());
  EXPECT_EQ(t.vt.cursorRow(), 12);
  EXPECT_EQ(t.vt.cursorCol(), 34);
  EXPECT_EQ(enc.encode(s, 12, 34, true), "");

  t.vt.feed(enc.encode(s, 12, 34, false));
  EXPECT_FALSE(t.vt.cursorVisible());
}

// On another program's PC screen, which goes on at this program's cursor,
// a hidden cursor is still put where the console has it; elsewhere it is
// left where the last cell was written.
TEST(FrameEncoder, OnAPcScreenTheHiddenCursorKeepsItsPlace) {
  for (bool pcScreen : {false, true}) {
    SCOPED_TRACE(pcScreen ? "PC screen" : "own terminal");
    Terminal t;
    FrameEncoder enc;
    enc.keepHiddenCursorPlace(pcScreen);
    Screen s(25);
    t.vt.feed(enc.encode(s, 12, 1, false));
    s.at(17, 40).ch = 'x';
    t.vt.feed(enc.encode(s, 12, 1, false));
    EXPECT_FALSE(t.vt.cursorVisible());
    EXPECT_EQ(t.vt.cursorRow(), pcScreen ? 12 : 17);
    EXPECT_EQ(enc.encode(s, 12, 1, false), "");
  }
}

// A new terminal (or one that came back from a stop) gets the whole frame.
TEST(FrameEncoder, InvalidateRedrawsEverything) {
  FrameEncoder enc;
  const Screen s = everything();
  enc.encode(s, 1, 1, false);
  enc.invalidate();
  Terminal fresh;
  fresh.vt.feed(enc.encode(s, 1, 1, false));
  fresh.expectShows(s);
}

TEST(FrameEncoder, ColourSettings) {
  struct Case {
    uint8_t attr;
    bool truecolor;
    const char* sgr;
  } cases[] = {
      {0x1E, false, "\x1b[0;93;44m"},    // yellow on blue
      {0x70, false, "\x1b[0;30;47m"},    // black on light grey
      {0x04, false, "\x1b[0;31;40m"},    // PC red is ANSI red
      {0x41, false, "\x1b[0;34;41m"},    // blue on red
      {0x8C, false, "\x1b[0;5;91;40m"},  // blinking light red
      {0x36, false, "\x1b[0;33;46m"},    // brown on cyan
      {0x1E, true, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
      {0x06, true, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameEncoder(c.truecolor).sgr(c.attr), c.sgr) << std::hex << int(c.attr);
  }
}

// NO_COLOR: the terminal's own colours, reverse video where the PC draws
// dark on light; blinking is no colour and stays.
TEST(FrameEncoder, NoColorKeepsOnlyReverseVideo) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x1E, "\x1b[0m"},    // yellow on blue, the dialogues
      {0x07, "\x1b[0m"},    // grey on black
      {0x4F, "\x1b[0m"},    // white on red
      {0x70, "\x1b[0;7m"},  // black on grey, the menu bar
      {0x30, "\x1b[0;7m"},  // black on cyan, a highlight
      {0xF0, "\x1b[0;5;7m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameEncoder(false, true).sgr(c.attr), c.sgr) << std::hex << int(c.attr);
    EXPECT_EQ(FrameEncoder(true, true).sgr(c.attr), c.sgr) << std::hex << int(c.attr);
  }
}

TEST(FrameEncoder, TooSmallMessage) {
  EXPECT_EQ(FrameEncoder::tooSmallText(25, 70, 20),
            "Corvelle needs a terminal of at least 80 x 25; this one is 70x20.");
  EXPECT_EQ(FrameEncoder::tooSmallText(43, 80, 25),
            "Corvelle needs a terminal of at least 80 x 43; this one is 80x25.");
  // Narrower than the text: broken between words, each line within the width.
  EXPECT_EQ(FrameEncoder::tooSmallText(25, 60, 20),
            "Corvelle needs a terminal of at least 80 x 25; this one is\r\n60x20.");
  EXPECT_EQ(FrameEncoder::tooSmallText(50, 20, 10),
            "Corvelle needs a\r\nterminal of at least\r\n80 x 50; this one is\r\n20x10.");
  EXPECT_EQ(FrameEncoder::tooSmallText(25, 5, 3),
            "Corve\r\nlle\r\nneeds\r\na\r\ntermi\r\nnal\r\nof at\r\nleast\r\n80 "
            "x\r\n25;\r\nthis\r\none\r\nis\r\n5x3.");
}

// The frame's text without its cursor moves and colours (CSI sequences):
// what is left is the characters and the switches of character set.
std::string textOf(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      i += 2;
      while (i < out.size() && !(out[i] >= '@' && out[i] <= '~')) ++i;
      continue;
    }
    text += out[i];
  }
  return text;
}

TerminalCharset xtermLines(TerminalCharset::Encoding encoding) {
  TerminalCharset c;
  c.encoding = encoding;
  // xterm's entry: no solid block (0) and no arrows (, + . -).
  c.setLines("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B");
  return c;
}

// Without UTF-8 the PC's pictures come out in the terminal's line-drawing
// set where it has them (double lines single), as ASCII look-alikes where it
// does not, letters beyond ASCII in Latin-1 where the locale has that, and
// the rest as '?'. One switch into the set serves a run of its characters,
// and each frame ends back in the ordinary set.
TEST(FrameEncoder, WithoutUtf8TheTerminalsOwnCharacters) {
  using E = TerminalCharset::Encoding;
  TerminalCharset latin1Bare;
  latin1Bare.encoding = E::Latin1;
  struct Case {
    const char* what;
    TerminalCharset charset;
    std::vector<uint8_t> row;
    std::string text;
  } cases[] = {
      {"single box", xtermLines(E::Ascii), {0xDA, 0xC4, 0xC2, 0xBF}, "\x1b(0lqwk\x1b(B"},
      {"double box", xtermLines(E::Ascii), {0xC9, 0xCD, 0xCE, 0xBC}, "\x1b(0lqnj\x1b(B"},
      {"in and out", xtermLines(E::Ascii), {0xB3, 'A', 0xB3}, "\x1b(0x\x1b(BA\x1b(0x\x1b(B"},
      {"shades", xtermLines(E::Ascii), {0xB0, 0xB2, 0xDB}, "\x1b(0aa\x1b(B#"},
      {"arrows xterm lacks", xtermLines(E::Ascii), {0x18, 0x19, 0x10, 0x1E}, "^v>^"},
      {"signs", xtermLines(E::Ascii), {0xF8, 0xF1, 0xFA}, "\x1b(0fg~\x1b(B"},
      {"letters", xtermLines(E::Ascii), {0x82, 0xE1, 0xE0, 0xFF}, "??? "},
      {"Latin-1 letters", xtermLines(E::Latin1), {0x82, 0xE1, 0xA5, 0xE0}, "\xe9\xdf\xd1?"},
      {"Latin-1 signs", xtermLines(E::Latin1), {0xF8, 0xF1, 0xC4}, "\xb0\xb1\x1b(0q\x1b(B"},
      {"no line set", latin1Bare, {0xC9, 0xCD, 0xB3, 0xC5, 0xB1}, "+=|+#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameEncoder enc(false, false, c.charset);
    Screen s(25);
    enc.encode(s, 1, 1, false);
    for (size_t i = 0; i < c.row.size(); ++i) s.at(3, 5 + static_cast<int>(i)).ch = c.row[i];
    const std::string out = enc.encode(s, 1, 1, false);
    EXPECT_EQ(textOf(out), c.text) << ::testing::PrintToString(out);
  }
}

// A whole screen of every byte read back by a terminal emulator: the boxes
// are the line set's, nothing on the way is UTF-8, and the letters after a
// run of lines are letters again.
TEST(FrameEncoder, LineSetReadBackByATerminal) {
  Terminal t;
  FrameEncoder enc(false, false, xtermLines(TerminalCharset::Encoding::Ascii));
  Screen s = everything();
  const std::string out = enc.encode(s, 1, 1, false);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return (c & 0x80) == 0; }));
  t.vt.feed(out);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const uint8_t ch = s.at(r, c).ch;
      const uint8_t shown = t.vt.cell(r, c).ch;
      // Double lines come out single; the single ones and letters as they are.
      uint8_t want = ch == 0xCD ? 0xC4 : ch == 0xBA ? 0xB3 : ch;
      if (want == 0xDA || want == 0xC4 || want == 0xB3 || want == 0xC5 || want == 'q') {
        ASSERT_EQ(int(shown), int(want)) << r << "," << c;
      }
    }
  }
}

// The locale's character set, as setlocale would find it from the
// environment, also for a locale the machine does not have (by its name).
TEST(TerminalCharset, FromTheLocale) {
  using E = TerminalCharset::Encoding;
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    E want;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", E::Utf8},
      {nullptr, nullptr, "C", E::Ascii},
      {nullptr, nullptr, nullptr, E::Ascii},
      {nullptr, nullptr, "POSIX", E::Ascii},
      {nullptr, "C", "C.UTF-8", E::Ascii},
      {"C.UTF-8", "C", "C", E::Utf8},
      {nullptr, nullptr, "xx_YY.utf8", E::Utf8},
      {nullptr, nullptr, "xx_YY.ISO-8859-1", E::Latin1},
      {nullptr, nullptr, "xx_YY.iso88591@euro", E::Latin1},
      {nullptr, nullptr, "xx_YY.ISO-8859-15", E::Ascii},
      {nullptr, nullptr, "xx_YY", E::Ascii},
  };
  const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  for (const Case& c : cases) {
    const char* values[] = {c.lcAll, c.lcCtype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    EXPECT_EQ(TerminalCharset::localeEncoding(), c.want)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

// The environment wins over the settings file, which wins over COLORTERM.
TEST(TerminalOptions, FromSettingsAndEnvironment) {
  struct Case {
    const char* colorterm;
    const char* fileTruecolor;
    const char* fileSound;
    const char* truecolor;
    const char* sound;
    bool wantTruecolor, wantBell;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, nullptr, false, true},
      {"truecolor", nullptr, nullptr, nullptr, nullptr, true, true},
      {"24bit", nullptr, nullptr, nullptr, "bell", true, true},
      {"yes", nullptr, nullptr, nullptr, nullptr, false, true},
      {"truecolor", nullptr, nullptr, "0", nullptr, false, true},
      {nullptr, nullptr, nullptr, "1", "off", true, false},
      {nullptr, "yes", "off", nullptr, nullptr, true, false},
      {"truecolor", "no", nullptr, nullptr, nullptr, false, true},
      {nullptr, "yes", "off", "0", "bell", false, true},
  };
  auto set = [](const char* name, const char* v) {
    if (v) {
      setenv(name, v, 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    set("COLORTERM", c.colorterm);
    set("CORVELLE_TRUECOLOR", c.truecolor);
    set("CORVELLE_SOUND", c.sound);
    Settings settings;
    if (c.fileTruecolor) settings.sections["terminal"]["truecolor"] = c.fileTruecolor;
    if (c.fileSound) settings.sections["terminal"]["sound"] = c.fileSound;
    const TerminalOptions o = TerminalOptions::fromSettings(&settings);
    const std::string row = std::string(c.colorterm ? c.colorterm : "-") + " " +
                            (c.fileTruecolor ? c.fileTruecolor : "-") + " " +
                            (c.truecolor ? c.truecolor : "-") + " " + (c.sound ? c.sound : "-");
    EXPECT_EQ(o.truecolor, c.wantTruecolor) << row;
    EXPECT_EQ(o.bell, c.wantBell) << row;
  }
  unsetenv("COLORTERM");
  unsetenv("CORVELLE_TRUECOLOR");
  unsetenv("CORVELLE_SOUND");
}

}  // namespace
}  // namespace crv
