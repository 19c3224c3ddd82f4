// The Disk menu on a real terminal: Check Drive running the disk utility
// with the drive typed, Change Drive, and Default Drive showing the change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/desktop.h"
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

TEST(DiskE2E, CheckDriveThenChangeAndShowTheDefaultDrive) {
  test::DesktopWorld world;
  std::filesystem::create_symlink(std::string(CRV_BIN_DIR) + "/crvdosutil",
                                  world.host("crv310/CHKDSK.EXE"));
  std::filesystem::create_directories(world.base() / "d");
  PtyProgram::Options options = world.options();
  for (std::string& e : options.env)
    if (e.starts_with("CORVELLE_DRIVES=")) e += ";D=" + (world.base() / "d").string();
  PtyProgram p("crv10", options);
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
    if (!fails)
      std::filesystem::create_symlink(std::string(CRV_BIN_DIR) + "/crvdosutil",
                                      world.host("crv310/DISKCOPY.EXE"));
    std::filesystem::create_directories(world.base() / "d");
    PtyProgram::Options options = world.options();
    for (std::string& e : options.env)
      if (e.starts_with("CORVELLE_DRIVES=")) e += ";D=" + (world.base() / "d").string();
    PtyProgram p("crv10", options);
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
      EXPECT_TRUE(waitShown(p, "DISKCOPY.EXE c: d:")) << p.dump();
    }
    waitForDesktop(p);
    EXPECT_FALSE(test::screenHas(p, "Press any key")) << p.dump();
  }
}

}  // namespace
}  // namespace crv
