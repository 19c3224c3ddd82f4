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

}  // namespace
}  // namespace crv
