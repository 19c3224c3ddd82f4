/*
 * Runs CRVSI on a test machine with its keys queued beforehand, then searches the screen it leaves
 * for the expected texts.
 */
#include "sysinfo/crvsi.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/keyboard.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

// Looks at each of the 25 rows by itself, so a text broken over two rows is not found.
bool shows(const test::TestMachine& t, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (t.text(r).find(text) != std::string::npos) return true;
  return false;
}

TEST(SystemInformation, OverviewNamesTheMachineAndItsDrives) {
  test::TestMachine t;
  test::TestDrives drives(t, "ACD");
  t.backend.advance(2500).keys("\x1b");  // two refreshes, then leave
  CRVSI("");
  EXPECT_TRUE(shows(t, "DOS version       6.22")) << t.dump();
  EXPECT_TRUE(shows(t, "A:   floppy")) << t.dump();
  EXPECT_TRUE(shows(t, "D:   fixed")) << t.dump();
  EXPECT_TRUE(shows(t, drives.root('D'))) << t.dump();
  EXPECT_TRUE(shows(t, "processors")) << t.dump();
}

TEST(SystemInformation, SpeedFiguresMeasuredOnTheCurrentDrive) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  t.backend.ext(60).keys("\x1b");  // F2
  CRVSI("");
  EXPECT_TRUE(shows(t, "million operations a second")) << t.dump();
  EXPECT_TRUE(shows(t, "a second written")) << t.dump();
  // An empty root shows that nothing the measurement wrote to C: stays behind.
  EXPECT_TRUE(std::filesystem::is_empty(drives.root('C')));
}

}  // namespace
}  // namespace crv
