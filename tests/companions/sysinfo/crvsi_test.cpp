/*
 * Runs the system information program on test drives and reads its two pages, the overview and the
 * speed figures, from the screen. Time passes only as the script advances it, so the refreshes of
 * the overview need no real waiting.
 */
#include "companions/sysinfo/crvsi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/pc/keyboard.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(SystemInformation, OverviewNamesTheMachineAndItsDrives) {
  test::TestMachine t;
  test::TestDrives drives(t, "ACD");
  t.backend.advance(2500).keys("\x1b");  // two refreshes, then leave
  CRVSI("");
  EXPECT_TRUE(t.shows("DOS version       6.22")) << t.dump();
  EXPECT_TRUE(t.shows("A:   floppy")) << t.dump();
  EXPECT_TRUE(t.shows("D:   fixed")) << t.dump();
  EXPECT_TRUE(t.shows(drives.root('D'))) << t.dump();
  EXPECT_TRUE(t.shows("processors")) << t.dump();
}

TEST(SystemInformation, SpeedFiguresMeasuredOnTheCurrentDrive) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  t.backend.ext(60);  // F2
  // There is no Esc in the script, so the speed page is still on the screen when the keys run out.
  EXPECT_THROW(CRVSI(""), ScriptExhausted);
  EXPECT_TRUE(t.shows("million operations a second")) << t.dump();
  EXPECT_TRUE(t.shows("a second written")) << t.dump();
  EXPECT_TRUE(t.shows("F3 or Esc Overview")) << t.dump();
  // The disk figure is measured with a real file, which must be gone again afterwards.
  EXPECT_TRUE(std::filesystem::is_empty(drives.root('C')));
}

// Esc leaves the page it is on: the speed page for the overview, and only
// then the program.
TEST(SystemInformation, EscOnTheSpeedPageGoesBackToTheOverview) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  // F2 opens the speed page and the first Esc closes it. The time advanced next lets the overview
  // run on before the second Esc ends the program.
  t.backend.ext(60).keys("\x1b").advance(1500).keys("\x1b");
  CRVSI("");
  EXPECT_TRUE(t.backend.scriptEmpty());
  EXPECT_TRUE(t.shows("DOS version       6.22")) << t.dump();
  EXPECT_TRUE(t.shows("F2 Speed figures")) << t.dump();
}

}  // namespace
}  // namespace crv
