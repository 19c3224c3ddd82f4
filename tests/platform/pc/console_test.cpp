/*
 * Each test drives the console of its own fresh test machine, then reads screen cells back to
 * check wrapping, scrolling, number layout and line input.
 */
#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(Console, LastCellOfLastRowNeverScrolls) {
  test::TestMachine t;
  Console& c = t.m.console;
  c.locate(1, 1);
  c.print("top");
  c.locate(25, 80);
  c.print("X");
  EXPECT_EQ(t.text(1, 1, 3), "top");
  EXPECT_EQ(t.ch(25, 80), 'X');
  c.print("Y");  // only the next character wraps and scrolls
  // The wrap scrolled the screen up one row, taking X from row 25 to 24.
  EXPECT_EQ(t.text(24, 80, 1), "X");
  EXPECT_EQ(t.ch(25, 1), 'Y');
}

TEST(Console, WrapsAndScrollsOnlyInsideRegion) {
  test::TestMachine t;
  Console& c = t.m.console;
  c.locate(1, 1);
  c.print("keep");
  c.setScrollRegion(4, 15);
  c.locate(15, 1);
  c.print("a");
  // Row 15 is the region's bottom, so this scrolls 'a' to row 14 and the cursor stays.
  c.newline();
  EXPECT_EQ(t.ch(14, 1), 'a');
  EXPECT_EQ(t.text(1, 1, 4), "keep");
  EXPECT_EQ(c.row(), 15);
}

TEST(Console, NumbersHaveSignPositionAndTrailingBlank) {
  test::TestMachine t;
  t.m.console.locate(3, 1);
  t.m.console.printNumber(42);
  t.m.console.printNumber(-7);
  // " 42 " takes four cells, "-7 " three; the eighth was never written.
  EXPECT_EQ(t.text(3, 1, 8), " 42 -7  ");
}

TEST(Console, LineInputTrimsAndRefusesCommas) {
  test::TestMachine t;
  // Both lines are queued first, since the refused "a,b" makes lineInput read again before it
  // returns.
  t.backend.keys("a,b\r").keys("  work  \r");
  t.m.console.locate(5, 10);
  EXPECT_EQ(t.m.lineInput(), "work");
  EXPECT_EQ(t.text(6, 1, 15), "Redo from start");
}

}  // namespace
}  // namespace crv
