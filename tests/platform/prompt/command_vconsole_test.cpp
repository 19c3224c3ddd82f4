#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/host/vconsole.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

const std::string kChild = std::string(CRV_BIN_DIR) + "/crvtestchild";

ProgramRun child(std::vector<std::string> args) {
  args.insert(args.begin(), "crvtestchild");
  return ProgramRun{kChild, args, "", -1, -1};
}

TEST(ProgramInPcScreen, OutputLandsAtTheCursorInTheConsoleColoursAndStays) {
  test::TestMachine t;
  t.m.console.color(14, 1);
  t.m.console.locate(1, 1);
  t.m.console.print("BEFORE");
  t.m.console.locate(3, 5);
  EXPECT_EQ(runInPcScreen({"/bin/echo", {"echo", "hello", "world"}, "", -1, -1}), 0);
  EXPECT_EQ(t.text(3, 5, 11), "hello world") << t.dump();
  EXPECT_EQ(t.attr(3, 5), 0x1E);
  EXPECT_EQ(t.text(1, 1, 6), "BEFORE");  // the screen is written into, not replaced
  EXPECT_EQ(t.m.console.row(), 4);       // echo's line feed
  EXPECT_EQ(t.m.console.col(), 1);
}

TEST(ProgramInPcScreen, OutputAtTheBottomScrollsTheScreen) {
  test::TestMachine t;
  t.m.console.locate(2, 1);
  t.m.console.print("TOP");
  t.m.console.locate(25, 1);
  runInPcScreen({"/bin/echo", {"echo", "last"}, "", -1, -1});
  EXPECT_EQ(t.text(1, 1, 3), "TOP") << t.dump();
  EXPECT_EQ(t.text(24, 1, 4), "last");
}

TEST(ProgramInPcScreen, AnsiColoursBecomePcColours) {
  test::TestMachine t;
  t.m.console.color(7, 0);
  t.m.console.locate(1, 1);
  ASSERT_EQ(runInPcScreen(child({"colors"})), 0);
  ASSERT_EQ(t.text(1, 1, 21), "RED BLUE GREEN YELLOW") << t.dump();
  EXPECT_EQ(t.attr(1, 1), 0x04);   // ANSI red 1 is PC red 4
  EXPECT_EQ(t.attr(1, 5), 0x09);   // bold blue is light blue
  EXPECT_EQ(t.attr(1, 10), 0x27);  // green background, default grey text
  EXPECT_EQ(t.attr(1, 16), 0x0E);  // true-colour yellow is the PC's yellow
  EXPECT_EQ(t.attr(1, 4), 0x07);   // plain text in the console's colours
  EXPECT_EQ(t.attr(1, 23), 0x0F);  // bold in the default colour is bright
}

TEST(ProgramInPcScreen, FullScreenProgramDrawsAndGetsItsKeys) {
  test::TestMachine t;
  // Each key waits for the answer to the one before, so that none arrive together.
  t.backend.waitText(5, 10, "READY").ext(keys::kUp).waitText(6, 1, "1b5b41").keys("a");
  t.backend.waitText(7, 1, "61").keys("\r").waitText(8, 1, "0d").ext(keys::kF1);
  t.backend.waitText(9, 1, "1b4f50").alt('x').waitText(10, 1, "1b78");
  // A click at row 5, column 10 and its release, in the form the program asked for.
  t.backend.mouse(5, 10, 1).waitText(11, 1, "1b5b3c303b31303b354d").mouse(5, 10, 0);
  t.backend.waitText(12, 1, "1b5b3c303b31303b356d").keys("q");
  ASSERT_EQ(runInPcScreen(child({"screen"})), 0) << t.dump();
  EXPECT_EQ(t.text(5, 10, 5), "READY");
  EXPECT_EQ(t.text(6, 1, 6), "1b5b41");
  EXPECT_EQ(t.text(7, 1, 2), "61");
  EXPECT_EQ(t.text(8, 1, 2), "0d");
  EXPECT_EQ(t.text(9, 1, 6), "1b4f50");
  EXPECT_EQ(t.text(10, 1, 4), "1b78");  // Alt+X as a terminal's meta key
  EXPECT_EQ(t.text(20, 1, 3), "BYE");   // still there after the program ended
}

