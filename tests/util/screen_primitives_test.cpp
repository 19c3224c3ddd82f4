/*
 * Calls the screen and sound primitives on a fresh TestMachine and reads back cells, attributes,
 * cursor state and tones. Rows and columns count from 1 on a screen of 25 rows by 80 columns. An
 * expected attribute byte is background * 16 + foreground, so foreground 14 on background 1 reads
 * as 0x1E. Frame glyphs are code page 437 values. Each test builds its own machine, so none
 * depends on what another drew.
 */
#include <gtest/gtest.h>

#include "tests/support/fixture.h"
#include "util/center.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {
namespace {

// A blank row makes the search return npos, which becomes -1 and then 0, a value no real column
// has.
int firstNonBlank(const test::TestMachine& t, int row) {
  std::string s = t.text(row);
  return static_cast<int>(s.find_first_not_of(' ')) + 1;
}

TEST(Center, ColumnsAgainstPrintAt) {
  struct Case {
    std::string text;
    int printAtCol;
    int center, printAt;
  } cases[] = {
      {"abcdefghijkl", 0, 35, 34},   // even length: each formula its own column
      {"abcdefghijklm", 0, 34, 34},  // odd length: the same
      {"abcdefghijkl", -8, 35, 2},   // centred on column 8
      {"x", 5, 40, 5},
  };
  // A column of zero or less makes PRINTAT centre, and the expected starts equal the centre minus
  // half the length, rounded down: 40 - 12/2 = 34, 40 - 13/2 = 34, 8 - 12/2 = 2.
  for (const Case& c : cases) {
    test::TestMachine t;
    CENTER(c.text, 3);
    PRINTAT(4, c.printAtCol, 14, 1, c.text);
    EXPECT_EQ(firstNonBlank(t, 3), c.center) << c.text;
    EXPECT_EQ(firstNonBlank(t, 4), c.printAt) << c.text << " at " << c.printAtCol;
  }
}

TEST(Center, FullWidthTextOnLastRowStartsAtOneAndHidesCursor) {
  test::TestMachine t;
  std::string line(80, '=');
  CENTER(line, 25);
  EXPECT_EQ(t.text(25), line);
  EXPECT_FALSE(t.m.console.cursorVisible());
  EXPECT_EQ(t.text(24), std::string(80, ' '));  // nothing scrolled
}

TEST(PrintAt, LeavesColoursSetAndCursorAfterText) {
  test::TestMachine t;
  PRINTAT(5, 10, 12, 1, "abc");
  EXPECT_EQ(t.attr(5, 10), 0x1C);
  EXPECT_EQ(t.m.console.col(), 13);
  EXPECT_EQ(t.m.console.attr(), 0x1C);
}

TEST(FastPrnt, WrapsLinearlyAndKeepsCursor) {
  test::TestMachine t;
  t.m.console.locate(7, 7);
  // Row and column form one cell index, (row - 1) * 80 + column - 1: A goes to 238, so C lands on
  // 240, which is row 4, column 1.
  FASTPRNT("ABCD", 3, 79, 0x4F);
  EXPECT_EQ(t.text(3, 79, 2), "AB");
  EXPECT_EQ(t.text(4, 1, 2), "CD");
  EXPECT_EQ(t.attr(4, 2), 0x4F);
  FASTPRNT("Z", 5, 0, 0x70);  // column 0 is the last cell of the row above
  EXPECT_EQ(t.ch(4, 80), 'Z');
  FASTPRNT("tail", 25, 79, 0x07);  // cells past the screen are dropped
  EXPECT_EQ(t.text(25, 79, 2), "ta");
  EXPECT_EQ(t.m.console.row(), 7);
  EXPECT_EQ(t.m.console.col(), 7);
}

TEST(DrawBox, StyleSixFrameAndShadowToTheLeft) {
  test::TestMachine t;
  t.m.screen.fill(Cell{'.', 0x17});
  DRAWBOX(4, 11, 8, 68, 6, 14, 1, "");
  EXPECT_EQ(t.ch(4, 11), 0xD5);
  EXPECT_EQ(t.ch(4, 68), 0xB8);
  EXPECT_EQ(t.ch(8, 11), 0xD4);
  EXPECT_EQ(t.ch(8, 68), 0xBE);
  EXPECT_EQ(t.text(4, 12, 56), std::string(56, '\xCD'));
  for (int r = 5; r <= 7; ++r) {
    EXPECT_EQ(t.ch(r, 11), 0xB3);
    EXPECT_EQ(t.ch(r, 68), 0xB3);
    EXPECT_EQ(t.text(r, 12, 56), std::string(56, ' '));
  }
  EXPECT_TRUE(t.allAttr(4, 11, 8, 68, 0x1E));
  // Shadow: column 10 of rows 5-8 and row 9 from column 10 to 66, black on black.
  EXPECT_TRUE(t.allAttr(5, 10, 9, 10, 0x00));
  EXPECT_TRUE(t.allAttr(9, 10, 9, 66, 0x00));
  // The bottom shadow ends at column 66, so 67 keeps the fill although the box reaches 68.
  EXPECT_EQ(t.attr(9, 67), 0x17);
  EXPECT_EQ(t.attr(4, 10), 0x17);
  EXPECT_EQ(t.attr(5, 69), 0x17);  // nothing to the right
}

TEST(DrawBox, StyleZeroFillsBordersAndIgnoresTitle) {
  test::TestMachine t;
  t.m.screen.fill(Cell{'.', 0x07});
  DRAWBOX(2, 3, 4, 6, 0, 0, 7, "title");
  EXPECT_TRUE(t.allAttr(2, 3, 4, 6, 0x70));
  EXPECT_EQ(t.text(2, 3, 4), "    ");
  EXPECT_EQ(t.ch(2, 7), '.');
}

TEST(DrawBox, LongTitleRunsOverTheCorner) {
  test::TestMachine t;
  DRAWBOX(2, 10, 5, 15, 4, 14, 1, "A long title");
  EXPECT_EQ(t.text(2, 13, 12), "A long title");
}

TEST(Divider, EndsJoinTheFrame) {
  test::TestMachine t;
  DRAWBOX(3, 10, 9, 40, 2, 14, 1, "");
  // Spans the frame's own border columns 10 and 40, so the box has to be drawn first; the ends
  // then replace the side walls with tees.
  DIVIDER(5, 10, 5, 40, horizontalDividerFor(2), 14, 1);
  EXPECT_EQ(t.ch(5, 10), 0xC3);
  EXPECT_EQ(t.ch(5, 40), 0xB4);
  EXPECT_EQ(t.text(5, 11, 29), std::string(29, '\xC4'));
  DIVIDER(3, 20, 9, 20, verticalDividerFor(2), 14, 1);
  EXPECT_EQ(t.ch(3, 20), 0xD1);
  EXPECT_EQ(t.ch(9, 20), 0xCF);
  EXPECT_EQ(t.ch(6, 20), 0xB3);
  EXPECT_EQ(horizontalDividerFor(5), 3);
  EXPECT_EQ(verticalDividerFor(7), 6);
}

TEST(ScrollWin, UpAndDownFillWithCornerAttribute) {
  test::TestMachine t;
  for (int r = 3; r <= 21; ++r) FASTPRNT("row" + std::to_string(r), r, 5, 0x1E);
  FASTPRNT("+", 2, 4, 0x70);  // the cell above-left gives the fill attribute
  SCROLLWIN(3, 5, 21, 20, 1, 1, "new bottom");
  EXPECT_EQ(t.text(3, 5, 4), "row4");
  EXPECT_EQ(t.text(20, 5, 5), "row21");
  EXPECT_EQ(t.text(21, 5, 10), "new bottom");
  // Column 20 lies past the ten characters of the text (columns 5 to 14), so it shows the fill
  // attribute.
  EXPECT_EQ(t.attr(21, 20), 0x70);
  SCROLLWIN(3, 5, 21, 20, 1, -1, "top");
  EXPECT_EQ(t.text(3, 5, 3), "top");
  EXPECT_EQ(t.text(4, 5, 4), "row4");
  // Direction 0 neither scrolls nor prints the text.
  SCROLLWIN(3, 5, 21, 20, 1, 0, "ignored");
  EXPECT_EQ(t.text(3, 5, 3), "top");
}

TEST(ErrBeep, ThreeTonesInOrder) {
  test::TestMachine t;
  ERRBEEP();
  std::vector<Tone> expected = {{1000, 1}, {1500, 1}, {600, 1}};
  EXPECT_EQ(t.tones(), expected);
}

}  // namespace
}  // namespace crv
