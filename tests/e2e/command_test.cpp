// The command interpreter on a real terminal: the shell's command prompt with
// internal commands and a program drawing into the PC screen, and the shell
// replaced by another program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

const std::string kChild = std::string(CRV_BIN_DIR) + "/crvtestchild";

using test::openDosPrompt;
using test::rowHas;
using test::waitForDesktop;

bool anyRow(const test::PtyProgram& p, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (p.text(r).compare(0, text.size(), text) == 0) return true;
  return false;
}

TEST(CommandE2E, ShellToDosRunsCommandsAndProgramsUntilExit) {
  test::DesktopWorld world;
  fs::create_symlink(kChild, world.base() / "c" / "crv310" / "CHILD.EXE");
  std::ofstream(world.base() / "c" / "NOTE.TXT") << "a note\r\n";
  test::PtyProgram p("crv10", world.options());
  ASSERT_NO_FATAL_FAILURE(openDosPrompt(p));
  EXPECT_NE(p.text(2).find("Type EXIT to return to Corvelle."), std::string::npos);
  EXPECT_EQ(p.cell(3, 1).attr, 0x07);

  p.send("type note.txt\r");
  ASSERT_TRUE(p.waitForText(4, 1, "a note")) << p.dump();
  p.send("dir\r");
  ASSERT_TRUE(p.waitFor([&] { return anyRow(p, " Directory of C:\\"); })) << p.dump();
  ASSERT_TRUE(p.waitFor([&] { return anyRow(p, "NOTE     TXT"); })) << p.dump();
  // A program found on the DOS PATH writes in colour into the PC screen.
  p.send("child colors\r");
  ASSERT_TRUE(p.waitFor([&] { return anyRow(p, "RED BLUE GREEN YELLOW"); })) << p.dump();
  for (int r = 1; r <= 25; ++r) {
    if (p.text(r, 1, 3) != "RED") continue;
    EXPECT_EQ(p.cell(r, 1).attr, 0x04);
    EXPECT_EQ(p.cell(r, 5).attr, 0x09);
    EXPECT_EQ(p.cell(r, 16).attr, 0x0E);
  }
  // Keys typed while the program runs are the program's: wait for the prompt.
  ASSERT_TRUE(p.waitFor([&] {
    for (int r = 1; r + 2 <= 25; ++r)
      if (p.text(r, 1, 3) == "RED") return p.text(r + 2, 1, 4) == "C:\\>";
    return false;
  })) << p.dump();
  p.send("nosuch\r");
  ASSERT_TRUE(p.waitFor([&] { return anyRow(p, "Bad command or file name"); })) << p.dump();
  p.send("exit\r");
  waitForDesktop(p);
  EXPECT_FALSE(anyRow(p, "C:\\>")) << p.dump();
}

// One of our own programs run at the prompt draws on the PC screen itself,
// and its last screen stays there when it ends, as on a PC.
TEST(CommandE2E, OwnProgramsScreenStaysAfterItEnds) {
  test::DesktopWorld world;
  test::PtyProgram p("crv10", world.options());
  ASSERT_NO_FATAL_FAILURE(openDosPrompt(p));
  // The scheduler's usage text is what it leaves on the screen when it ends.
  p.send("crvap help\r");
  ASSERT_TRUE(p.waitFor([&] {
    for (int r = 1; r + 1 <= 25; ++r)
      if (p.text(r, 1, 28) == "current date as the default.") return anyRow(p, "C:\\>");
    return false;
  })) << p.dump();
  // Drawn where the program drew it, in its colours, not written out again afterwards.
  for (int r = 1; r <= 25; ++r) {
    if (p.text(r, 1, 38) == "Scheduler expects a date in the format") {
      EXPECT_EQ(p.cell(r, 1).attr, 0x1E) << p.dump();
    }
  }
  EXPECT_TRUE(anyRow(p, "Scheduler expects a date in the format")) << p.dump();
}

