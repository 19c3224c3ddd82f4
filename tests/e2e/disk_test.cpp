// The Disk menu on a real terminal: Check Drive running the disk utility
// with the drive typed, Change Drive, and Default Drive showing the change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/diskworld.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

using test::PtyProgram;
using test::waitForDesktop;

// Read output until the text is anywhere on the screen (or is gone).
bool waitShown(PtyProgram& p, const std::string& text, bool shown = true) {
  return p.waitFor([&] { return (p.dump().find(text) != std::string::npos) == shown; });
}

// Open the Disk box and choose an entry by its hot letter.
void diskEntry(PtyProgram& p, const char* hot) {
  p.send(
      "\x1b"
      "d");
  ASSERT_TRUE(waitShown(p, "Create RAM Drive")) << p.dump();
  p.drain(100);  // the menu flushes type-ahead as it opens
  p.send(hot);
}

// The disk utility's stand-in, which logs its command line in DOSUTIL.LOG,
// in place of one of our DOS's programs.
void standIn(const test::DesktopWorld& world, const std::string& program) {
  std::filesystem::create_symlink(std::string(CRV_BIN_DIR) + "/crvdosutil",
                                  world.host("crv310/" + program));
}

// The desktop's options with a fixed drive D: beside C:, over a directory of
// the world's own.
PtyProgram::Options withDriveD(const test::DesktopWorld& world) {
  std::filesystem::create_directories(world.base() / "d");
  PtyProgram::Options options = world.options();
  for (std::string& e : options.env)
    if (e.starts_with("CORVELLE_DRIVES=")) e += ";D=" + (world.base() / "d").string();
  return options;
}

TEST(DiskE2E, CheckDriveThenChangeAndShowTheDefaultDrive) {
  test::DesktopWorld world;
  standIn(world, "CHKDSK.EXE");
  PtyProgram p("crv10", withDriveD(world));
  waitForDesktop(p);

  diskEntry(p, "h");
  ASSERT_TRUE(waitShown(p, "What drive do you wish to check?")) << p.dump();
  ASSERT_TRUE(waitShown(p, "Available Drives"));
  p.send("d");
  ASSERT_TRUE(waitShown(p, "Press any key to continue.")) << p.dump();
  EXPECT_TRUE(waitShown(p, "CHKDSK.EXE d: /f")) << p.dump();
  p.send("x");
  ASSERT_TRUE(waitShown(p, "Press any key", false)) << p.dump();
  EXPECT_EQ(world.get("DOSUTIL.LOG"), "CHKDSK.EXE d: /f\n");

  diskEntry(p, "c");
  ASSERT_TRUE(waitShown(p, "Press The Corresponding Letter")) << p.dump();
  p.send("d");
  ASSERT_TRUE(waitShown(p, "Available Drives", false)) << p.dump();

  diskEntry(p, "d");
  EXPECT_TRUE(waitShown(p, "The current default drive is Drive D:")) << p.dump();
}

// Disk Copy's report is replaced by the desktop at once when the copy
// succeeded; when it failed it is held until a key is pressed.
TEST(DiskE2E, AFailedDiskCopyIsHeldASuccessfulOneIsNot) {
  for (bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "fails" : "succeeds");
    test::DesktopWorld world;
    // Our own DISKCOPY refuses fixed drives; the stand-in succeeds.
    if (!fails) standIn(world, "DISKCOPY.EXE");
    PtyProgram p("crv10", withDriveD(world));
    waitForDesktop(p);
    diskEntry(p, "k");
    ASSERT_TRUE(waitShown(p, "What is the source drive?")) << p.dump();
    p.send("c");
    ASSERT_TRUE(waitShown(p, "What is the target drive?")) << p.dump();
    p.send("d");
    if (fails) {
      ASSERT_TRUE(waitShown(p, "Press any key to return to Corvelle")) << p.dump();
      p.drain(300);
      EXPECT_FALSE(test::desktopShown(p)) << p.dump();
      p.send("x");
    } else {
      // The stand-in's line is on the screen only until the desktop comes
      // back at once; its log tells that it ran.
      EXPECT_TRUE(p.waitFor([&] { return world.get("DOSUTIL.LOG") == "DISKCOPY.EXE c: d:\n"; }))
          << p.dump();
    }
    waitForDesktop(p);
    EXPECT_FALSE(test::screenHas(p, "Press any key")) << p.dump();
  }
}

