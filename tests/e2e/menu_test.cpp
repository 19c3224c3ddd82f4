// The shell's menu bar on a real terminal: keys and mouse reports as a
// terminal sends them, cells and colours as the terminal shows them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

using test::waitForDesktop;

constexpr uint8_t kNormal = 112, kHighlight = 7, kHotCurrent = 12, kHotOther = 124;
constexpr uint8_t kShadow = 8, kYellowOnBlue = 0x1E;

bool fileBoxOpen(const test::PtyProgram& p) {
  return p.cell(2, 2).ch == 0xDA && p.cell(13, 19).ch == 0xD9;
}

TEST(MenuE2E, AltLetterOpensTheBoxArrowsMoveEscapeGivesTheScreenBack) {
  test::DesktopWorld world;
  test::PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  std::string row3 = p.text(3);

  p.send(
      "\x1b"
      "f");
  ASSERT_TRUE(p.waitFor([&] { return fileBoxOpen(p) && p.cell(3, 3).attr == kHighlight; }))
      << p.dump();
  EXPECT_EQ(p.text(3, 2, 18), "\xB3 Compare Files  \xB3");
  EXPECT_EQ(p.cell(3, 4).attr, kHotCurrent);
  EXPECT_EQ(p.cell(4, 5).attr, kHotOther);
  EXPECT_EQ(p.cell(14, 21).attr, kShadow);
  EXPECT_EQ(p.cell(3, 20).attr, kShadow);
  EXPECT_EQ(p.cell(1, 2).attr, kHighlight);

  p.send("\x1b[A");  // Up wraps to Directory List
  ASSERT_TRUE(p.waitFor([&] { return p.cell(12, 3).attr == kHighlight; })) << p.dump();
  EXPECT_EQ(p.cell(3, 3).attr, kNormal);
  p.send("\x1b[A\x1b[A");  // over the separator to Set Attributes, then Rename File(s)
  ASSERT_TRUE(p.waitFor([&] { return p.cell(8, 3).attr == kHighlight; })) << p.dump();

  p.send("\x1b");  // Escape, alone
  ASSERT_TRUE(p.waitFor([&] { return p.cell(1, 2).attr == kNormal && !fileBoxOpen(p); }))
      << p.dump();
  EXPECT_EQ(p.text(3), row3);
  EXPECT_EQ(p.cell(3, 5).attr, kYellowOnBlue);
  EXPECT_EQ(p.cell(14, 21).attr, kYellowOnBlue);
}

TEST(MenuE2E, F10OpensTheBarInKeyboardColouring) {
  test::DesktopWorld world;
  test::PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  p.send("\x1b[21~");
  ASSERT_TRUE(p.waitFor([&] { return p.cell(1, 2).attr == kHighlight; })) << p.dump();
  EXPECT_EQ(p.cell(1, 3).attr, kHotCurrent);
  EXPECT_EQ(p.cell(1, 76).attr, kHotOther);
  p.send("\x1b[D");  // Left from File wraps to Exit
  ASSERT_TRUE(p.waitFor([&] { return p.cell(1, 74).attr == kHighlight; })) << p.dump();
  EXPECT_EQ(p.cell(1, 2).attr, kNormal);
  EXPECT_EQ(p.cell(1, 76).attr, kHotCurrent);
  p.send("\x1b");
  ASSERT_TRUE(p.waitFor([&] { return p.cell(1, 74).attr == kNormal; })) << p.dump();
}

TEST(MenuE2E, MouseClickOpensAndClosesDragHighlightsReleaseOnSeparatorChoosesNothing) {
  test::DesktopWorld world;
  test::PtyProgram p("crv10", world.options());
  waitForDesktop(p);

  // A click, as a hand makes one: the release comes a while after the press.
  auto click = [&](int row, int col, const std::function<bool()>& pressed) {
    p.send("\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "M");
    EXPECT_TRUE(p.waitFor(pressed)) << p.dump();
    p.send("\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "m");
  };
  auto diskBox = [&] { return p.cell(2, 19).ch == 0xDA; };
  click(1, 21, diskBox);
  ASSERT_TRUE(p.waitFor([&] { return diskBox() && p.cell(3, 20).attr == kHighlight; })) << p.dump();
  EXPECT_EQ(p.text(3, 20, 13), " Backup Drive");
  click(1, 21, [&] { return p.cell(3, 20).attr == kNormal; });  // and again: closed
  ASSERT_TRUE(p.waitFor([&] { return !diskBox() && p.cell(1, 19).attr == kNormal; })) << p.dump();

  p.send("\x1b[<0;4;1M");  // press on File
  ASSERT_TRUE(p.waitFor([&] { return fileBoxOpen(p); })) << p.dump();
  p.send("\x1b[<32;5;6M");  // drag down to Merge Files
  ASSERT_TRUE(p.waitFor([&] { return p.cell(6, 3).attr == kHighlight; })) << p.dump();
  p.send("\x1b[<32;8;9M\x1b[<0;8;9m");  // on to the separator and release there
  ASSERT_TRUE(p.waitFor([&] { return !fileBoxOpen(p) && p.cell(1, 2).attr == kNormal; }))
      << p.dump();
  EXPECT_EQ(p.cell(6, 3).attr, kYellowOnBlue);
}

TEST(MenuE2E, ExitSignsOffAndGivesTheTerminalBack) {
  test::DesktopWorld world;
  test::PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  p.send(
      "\x1b"
      "x");
  ASSERT_TRUE(p.waitForText(10, 30, "Corvelle  Version 3.10")) << p.dump();
  EXPECT_EQ(p.cell(10, 30).attr, 0x71);
  EXPECT_EQ(p.cell(1, 1).attr, 0x71);
  p.send("a");  // cuts the first pause short
  ASSERT_TRUE(p.waitForText(13, 34, " \xF9 Corvelle \xF9 ")) << p.dump();
  EXPECT_EQ(p.cell(1, 1).ch, 0xEC);
  std::optional<int> status = p.exitStatus(8000);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_FALSE(p.altScreen());
  EXPECT_TRUE(p.cursorVisible());
  termios t = p.ptyTermios();
  EXPECT_TRUE((t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A press and its release in one write, as a busy or remote terminal link
// delivers them: the click must still open the box.
TEST(MenuE2E, ClickArrivingInOneReadStillOpensTheBox) {
  test::DesktopWorld world;
  test::PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  p.send("\x1b[<0;4;1M\x1b[<0;4;1m");
  ASSERT_TRUE(p.waitFor([&] { return fileBoxOpen(p); })) << p.dump();
  p.send("\x1b[<0;4;1M\x1b[<0;4;1m");  // a second click on the open title closes it
  ASSERT_TRUE(p.waitFor([&] { return !fileBoxOpen(p) && p.cell(1, 2).attr == kNormal; }))
      << p.dump();
}

}  // namespace
}  // namespace crv
