// The shell's desktop as a terminal shows it, and the terminal as the shell
// leaves it when it is killed.
#include "tests/support/desktop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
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

// In a terminal without UTF-8 (the C locale) a menu's box is drawn in the
// line-drawing set of the terminal type's terminfo entry: the emulator
// shows the box, and not one byte of the output is UTF-8.
TEST_F(Desktop, WithoutUtf8BoxesComeInTheTerminalsLineSet) {
  test::PtyProgram::Options o = options();
  o.env.push_back("LANG=C");
  o.env.push_back("TERM=xterm");
  test::PtyProgram p("crv10", o);
  waitForDesktop(p);
  p.send(
      "\x1b"
      "f");
  ASSERT_TRUE(p.waitFor([&] { return p.cell(2, 2).ch == 0xDA; })) << p.dump();
  EXPECT_EQ(p.cell(2, 3).ch, 0xC4) << p.dump();
  EXPECT_EQ(p.cell(3, 2).ch, 0xB3) << p.dump();
  const std::string& out = p.output();
  EXPECT_NE(out.find("\x1b(0lqq"), std::string::npos);
  const auto high = std::find_if(out.begin(), out.end(), [](char c) { return c & 0x80; });
  EXPECT_EQ(high, out.end()) << "byte " << (high - out.begin()) << " of the output is not ASCII";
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

// F10 and Enter in one read (as tmux send-keys F10 Enter sends them): the
// bar opens and the Enter opens the File box.
TEST_F(Desktop, F10AndEnterInOneReadOpenTheBox) {
  test::PtyProgram p("crv10", options());
  waitForDesktop(p);
  p.send("\x1b[21~\r");
  EXPECT_TRUE(p.waitFor([&] { return p.text(3, 2, 18) == "\xB3 Compare Files  \xB3"; }))
      << p.dump();
}

// After Compare Files the desktop is whole again, its title line included.
TEST_F(Desktop, CompareFilesGivesTheTitleLineBack) {
  world_.put("A.TXT", "abc");
  world_.put("B.TXT", "abd");
  test::PtyProgram p("crv10", options());
  waitForDesktop(p);
  test::chooseFromMenu(p, 'f', 'c');
  ASSERT_TRUE(p.waitForText(1, 1, "Enter File Name #1:")) << p.dump();
  p.send("a.txt\rb.txt\rdiff.txt\r");
  ASSERT_TRUE(p.waitFor([&] { return test::rowHas(p, 25, "Press any key"); })) << p.dump();
  p.send(" ");
  waitForDesktop(p);
  EXPECT_TRUE(p.text(25).ends_with("Version 3.10")) << p.dump();
}

// In the 50-row mode the rows below the desktop stay blank: what a long
// TYPE at the DOS prompt wrote there goes when the command gives the
// screen back.
TEST_F(Desktop, TallModeRowsStayBlankAfterShellToDos) {
  std::string text;
  for (int i = 1; i <= 70; ++i) text += "line " + std::to_string(i) + "\r\n";
  world_.put("LONG.TXT", text);
  test::PtyProgram::Options o = world_.options({"50"});
  o.rows = 50;
  test::PtyProgram p("crv10", o);
  waitForDesktop(p);
  test::chooseFromMenu(p, 't', 'd');
  ASSERT_TRUE(p.waitForText(3, 1, "C:\\>")) << p.dump();
  p.send("type long.txt\r");
  ASSERT_TRUE(p.waitForText(48, 1, "line 70")) << p.dump();
  ASSERT_TRUE(p.waitForText(50, 1, "C:\\>")) << p.dump();
  p.send("exit\r");
  waitForDesktop(p);
  EXPECT_TRUE(p.waitFor([&] {
    for (int r = 26; r <= 50; ++r)
      if (p.text(r) != std::string(80, ' ')) return false;
    return true;
  })) << p.dump();
}

// Without an alternate screen (GNU screen's default) Exit leaves the cursor
// at the start of a fresh line.
TEST_F(Desktop, ExitWithoutAnAlternateScreenEndsOnAFreshLine) {
  test::PtyProgram::Options o = options();
  o.altScreen = false;
  test::PtyProgram p("crv10", o);
  waitForDesktop(p);
  p.send("\x1bx");
  auto status = p.exitStatus(8000);
  ASSERT_TRUE(status) << p.dump();
  p.drain(50);
  EXPECT_EQ(p.screen().cursorCol(), 1) << p.dump();
  EXPECT_EQ(p.text(p.screen().cursorRow()), std::string(80, ' ')) << p.dump();
}

}  // namespace
}  // namespace crv
