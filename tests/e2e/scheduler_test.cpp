// The scheduler on a real terminal: the day view of its command-line date,
// one appointment typed in and saved to the home drive's data files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

const std::string kTitle = "Tueday Feburary 4, 1992";

TEST(SchedulerE2E, DayViewEntryAndSave) {
  test::DesktopWorld world;
  test::PtyProgram p("crvap", world.options({"2-4-1992"}));
  ASSERT_TRUE(p.waitForText(1, 28, kTitle)) << p.dump();
  EXPECT_EQ(p.text(2, 28, 23), std::string(23, '\xC4'));
  const char* labels[] = {" 7:00 a.m. ", " 8:00 a.m. ", " 9:00 a.m. ", "10:00 a.m. ",
                          "11:00 a.m. ", "12:00 noon ", " 1:00 p.m. ", " 2:00 p.m. ",
                          " 3:00 p.m. ", " 4:00 p.m. ", " 5:00 p.m. ", " 6:00 p.m. "};
  for (int row = 4; row <= 15; ++row)
    EXPECT_EQ(p.text(row, 1, 14), std::string(labels[row - 4]) + "\xAF\xB3 ") << p.dump();
  EXPECT_EQ(p.cell(4, 1).attr, 0x1E);
  ASSERT_TRUE(p.waitForText(20, 18, "for a new appointment, or enter [X] to EXIT: "));

  p.send("7\r");
  ASSERT_TRUE(p.waitForText(22, 1, " 7:00 a.m. appointment: ")) << p.dump();
  p.send("Dentist, Dr. Hale\r");
  ASSERT_TRUE(p.waitForText(4, 1, " 7:00 a.m. \xAF\xB3 Dentist, Dr. Hale")) << p.dump();
  p.send("x\r");
  ASSERT_TRUE(p.waitForText(22, 17, "Save the appointments just entered? [Y] or [N] ")) << p.dump();
  p.send("y");
  auto status = p.exitStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

  std::string app = world.get("crv310/data/CRV310.APP");
  ASSERT_EQ(app.size(), 600u);
  EXPECT_EQ(app.substr(0, 50), "Dentist, Dr. Hale" + std::string(33, ' '));
  EXPECT_EQ(app.substr(50), std::string(550, '\0'));
  EXPECT_EQ(world.get("crv310/data/CRV310.NDX"), "33637,1\r\n");
}

TEST(SchedulerE2E, CalendarsBlankSeparatedDate) {
  test::DesktopWorld world;
  test::PtyProgram p("crvap", world.options({"2-", "4-", "1992"}));
  ASSERT_TRUE(p.waitForText(1, 28, kTitle)) << p.dump();
  p.send("x\r");
  auto status = p.exitStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(world.get("crv310/data/CRV310.APP"), "") << "looking only saves nothing";
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The usage text is what the scheduler leaves on the screen; run on a
// terminal, it stays on the main screen, in its colours, after the program.
TEST(SchedulerE2E, UsageTextStaysAfterTheProgramEnds) {
  test::DesktopWorld world;
  test::PtyProgram p("crvap", world.options({"help"}));
  auto status = p.exitStatus();
  ASSERT_TRUE(status) << p.dump();
  p.drain(100);
  EXPECT_FALSE(p.altScreen());
  int row = 0;
  for (int r = 1; r <= 25 && !row; ++r)
    if (p.text(r, 1, 38) == "Scheduler expects a date in the format") row = r;
  ASSERT_NE(row, 0) << p.dump();
  EXPECT_EQ(p.cell(row, 1).attr, 0x1E);
  EXPECT_EQ(p.text(row + 8, 1, 28), "current date as the default.");
}

// Without an alternate screen the scheduler leaves the cursor at the start
// of a fresh line, where the shell's prompt comes next.
TEST(SchedulerE2E, WithoutAnAlternateScreenTheCursorEndsOnAFreshLine) {
  test::DesktopWorld world;
  test::PtyProgram::Options o = world.options({"2-4-1992"});
  o.altScreen = false;
  test::PtyProgram p("crvap", o);
  ASSERT_TRUE(p.waitForText(1, 28, kTitle)) << p.dump();
  p.send("x\r");
  ASSERT_TRUE(p.exitStatus());
  p.drain(50);
  EXPECT_EQ(p.screen().cursorCol(), 1) << p.dump();
  EXPECT_EQ(p.text(p.screen().cursorRow()), std::string(80, ' ')) << p.dump();
}

// Without an alternate screen the last screen stays as the program left it,
// once, and the shell's prompt comes on the line under it: it is not written
// out again below itself. The terminal has none as GNU screen has none by
// default (its mode ignored; STY says GNU screen, no screenrc turns it on),
// or TERM names a type whose terminfo entry has none (vt100), whatever the
// terminal would do.
TEST(SchedulerE2E, WithoutAnAlternateScreenTheLastScreenStaysOnce) {
  struct Terminal {
    const char* what;
    bool altScreen;
    std::vector<std::string> env;
  } terminals[] = {
      {"GNU screen",
       false,
       {"STY=4242.pts-1.host", "SCREENRC=/dev/null", "SYSTEM_SCREENRC=/dev/null"}},
      {"TERM=vt100", true, {"TERM=vt100"}},
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.what);
    test::DesktopWorld world;
    test::PtyProgram::Options o = world.options({"help"});
    o.altScreen = t.altScreen;
    o.env.insert(o.env.end(), t.env.begin(), t.env.end());
    test::PtyProgram p("crvap", o);
    auto status = p.exitStatus();
    ASSERT_TRUE(status);
    p.drain(100);
    EXPECT_FALSE(p.altScreen());
    int shown = 0, row = 0;
    for (int r = 1; r <= 25; ++r)
      if (p.text(r, 1, 38) == "Scheduler expects a date in the format") ++shown, row = r;
    EXPECT_EQ(shown, 1) << p.dump();
    // Where the program drew it, in its colours.
    EXPECT_EQ(row, 2) << p.dump();
    EXPECT_EQ(p.cell(2, 1).attr, 0x1E) << p.dump();
    // The prompt's line: the first under the program's screen, blank, in the
    // terminal's own colours.
    EXPECT_EQ(p.screen().cursorCol(), 1) << p.dump();
    EXPECT_EQ(p.screen().cursorRow(), 25) << p.dump();
    EXPECT_TRUE(p.cursorVisible());
  }
}

}  // namespace
}  // namespace crv
