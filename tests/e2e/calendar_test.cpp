// The calendar on a real terminal: its month grid, a visit to the scheduler
// for the selected day, and the hand-over to the office manager.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kYellowOnBlue = 0x1E;
constexpr uint8_t kBlackOnGrey = 0x70;
const std::string kFebruaryTitle = "February" + std::string(15, ' ') + "1992";

// The shared world (drive C: as the home drive, CRV310\DATA, a state
// directory), with a stand-in for the office manager in the home directory
// and a DOS clock that says 4 February 1992.
class CalendarWorld : public test::DesktopWorld {
 public:
  CalendarWorld() {
    // The office manager is another maker's program; this one says who it
    // is, which process it runs in and how many arguments it got.
    put("crv310/crvom", "#!/bin/sh\necho \"OFFICE MANAGER pid=$$ args=$#\"\n");
    fs::permissions(officeManager(), fs::perms::owner_all);
    // The DOS clock is the host clock plus this offset, in seconds.
    std::tm day{};
    day.tm_year = 1992 - 1900;
    day.tm_mon = 1;
    day.tm_mday = 4;
    day.tm_hour = 12;
    long long offset = static_cast<long long>(timegm(&day)) - std::time(nullptr);
    std::ofstream(base() / "state" / "dos-clock", std::ios::binary) << offset << "\n";
  }
  fs::path officeManager() const { return host("crv310/crvom"); }
};

// The whole frame is there: a frame can arrive in more than one read, and
// the title line on row 25 comes last.
bool showsFebruary1992(const test::PtyProgram& p) {
  return p.text(4, 24, static_cast<int>(kFebruaryTitle.size())) == kFebruaryTitle &&
         p.cell(9, 33).attr == kBlackOnGrey && p.text(20, 18, 10) == "Esc       " &&
         p.text(25, 69, 12) == "Version 3.10" && p.cell(25, 80).attr == kBlackOnGrey;
}

// The day at (row, col) is the one selected, and only it.
bool showsDay(const test::PtyProgram& p, int row, int col) {
  for (int r = 8; r <= 13; ++r)
    for (int c = 23; c <= 50; ++c)
      if ((p.cell(r, c).attr == kBlackOnGrey) != (r == row && (c == col || c == col + 1)))
        return false;
  return true;
}

TEST(CalendarE2E, ShowsTodaysMonth) {
  CalendarWorld world;
  test::PtyProgram p("crvai", world.options());
  ASSERT_TRUE(p.waitFor([&] { return showsFebruary1992(p); })) << p.dump();
  EXPECT_EQ(p.text(6, 26, 25), "S   M   T   W   T   F   S");
  EXPECT_EQ(p.text(7, 25, 26), std::string(26, '\xC4'));
  EXPECT_EQ(p.text(8, 23, 28), std::string(27, ' ') + "1");  // the 1st is a Saturday
  EXPECT_EQ(p.text(12, 23, 28), "  23  24  25  26  27  28  29");
  EXPECT_EQ(p.text(13), std::string(80, ' '));
  EXPECT_EQ(p.text(9, 33, 2), " 4");
  EXPECT_EQ(p.cell(9, 32).attr, kYellowOnBlue);
  EXPECT_EQ(p.cell(9, 35).attr, kYellowOnBlue);
  EXPECT_EQ(p.text(15, 18, 3), "\x1B \x1A");
  EXPECT_EQ(p.text(25, 1, 8), "Corvelle");
  EXPECT_EQ(p.cell(25, 1).attr, kBlackOnGrey);
  EXPECT_FALSE(p.cursorVisible());
}

