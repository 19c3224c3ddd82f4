// The dispatcher's commands on a real terminal: the date set on the desktop
// seen by the calendar and the scheduler, the desktop's warm restart, and
// what Scan asks first.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ctime>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

using test::PtyProgram;
using test::rowHas;
using test::screenHas;
using test::waitForDesktop;

int hostYear() {
  std::time_t now = std::time(nullptr);
  return std::gmtime(&now)->tm_year + 1900;  // the world runs in UTC
}

TEST(DispatchE2E, DateSetMovesTheSharedDosClockAndLeavesTheHostClock) {
  test::DesktopWorld world;
  const int year = hostYear();
  const std::string target = std::to_string(year - 5);
  std::time_t hostBefore = std::time(nullptr);
  {
    PtyProgram p("crv10", world.options());
    waitForDesktop(p);
    ASSERT_TRUE(rowHas(p, 2, " " + std::to_string(year))) << p.dump();
    p.send(
        "\x1b"
        "u");  // Utilities
    ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "Date Set"); })) << p.dump();
    p.send("d");
    ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, "[ SET DATE ]"); })) << p.dump();
    p.send("\t\t-----\r");  // the year field, five years back, Enter
    ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 2, " " + target); })) << p.dump();
    EXPECT_EQ(p.text(6, 32, 16), std::string(16, ' '));  // the dialogue is cleared away
  }
  std::time_t hostAfter = std::time(nullptr);
  EXPECT_EQ(hostYear(), year);
  EXPECT_GE(hostAfter, hostBefore);
  EXPECT_LT(hostAfter - hostBefore, 120);

  // The calendar and the scheduler started afterwards keep the same DOS clock.
  for (const char* program : {"crvai", "crvap"}) {
    PtyProgram q(program, world.options());
    EXPECT_TRUE(q.waitFor([&] { return screenHas(q, target); })) << program << "\n" << q.dump();
    EXPECT_FALSE(screenHas(q, std::to_string(year))) << program << "\n" << q.dump();
  }
}

TEST(DispatchE2E, SystemRebootStartsTheDesktopAgainFromScratch) {
  test::DesktopWorld world;
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  pid_t shell = p.pid();
  // File Find with an empty name leaves its box on the screen ...
  p.send(
      "\x1b"
      "t");
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "File Find"); })) << p.dump();
  p.send("f");
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "Enter the filename you wish to find."); }))
      << p.dump();
  p.send("\r");
  const std::string refusal = "A filename must be entered.";
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 5, refusal); })) << p.dump();
  p.drain(2500);
  ASSERT_TRUE(rowHas(p, 5, refusal)) << p.dump();
  // ... which only a start from scratch clears.
  p.send(
      "\x1b"
      "d");
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "System Reboot"); })) << p.dump();
  p.send("y");
  ASSERT_TRUE(p.waitFor([&] { return !screenHas(p, refusal) && test::desktopShown(p); }))
      << p.dump();
  EXPECT_EQ(p.pid(), shell);  // the same process with a fresh program image
  EXPECT_FALSE(p.exitStatus(300).has_value());
  // The restarted desktop answers: Alt+X signs off and ends it.
  p.send(
      "\x1b"
      "x");
  auto status = p.exitStatus(15000);
  ASSERT_TRUE(status.has_value()) << p.dump();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// Scan's box tells what our SCAN needs, in the box's two centred lines.
TEST(DispatchE2E, ScanSaysWhatItNeeds) {
  test::DesktopWorld world;
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  // Its hot letter is File Search's: the arrows reach it, past four entries and a line.
  p.send(
      "\x1b"
      "t");
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "Scan(tm)"); })) << p.dump();
  for (int i = 0; i < 5; ++i) p.send("\x1b[B");
  p.send("\r");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 5, "Continue with the operation?"); })) << p.dump();
  EXPECT_EQ(p.text(4, 11, 59),
            std::string(11, ' ') + "SCAN needs ClamAV's virus signatures." + std::string(11, ' '))
      << p.dump();
  EXPECT_FALSE(screenHas(p, "in the path")) << p.dump();
}

}  // namespace
}  // namespace crv
