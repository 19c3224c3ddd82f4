// The shell's desktop as a terminal shows it, and the terminal as the shell
// leaves it when it is killed.
#include "tests/support/desktop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

using test::waitForDesktop;

class Desktop : public testing::Test {
 protected:
  test::PtyProgram::Options options() const { return world_.options(); }

  test::DesktopWorld world_;
};

TEST_F(Desktop, RowsColoursAndCursor) {
  test::PtyProgram p("crv10", options());
  waitForDesktop(p);
  EXPECT_TRUE(p.altScreen());
  EXPECT_FALSE(p.cursorVisible());
  for (int c = 1; c <= 80; ++c) {
    ASSERT_EQ(p.cell(1, c).attr, 0x70) << "menu bar, column " << c;
    ASSERT_EQ(p.cell(2, c).attr, 0x1E) << "date line, column " << c;
    ASSERT_EQ(p.cell(25, c).attr, 0x70) << "bottom line, column " << c;
  }
  EXPECT_TRUE(p.text(25).ends_with("Version 3.10")) << p.text(25);
  for (int r = 3; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(p.cell(r, c).ch, ' ') << "row " << r << " col " << c << "\n" << p.dump();
      ASSERT_EQ(p.cell(r, c).attr & 0x70, 0x10) << "row " << r << " col " << c;
    }
  }
}

// The clock on the date line moves on its own, and each tick writes only a
// few cells: the rest of the screen stays as it was.
TEST_F(Desktop, ClockTicks) {
  test::PtyProgram p("crv10", options());
  waitForDesktop(p);
  const std::string first = p.text(2);
  const std::string rest = p.dump().substr(2 * 81);
  EXPECT_TRUE(p.waitFor([&] { return p.text(2) != first; }, 3000)) << p.text(2);
  EXPECT_EQ(p.dump().substr(2 * 81), rest);
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(p.cell(2, c).attr, 0x1E) << "column " << c;
}

TEST_F(Desktop, SaneTerminalAfterKillTerm) {
  test::PtyProgram p("crv10", options());
  waitForDesktop(p);
  const termios running = p.ptyTermios();
  EXPECT_FALSE(running.c_lflag & (ECHO | ICANON));
  p.kill(SIGTERM);
  std::optional<int> st = p.exitStatus();
  ASSERT_TRUE(st.has_value());
  EXPECT_TRUE(WIFSIGNALED(*st) && WTERMSIG(*st) == SIGTERM) << *st;
  const termios after = p.ptyTermios();
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_oflag & OPOST);
  EXPECT_TRUE(p.cursorVisible());
  EXPECT_FALSE(p.altScreen());
}

}  // namespace
}  // namespace crv