// Check Drive's prompt stands on a row of its own under the report, however
// long the report: on row 23 under a short one; under one that fills the
// screen (each stale temporary file it removes is a line), below its last line.
TEST(DiskE2E, CheckDrivesPromptIsBelowTheWholeReport) {
  for (int temporaries : {0, 8}) {
    test::DesktopWorld world;
    for (int i = 0; i < temporaries; ++i) {
      const std::string name = "CRVCP00" + std::to_string(i) + ".$$$";
      world.put(name, "x");
      world.stamp(name, 2020, 1, 1, 0, 0, 0);
    }
    PtyProgram p("crv10", world.options());
    waitForDesktop(p);
    diskEntry(p, "h");
    ASSERT_TRUE(waitShown(p, "What drive do you wish to check?")) << p.dump();
    ASSERT_TRUE(waitShown(p, "Available Drives"));
    p.send("c");
    ASSERT_TRUE(waitShown(p, "Press any key to continue.")) << p.dump();
    int last = 0, prompt = 0;
    for (int r = 1; r <= 25; ++r) {
      if (p.text(r).find("bytes free") != std::string::npos) last = r;
      if (p.text(r).find("Press any key to continue.") != std::string::npos) prompt = r;
    }
    ASSERT_GT(last, 0) << temporaries << "\n" << p.dump();
    EXPECT_EQ(p.text(last).find("Press"), std::string::npos) << p.dump();
    EXPECT_EQ(prompt, temporaries ? last + 1 : 23) << p.dump();
  }
}


// A new user's first run on an ordinary home directory: 300 dot entries
// (the desktop's and the programs' own, C: itself under .local) and 20
// files of their own. H:'s pick list shows the 20, and Backup Drive of H:
// to a floppy asks for the diskettes the 20 files need and no more.
TEST(DiskE2E, TheFirstRunsHomeDriveHoldsTheUsersOwnFiles) {
  namespace fs = std::filesystem;
  test::DesktopWorld world;
  const fs::path home = world.base() / "home", floppy = world.base() / "floppy";
  fs::create_directories(home);
  fs::create_directories(floppy);
  for (int i = 0; i < 300; ++i)
    std::ofstream(home / ("." + std::to_string(i))) << std::string(10000, 'd');
  for (int i = 0; i < 20; ++i)
    std::ofstream(home / ("FILE" + std::to_string(i) + ".DAT")) << std::string(100000, 'u');
  PtyProgram::Options o = world.options();
  std::erase_if(o.env, [](const std::string& e) { return e.starts_with("CORVELLE_"); });
  for (const char* var : {"XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME="})
    o.env.push_back(var);
  o.env.push_back("HOME=" + home.string());
  {
    PtyProgram p("crv10", o);
    test::waitForDesktop(p);
    test::chooseFromMenu(p, 'f', 'd');
    test::waitUntilShown(p, "Enter a drive");
    p.send("H:\\\r");
    test::waitUntilShown(p, "20 entries");
  }
  // The user adds a floppy drive to the settings the first run wrote.
  std::ofstream(home / ".config/corvelle/corvelle.ini", std::ios::app)
      << "\n[drive A]\npath = " << floppy.string() << "\nkind = floppy\n";
  PtyProgram p("crv10", o);
  test::waitForDesktop(p);
  test::chooseFromMenu(p, 'd', 'b');
  test::waitUntilShown(p, "What drive do you wish to backup?");
  p.send("h");
  test::waitUntilShown(p, "source drive");
  p.send("a");
  // The question stays on the screen until BACKUP's own screen replaces
  // it: an answer before that would go to the question.
  test::waitUntilShown(p, "Insert backup diskette");
  std::set<int> asked;
  const int status = test::answerPrompts(
      p,
      [&](const std::string& screen) {
        // Every diskette asked for on the screen: a slow run may show the
        // next question before this one was answered.
        static const std::regex re("Insert (backup|last backup) diskette ([0-9]+) in drive");
        for (auto it = std::sregex_iterator(screen.begin(), screen.end(), re);
             it != std::sregex_iterator(); ++it)
          asked.insert(std::stoi((*it)[2]));
        return std::string("x");
      },
      60000, [&] { return test::desktopShown(p) && !asked.empty(); });
  EXPECT_EQ(status, 0) << p.dump();
  // 2,000,000 bytes on diskettes of 1440K.
  EXPECT_EQ(asked, (std::set<int>{1, 2})) << p.dump();
}

}  // namespace
}  // namespace crv
