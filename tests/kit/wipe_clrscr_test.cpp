/*
 * Fills the screen with a known character and attribute, runs WIPE or CLRSCR on a fresh test
 * machine, then reads back cells, colours and cursor, so that what must stay untouched is checked
 * as well as what is painted.
 */
#include <gtest/gtest.h>

#include "kit/clrscr.h"
#include "kit/wipe.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(Wipe, WorkAreaLeavesBarAndTitle) {
  test::TestMachine t;
  t.m.screen.fill(Cell{'x', 0x70});
  t.m.console.color(14, 4);
  // The bounds lie just outside the area: 1 and 25 with 0 and 81 clear rows 2 to 24, columns 1 to
  // 80. Foreground 14 is kept and the last argument gives background 1, hence attribute 0x1E
  // below.
  WIPE(1, 25, 0, 81, 1);
  EXPECT_EQ(t.text(1), std::string(80, 'x'));
  EXPECT_EQ(t.text(25), std::string(80, 'x'));
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(t.text(r), std::string(80, ' ')) << r;
  EXPECT_TRUE(t.allAttr(2, 1, 24, 80, 0x1E));
  EXPECT_FALSE(t.m.console.cursorVisible());
}

TEST(Wipe, EmptyRectangleStillSetsBackground) {
  test::TestMachine t;
  t.m.screen.fill(Cell{'x', 0x70});
  t.m.console.color(14, 1);
  WIPE(5, 6, 10, 20, 4);
  EXPECT_EQ(t.text(5, 11, 9), std::string(9, 'x'));
  EXPECT_EQ(t.m.console.bg(), 4);
  EXPECT_EQ(t.m.console.fg(), 14);
}

TEST(ClrScr, EveryEffectCoversEveryCellWithoutScrolling) {
  for (int effect : {7, 13, 14}) {
    for (int rows : {25, 50}) {
      test::TestMachine t({1992, 2, 4, 9, 0, 0}, rows);
      t.m.screen.fill(Cell{'.', 0x07});
      t.m.console.color(1, 7);
      CLRSCR(effect, "\xEC");
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
          ASSERT_EQ(t.ch(r, c), 0xEC) << "effect " << effect << " at " << r << "," << c;
          ASSERT_EQ(t.attr(r, c), 0x71);
        }
      // On a 50-row screen the rows below 25 must keep their dots.
      for (int r = 26; r <= rows; ++r) EXPECT_EQ(t.text(r), std::string(80, '.'));
      EXPECT_EQ(t.m.console.row(), 1);
      EXPECT_EQ(t.m.console.col(), 1);
      EXPECT_FALSE(t.m.console.cursorVisible());
    }
  }
}

TEST(ClrScr, PatternIsShownWhileItBuilds) {
  test::TestMachine t;
  long before = t.backend.frames();
  CLRSCR(13, " ");
  EXPECT_GE(t.backend.frames() - before, 25);
}

}  // namespace
}  // namespace crv