TEST(CommandE2E, OfficeReplacesTheShellWithTheTerminalSane) {
  test::DesktopWorld world;
  fs::create_symlink(kChild, world.base() / "c" / "crv310" / "CRVOM.EXE");
  test::PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  pid_t before = p.pid();
  p.send(
      "\x1b"
      "o");
  ASSERT_TRUE(p.waitFor([&] { return anyRow(p, "TTY icanon=1 echo=1"); })) << p.dump();
  EXPECT_FALSE(p.altScreen());
  EXPECT_TRUE(p.cursorVisible());
  EXPECT_EQ(p.pid(), before);  // the same process, now running the other program
  p.send("\r");                // a line, as the terminal is in cooked mode again
  auto status = p.exitStatus();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// Printers (Alt+P) replaces the shell by its companion program; with none
// there the shell ends with an error report. Its end status, once it has ended.
std::optional<int> endByPrinters(test::PtyProgram& p) {
  waitForDesktop(p);
  p.send(
      "\x1b"
      "p");
  auto status = p.exitStatus();
  p.drain(100);
  return status;
}

// Some row shows the text somewhere.
bool shownAnywhere(const test::PtyProgram& p, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (p.text(r).find(text) != std::string::npos) return true;
  return false;
}

TEST(CommandE2E, AMissingCompanionProgramEndsTheShellWithAnErrorReport) {
  test::DesktopWorld world;
  // A directory of the user's own in the program's place: the shell never
  // replaces it with a link, and there is no program file to run.
  world.put("CRV310/CRVPR.EXE/KEEP.TXT");
  test::PtyProgram p("crv10", world.options());
  auto status = endByPrinters(p);
  ASSERT_TRUE(status) << p.dump();
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_NE(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(shownAnywhere(p, "File not found - C:\\CRV310\\CRVPR.EXE")) << p.dump();
  EXPECT_FALSE(p.altScreen());
  termios t = p.ptyTermios();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
}

// Printers comes in a package of its own: where it is not installed, the
// shell says which package to install and goes on.
TEST(CommandE2E, ACompanionOfAPackageNotInstalledNamesThePackage) {
  test::DesktopWorld world;
  // The shell alone in its programs' directory, with the internal libraries
  // where it looks for them.
  const fs::path bin = world.base() / "bin";
  fs::create_directories(bin);
  fs::copy_file(fs::path(CRV_BIN_DIR) / "crv10", bin / "crv10");
  fs::create_directory_symlink(fs::path(CRV_BIN_DIR).parent_path() / "lib", world.base() / "lib");
  test::PtyProgram p((bin / "crv10").string(), world.options());
  waitForDesktop(p);
  p.send(
      "\x1b"
      "p");
  ASSERT_TRUE(p.waitFor([&] { return shownAnywhere(p, "Install the package corvelle-print"); }))
      << p.dump();
  EXPECT_TRUE(shownAnywhere(p, "This program is not installed.")) << p.dump();
  p.send(" ");
  EXPECT_TRUE(p.waitFor([&] { return test::desktopShown(p); })) << p.dump();
  EXPECT_FALSE(p.exitStatus(500)) << p.dump();
}

// A configuration file with control characters in its first line: the
// error report that names the program path shows them escaped, and the
// terminal is not steered by them (no clearing, no window title). The
// path is upper-cased on its way, as DOS does.
TEST(CommandE2E, AnErrorReportShowsRawBytesOfTheConfigurationEscaped) {
  test::DesktopWorld world;
  world.put("CRV.CFG", "\x1b[2J\x1b]2;owned\x07\x01\r\n");
  test::PtyProgram p("crv10", world.options());
  ASSERT_TRUE(endByPrinters(p)) << p.dump();
  EXPECT_TRUE(shownAnywhere(p, "\\x1B[2J\\x1B]2;OWNED\\x07\\x01:\\CRV310\\CRVPR.EXE")) << p.dump();
  EXPECT_TRUE(anyRow(p, "Corvelle")) << "the last screen, printed before the report, stays";
}

// The prompt as a DOS user finds it: DATE on the desktop's clock, our own
// ATTRIB, FIND and XCOPY, MORE paging a pipe, Up recalling a line, Ctrl+C
// cancelling a typed line and stopping a batch file that loops for ever.
TEST(CommandE2E, ThePromptOfOurDos) {
  test::DesktopWorld world;
  world.put("NOTES.TXT", "one\r\ntwo\r\nthree two\r\n");
  std::string big;
  for (int i = 1; i <= 40; ++i) big += "line " + std::to_string(i) + "\r\n";
  world.put("BIG.TXT", big);
  world.put("LOOP.BAT", "@echo off\r\nloop\r\nloop\r\n");
  test::PtyProgram p("crv10", world.options());
  ASSERT_NO_FATAL_FAILURE(openDosPrompt(p));
  // Keys typed while a program runs are the program's: wait for the prompt
  // under what it wrote.
  auto promptAfter = [&](const std::string& text) {
    return p.waitFor([&] {
      for (int r = 1; r < 25; ++r)
        if (p.text(r).compare(0, text.size(), text) == 0)
          for (int q = r + 1; q <= 25; ++q)
            if (p.text(q, 1, 4) == "C:\\>") return true;
      return false;
    });
  };
  p.send("date 02-04-1992\r");
  p.send("date\r");
  ASSERT_TRUE(p.waitFor([&] { return anyRow(p, "Current date is Tue 02-04-1992"); })) << p.dump();
  p.send("\r");
  p.send("find /c \"two\" notes.txt\r");
  ASSERT_TRUE(promptAfter("---------- NOTES.TXT: 2")) << p.dump();
  // The empty text is in no line, so /V counts them all, as batch files count lines.
  p.send("find /v /c \"\" notes.txt\r");
  ASSERT_TRUE(promptAfter("---------- NOTES.TXT: 3")) << p.dump();
  // A source that is not there is named before the destination is questioned.
  p.send("xcopy c:\\nowhere c:\\x\r");
  ASSERT_TRUE(promptAfter("File not found - C:\\NOWHERE")) << p.dump();
  EXPECT_FALSE(shownAnywhere(p, "Cannot copy")) << p.dump();
  EXPECT_FALSE(fs::exists(world.host("X")));
  // Lines typed at the keyboard end with Ctrl+Z and Enter, as DOS ends them.
  p.send("sort\r");
  p.send("pear\rapple\r\x1a\r");
  ASSERT_TRUE(p.waitFor([&] {
    for (int r = 3; r + 4 <= 25; ++r)
      if (p.text(r - 2, 1, 5) == "pear " && p.text(r - 1, 1, 6) == "apple " &&
          p.text(r, 1, 3) == "^Z " && p.text(r + 1, 1, 6) == "apple " &&
          p.text(r + 2, 1, 5) == "pear " && p.text(r + 4, 1, 4) == "C:\\>")
        return true;
    return false;
  })) << p.dump();
  p.send("cls\r");
  ASSERT_TRUE(p.waitForText(1, 1, "C:\\>  ")) << p.dump();
  p.send("attrib +r notes.txt\r");
  ASSERT_TRUE(p.waitForText(3, 1, "C:\\>")) << p.dump();
  p.send("attrib notes.txt\r");
  ASSERT_TRUE(promptAfter("A    R     C:\\NOTES.TXT")) << p.dump();
  p.send("type big.txt | more\r");
  ASSERT_TRUE(p.waitForText(25, 1, "-- More --")) << p.dump();
  p.send(" ");
  ASSERT_TRUE(promptAfter("line 40")) << p.dump();
  p.send("cls\r");
  ASSERT_TRUE(p.waitForText(1, 1, "C:\\>  ")) << p.dump();
  p.send("\x1b[A");  // Up
  ASSERT_TRUE(p.waitForText(1, 1, "C:\\>cls ")) << p.dump();
  p.send("\x03");
  ASSERT_TRUE(p.waitForText(1, 1, "C:\\>cls^C")) << p.dump();
  ASSERT_TRUE(p.waitForText(3, 1, "C:\\>")) << p.dump();
  p.send("loop\r");
  p.send("\x03");
  ASSERT_TRUE(p.waitFor([&] { return anyRow(p, "Terminate batch job (Y/N)?"); })) << p.dump();
  p.send("y");
  ASSERT_TRUE(p.waitFor([&] { return anyRow(p, "Terminate batch job (Y/N)?y"); })) << p.dump();
  p.send("exit\r");
  waitForDesktop(p);
  // The desktop's clock is the one DATE set.
  EXPECT_TRUE(rowHas(p, 2, "Tuesday, February 04 1992")) << p.dump();
}

// Keys typed the moment Shell To DOS is chosen, before the prompt is shown,
// wait in the type-ahead buffer as a PC's BIOS keeps them, and reach the
// prompt whole: "chkdsk" typed right after the entry's letter is not cut to "sk".
TEST(CommandE2E, KeysTypedAsTheDosPromptOpensReachIt) {
  test::DesktopWorld world;
  test::PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  p.send(
      "\x1b"
      "t");
  ASSERT_TRUE(p.waitForText(8, 43, "\xB3 Shell To DOS")) << p.dump();
  p.send("dchkdsk");
  ASSERT_TRUE(p.waitForText(3, 1, "C:\\>chkdsk ")) << p.dump();
  p.drain(300);
  EXPECT_EQ(p.text(3, 1, 12), "C:\\>chkdsk  ") << p.dump();
}

// Keys typed while a program runs that it never reads are not lost with its
// terminal: they wait for the prompt, as the BIOS buffer keeps them on a PC.
// "chkdsk" typed straight after a line that runs a short program is the
// next line, not "" or the "sk" typed after it ended.
TEST(CommandE2E, KeysAProgramLeftUnreadReachThePrompt) {
  test::DesktopWorld world;
  fs::create_symlink(kChild, world.base() / "c" / "crv310" / "CHILD.EXE");
  test::PtyProgram p("crv10", world.options());
  ASSERT_NO_FATAL_FAILURE(openDosPrompt(p));
  p.send("child exit 0\rchkdsk");
  // The terminal echoes keys typed ahead where the program writes, as a
  // Linux terminal does; the prompt after it gets them.
  auto promptRow = [&] {
    for (int r = 4; r <= 25; ++r)
      if (p.text(r, 1, 4) == "C:\\>") return r;
    return 0;
  };
  ASSERT_TRUE(p.waitFor([&] { return promptRow() && p.text(promptRow(), 1, 10) == "C:\\>chkdsk"; }))
      << p.dump();
  p.drain(300);
  EXPECT_EQ(p.text(promptRow()), "C:\\>chkdsk" + std::string(70, ' ')) << p.dump();
  p.send("\x1b");  // Esc clears the line: it was the editor's, not the echo's
  ASSERT_TRUE(p.waitForText(promptRow(), 1, "C:\\>       ")) << p.dump();
}

}  // namespace
}  // namespace crv
