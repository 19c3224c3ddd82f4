// The Directory menu's make, rename, remove and move commands in the real
// shell on a pseudo-terminal, with real directories behind drive C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::chooseFromMenu;
using test::PtyProgram;
using test::rowHas;
using test::waitForDesktop;

// Answer the question on its row once it is shown.
void answer(PtyProgram& p, int row, const std::string& question, const std::string& line) {
  // The row is part of the check: the question must stand exactly there, and nothing is typed
  // before it does.
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, row, question); })) << p.dump();
  p.send(line + "\r");
}

void waitForMenuBarBack(PtyProgram& p) {
  // Make and remove report on row 4, so 80 blanks there mean the message has been wiped. The next
  // menu choice waits for this.
  ASSERT_TRUE(p.waitFor([&] { return p.text(4) == std::string(80, ' '); })) << p.dump();
}

// The steps build on each other: the directory made is the one renamed, and the renamed one is
// removed, so their order matters.
TEST(DirectoryE2E, MakeRenameRemove) {
  test::DesktopWorld world;
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);

  chooseFromMenu(p, 'i', 'm');
  // The name is typed in small letters, yet both the message and the directory on the host have it
  // in capitals.
  answer(p, 5, "What directory do you wish to create?", "c:\\new");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 4, "C:\\NEW was successfully created."); }))
      << p.dump();
  EXPECT_TRUE(fs::is_directory(world.host("NEW")));
  waitForMenuBarBack(p);

  chooseFromMenu(p, 'i', 'n');
  // Bare names without drive or path are taken from the current directory, here the root of C:,
  // where the host checks look for them.
  answer(p, 5, "What is the current name of the directory?", "new");
  answer(p, 8, "What is the new name of the directory?", "newer");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 7, "NEW has been renamed to NEWER"); })) << p.dump();
  EXPECT_TRUE(fs::is_directory(world.host("NEWER")));
  EXPECT_FALSE(fs::exists(world.host("NEW")));
  waitForMenuBarBack(p);

  chooseFromMenu(p, 'i', 'r');
  answer(p, 5, "What directory do you want to delete?", "c:\\newer");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 4, "C:\\NEWER was successfully deleted."); }))
      << p.dump();
  EXPECT_FALSE(fs::exists(world.host("NEWER")));
}

TEST(DirectoryE2E, MoveIntoADirectoryItCreates) {
  test::DesktopWorld world;
  world.put("OLD/A.TXT", "alpha");
  world.put("OLD/B.TXT", "beta");
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);

  chooseFromMenu(p, 'i', 'o');
  answer(p, 5, "What is the name of the directory to move?", "c:\\old");
  answer(p, 7, "What is the destination directory?", "c:\\made");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 7, "Would you like to create it?"); })) << p.dump();
  EXPECT_TRUE(rowHas(p, 6, "C:\\MADE does not exist."));
  // A single key answers this question, without Enter, unlike the typed names above.
  p.send("y");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, "C:\\OLD\\*.* was successfully moved"); }))
      << p.dump();
  EXPECT_TRUE(rowHas(p, 5, "MOVING C:\\OLD TO C:\\MADE"));
  EXPECT_EQ(world.get("MADE/A.TXT"), "alpha");
  EXPECT_EQ(world.get("MADE/B.TXT"), "beta");
  EXPECT_FALSE(fs::exists(world.host("OLD/A.TXT")));
  EXPECT_FALSE(fs::exists(world.host("OLD/B.TXT")));
  // The move takes the files out of OLD but leaves the directory itself standing, now without
  // them.
  EXPECT_TRUE(fs::is_directory(world.host("OLD")));
  waitForMenuBarBack(p);
}

}  // namespace
}  // namespace crv