TEST(CalendarE2E, EnterVisitsTheSchedulerAndComesBack) {
  CalendarWorld world;
  test::PtyProgram p("crvai", world.options());
  ASSERT_TRUE(p.waitFor([&] { return showsFebruary1992(p); })) << p.dump();
  p.send("\r");
  ASSERT_TRUE(p.waitForText(1, 28, "Tueday Feburary 4, 1992")) << p.dump();
  ASSERT_TRUE(p.waitForText(20, 18, "for a new appointment, or enter [X] to EXIT:")) << p.dump();
  p.send("x\r");
  // The scheduler gives its terminal back with the cursor shown and the
  // month it was started over; the calendar's own redraw hides the cursor.
  ASSERT_TRUE(p.waitFor([&] {
    return showsFebruary1992(p) && p.text(1, 28, 6) != "Tueday" && !p.cursorVisible();
  })) << p.dump();
  // Still the calendar, still answering keys.
  p.sendKey(keys::ext(keys::kRight));
  EXPECT_TRUE(p.waitFor([&] { return showsDay(p, 9, 37); })) << p.dump();
}

// However the terminal reports Ctrl+Enter, and with Esc, the calendar hands over: the
// office manager of the home drive runs in the calendar's own process, with
// no arguments, on a terminal given back to normal.
TEST(CalendarE2E, CtrlEnterOrEscStartsTheOfficeManager) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Ctrl+J", "\n"},
      {"modifyOtherKeys", "\x1b[27;5;13~"},
      {"kitty", "\x1b[13;5u"},
      {"Esc", "\x1b"},  // shown in the legend: what quits on every terminal
  };
  for (const Case& c : cases) {
    CalendarWorld world;
    test::PtyProgram p("crvai", world.options());
    ASSERT_TRUE(p.waitFor([&] { return showsFebruary1992(p); })) << c.name << "\n" << p.dump();
    p.send(c.bytes);
    const std::string expected = "OFFICE MANAGER pid=" + std::to_string(p.pid()) + " args=0";
    EXPECT_TRUE(p.waitFor([&] { return p.dump().find(expected) != std::string::npos; }))
        << c.name << "\n"
        << p.dump();
    auto status = p.exitStatus();
    ASSERT_TRUE(status.has_value()) << c.name;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.name;
    EXPECT_FALSE(p.altScreen()) << c.name;
    EXPECT_EQ(p.dump().find(kFebruaryTitle), std::string::npos) << c.name << "\n" << p.dump();
  }
}

TEST(CalendarE2E, MissingOfficeManagerIsReportedOnARestoredTerminal) {
  CalendarWorld world;
  fs::remove(world.officeManager());
  test::PtyProgram p("crvai", world.options());
  ASSERT_TRUE(p.waitFor([&] { return showsFebruary1992(p); })) << p.dump();
  p.send("\n");
  auto status = p.exitStatus();
  ASSERT_TRUE(status.has_value()) << p.dump();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
  p.drain(100);
  EXPECT_NE(p.dump().find("File not found"), std::string::npos) << p.dump();
  EXPECT_FALSE(p.altScreen());
  termios t = p.ptyTermios();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
}

// A scheduler the interpreter cannot find is the interpreter's to report;
// the calendar draws its month again and goes on.
TEST(CalendarE2E, MissingSchedulerLeavesTheCalendarRunning) {
  CalendarWorld world;
  // A copy of the calendar with no scheduler beside it or on any path.
  fs::path bin = world.base() / "bin";
  fs::create_directories(bin);
  fs::copy_file(fs::path(CRV_BIN_DIR) / "crvai", bin / "crvai");
  // The internal libraries where the copy looks for them (../lib).
  fs::create_directory_symlink(fs::path(CRV_BIN_DIR).parent_path() / "lib", world.base() / "lib");
  test::PtyProgram::Options o = world.options();
  o.env.push_back("PATH=" + bin.string());
  test::PtyProgram p((bin / "crvai").string(), o);
  ASSERT_TRUE(p.waitFor([&] { return showsFebruary1992(p); })) << p.dump();
  p.send("\r");
  // Keys typed before the visit are thrown away; this one comes after it.
  p.drain(300);
  p.sendKey(keys::ext(keys::kRight));
  EXPECT_TRUE(p.waitFor([&] { return showsDay(p, 9, 37); })) << p.dump();
  EXPECT_FALSE(p.exitStatus(100).has_value());
}

}  // namespace
}  // namespace crv