TEST(ProgramInPcScreen, CtrlCInterruptsAProgramThatWouldNotEnd) {
  test::TestMachine t;
  t.backend.waitText(1, 1, "WAITING").keys("\x03");
  EXPECT_EQ(runInPcScreen(child({"wait"})), 128 + SIGINT);
}

TEST(ProgramInPcScreen, ExitStatusAndStartFailures) {
  test::TestMachine t;
  EXPECT_EQ(runInPcScreen(child({"exit", "3"})), 3);
  int err = 0;
  EXPECT_EQ(runInPcScreen({"/nonexistent/prog", {"prog"}, "", -1, -1}, &err), -1);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(runInPcScreen({kChild, {"x"}, "/nonexistent/dir", -1, -1}, &err), -1);
  EXPECT_EQ(err, ENOENT);
}

TEST(ProgramInPcScreen, RedirectedOutputGoesToTheFileAndTheCwdIsSet) {
  test::TestMachine t;
  char dir[] = "/tmp/crvvcXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string out = std::string(dir) + "/out.txt";
  int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ProgramRun run = child({"args", "a;b", "&", "$(id)"});
  run.hostCwd = dir;
  run.stdoutFd = fd;
  EXPECT_EQ(runInPcScreen(run), 0);
  ::close(fd);
  std::ifstream f(out);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), "[a;b][&][$(id)]\r\ncwd=" + std::string(dir) + "\r\n");
  EXPECT_EQ(t.text(1), std::string(80, ' '));
  std::remove(out.c_str());
  ::rmdir(dir);
}

TEST(KeyToTerminalBytes, PcKeysAsATerminalSendsThem) {
  struct {
    Key key;
    std::string bytes;
    int shift = 0;
  } cases[] = {
      {"a", "a"},
      {keys::ch(13), "\r"},
      {keys::ch(8), "\x7f"},
      {keys::ch(27), "\x1b"},
      {keys::ch(0x82), "\xc3\xa9"},  // é
      {keys::ext(keys::kDown), "\x1b[B"},
      {keys::ext(keys::kPgDn), "\x1b[6~"},
      {keys::ext(keys::kCtrlLeft), "\x1b[1;5D"},
      {keys::ext(keys::kF10), "\x1b[21~"},
      {keys::ext(keys::kF12), "\x1b[24~"},
      {keys::ext(1), ""},
      // The shift keys held: the Ctrl and Alt forms are scan codes of
      // their own, Shift (either) comes from the shift byte.
      {keys::ext(117), "\x1b[1;5F"},                 // Ctrl+End
      {keys::ext(119), "\x1b[1;5H"},                 // Ctrl+Home
      {keys::ext(118), "\x1b[6;5~"},                 // Ctrl+PgDn
      {keys::ext(keys::kRight), "\x1b[1;2C", 0x02},  // Shift+Right
      {keys::ext(keys::kEnd), "\x1b[1;2F", 0x01},
      {keys::ext(keys::kCtrlRight), "\x1b[1;6C", 0x02},  // Ctrl+Shift+Right
      {keys::ext(keys::kDel), "\x1b[3;2~", 0x02},
      {keys::ext(159), "\x1b[1;3F"},   // Alt+End
      {keys::ext(86), "\x1b[1;2R"},    // Shift+F3
      {keys::ext(103), "\x1b[21;5~"},  // Ctrl+F10
      {keys::ext(15), "\x1b[Z"},       // Shift+Tab
  };
  for (auto& c : cases) EXPECT_EQ(keyToTerminalBytes(c.key, c.shift), c.bytes) << c.bytes;
}

TEST(NearestPcColor, PicksThePaletteEntry) {
  EXPECT_EQ(nearestPcColor(0, 0, 0), 0);
  EXPECT_EQ(nearestPcColor(250, 250, 90), 14);
  EXPECT_EQ(nearestPcColor(0, 0, 200), 1);
  EXPECT_EQ(nearestPcColor(180, 80, 10), 6);
  EXPECT_EQ(nearestPcColor(255, 255, 255), 15);
}

}  // namespace
}  // namespace crv
