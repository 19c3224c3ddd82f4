// The Disk menu's utilities and Tools > Scan(tm) on a real terminal, run by
// the shell through the interpreter: our DOS's own BACKUP, RESTORE, CHKDSK,
// DISKCOPY and SCAN, diskettes swapped at their prompts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/pc/keyboard.h"
#include "tests/support/desktop.h"
#include "tests/support/diskworld.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::DiskWorld;
using test::PtyProgram;

bool shown(PtyProgram& p, const std::string& text) {
  return p.waitFor([&] { return p.dump().find(text) != std::string::npos; });
}

// The shell is back: its bottom line and nothing of a utility waiting.
bool backAtDesktop(const PtyProgram& p) {
  return test::desktopShown(p) && p.dump().find(". . .") == std::string::npos;
}

// Open the Disk box and answer its drive questions with single keys; the
// shell then clears the screen for the utility.
void diskEntry(PtyProgram& p, char hot, const std::string& drives) {
  test::chooseFromMenu(p, 'd', hot);
  for (char d : drives) {
    ASSERT_TRUE(shown(p, "Available Drives")) << p.dump();
    p.drain(100);
    p.send(std::string(1, d));
  }
  ASSERT_TRUE(p.waitFor([&] { return !test::desktopShown(p); })) << p.dump();
}

// The drive's diskettes as the user swaps them: the one asked for comes
// from the shelf (a new one when it was never shelved), the one in the
// drive goes onto it.
int swapAtPrompts(PtyProgram& p, DiskWorld& w, std::vector<int>& asked) {
  int current = 0;
  const int rc = test::answerPrompts(
      p,
      [&](const std::string& screen) {
        const std::string ask = screen.substr(screen.rfind("Insert "));
        const int n = test::askedDiskette(ask.substr(0, ask.find('\n')));
        if (n != current) {
          if (current) w.shelve(current);
          if (w.shelved(n)) w.load(n);
          current = n;
          asked.push_back(n);
        }
        return std::string("x");
      },
      60000, [&] { return backAtDesktop(p); });
  if (current) w.shelve(current);
  return rc;
}

TEST(DosUtilitiesE2E, BackupDriveThenRestoreDriveOverThreeDiskettes) {
  DiskWorld w;
  std::mt19937 rng(3);
  for (int i = 0; i < 30; ++i) {
    std::string data(100000, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    w.put('C', "WORK/SUB" + std::to_string(i % 3) + "/F" + std::to_string(i) + ".BIN", data);
  }
  w.put('C', "WORK/Read Me First.txt", "long name");
  w.dos().setAttributes("C:\\WORK\\SUB0\\F0.BIN", attr::kHidden | attr::kReadOnly);
  const test::Tree before = test::snapshot(w.dos(), 'C');

  PtyProgram p("crv10", w.options({}));
  test::waitForDesktop(p);
  diskEntry(p, 'b', "ca");
  std::vector<int> asked;
  ASSERT_EQ(swapAtPrompts(p, w, asked), 0) << p.dump();
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));

  fs::remove_all(w.root('C') / "WORK");
  diskEntry(p, 'r', "ca");
  asked.clear();
  ASSERT_EQ(swapAtPrompts(p, w, asked), 0) << p.dump();
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
  test::Tree after = test::snapshot(w.dos(), 'C');
  after.erase("BACKUP.LOG");
  EXPECT_EQ(test::treeDiff(before, after), "");
}

TEST(DosUtilitiesE2E, CheckDriveShowsTheReportUntilAKey) {
  DiskWorld w;
  w.put('D', "NOTES.TXT", std::string(1000, 'n'));
  PtyProgram p("crv10", w.options({}));
  test::waitForDesktop(p);
  diskEntry(p, 'h', "d");
  ASSERT_TRUE(shown(p, "Press any key to continue.")) << p.dump();
  for (const char* text : {"Volume Serial Number is", "bytes total disk space",
                           "bytes in 1 user files", "bytes available on disk"})
    EXPECT_NE(p.dump().find(text), std::string::npos) << text << "\n" << p.dump();
  p.send("x");
  EXPECT_TRUE(p.waitFor([&] { return p.dump().find("bytes total") == std::string::npos; }));
}

TEST(DosUtilitiesE2E, DiskCopyCopiesTheFloppy) {
  DiskWorld w;
  w.put('A', "Old Letters/TO BOB.TXT", "Dear Bob");
  w.put('A', "README", "first diskette");
  PtyProgram p("crv10", w.options({}));
  test::waitForDesktop(p);
  diskEntry(p, 'k', "ab");
  const int rc = test::answerPrompts(
      p,
      [&](const std::string& screen) {
        return std::string(screen.rfind("(Y/N)?") != std::string::npos ? "n" : "x");
      },
      30000, [&] { return backAtDesktop(p); });
  ASSERT_EQ(rc, 0) << p.dump();
  EXPECT_EQ(w.get('B', "Old Letters/TO BOB.TXT"), "Dear Bob");
  EXPECT_EQ(w.get('B', "README"), "first diskette");
}

// --help on a terminal prints the help and leaves the directory it is
// typed in as it was: the disk utilities, and the tests' stand-in for them
// that sits among the built programs.
TEST(DosUtilitiesE2E, HelpWritesNothing) {
  const fs::path dir = fs::temp_directory_path() / "crv-help-dir";
  fs::remove_all(dir);
  fs::create_directory(dir);
  const fs::path before = fs::current_path();
  fs::current_path(dir);  // the programs start where the test is
  for (const char* program : {"crvdosutil", "backup", "restore", "chkdsk", "diskcopy"}) {
    SCOPED_TRACE(program);
    PtyProgram::Options o;
    o.args = {"--help"};
    PtyProgram p(program, o);
    auto status = p.exitStatus();
    ASSERT_TRUE(status);
    p.drain(50);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_TRUE(p.text(1).starts_with("Usage: ")) << p.dump();
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

TEST(DosUtilitiesE2E, ScanFromTheToolsMenuFindsTheTestSignature) {
  DiskWorld w;
  const std::string sample = "pretend to be a virus for the test's database";
  w.put('C', "GAMES/TETRIS.COM", sample);
  PtyProgram::Options o = w.options({});
  o.env.push_back("CORVELLE_SCAN_DB=" + w.signatureDatabase(sample, "Test.Infection").string());
  PtyProgram p("crv10", o);
  test::waitForDesktop(p);
  // Scan(tm) shares its letter with File Search, so it is chosen by moving.
  p.send("\x1bt");
  ASSERT_TRUE(shown(p, "Scan(tm)")) << p.dump();
  p.drain(100);
  for (int i = 0; i < 5; ++i) p.sendKey(keys::ext(keys::kDown));
  p.send("\r");
  ASSERT_TRUE(shown(p, "Continue with the operation?")) << p.dump();
  p.send("y");
  ASSERT_TRUE(shown(p, "What drive(s) do you wish to scan?")) << p.dump();
  p.send("C:\r");
  ASSERT_TRUE(shown(p, "Press any key to continue . . .")) << p.dump();
  EXPECT_NE(p.dump().find("C:\\GAMES\\TETRIS.COM  Found Test.Infection"), std::string::npos)
      << p.dump();
  EXPECT_NE(p.dump().find("Infected files:            1"), std::string::npos) << p.dump();
  p.send("x");
  EXPECT_TRUE(p.waitFor([&] { return backAtDesktop(p); })) << p.dump();
}

}  // namespace
}  // namespace crv
