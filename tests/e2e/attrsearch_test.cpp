// Set Attributes and File Search in the real shell on a pseudo-terminal,
// reached through their menus, with real files behind drive C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::PtyProgram;
using test::rowHas;

class AttrSearchE2E : public ::testing::Test {
 protected:
  test::DesktopWorld world;
  std::unique_ptr<PtyProgram> shell;

  // Start the shell on the world's files, open a menu with Alt and its hot
  // letter, and once the entry shows on its row choose it with its own.
  PtyProgram& choose(char menu, int row, const std::string& entry, char hot) {
    shell = std::make_unique<PtyProgram>("crv10", world.options());
    PtyProgram& p = *shell;
    test::waitForDesktop(p);
    p.send(std::string("\x1b") + menu);
    EXPECT_TRUE(p.waitFor([&] { return rowHas(p, row, entry); })) << p.dump();
    p.send(std::string(1, hot));
    return p;
  }
};

TEST_F(AttrSearchE2E, SetAttributesMakesATaggedFileReadOnly) {
  world.put("WORK/NOTES.TXT", "notes");
  PtyProgram& p = choose('f', 10, "Set Attributes", 's');
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 5, "Enter a drive\\directory :"); })) << p.dump();
  p.send("C:\\WORK\r");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, " 1 entry"); })) << p.dump();
  p.send(" \r");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 11, "What attributes do you wish to set?"); }))
      << p.dump();
  EXPECT_TRUE(rowHas(p, 5, "NOTES.TXT    has the following attribute(s):")) << p.dump();
  p.send("r\r");
  ASSERT_TRUE(p.waitFor([&] {
    return rowHas(p, 14, "C:\\WORK\\NOTES.TXT    now has the following");
  })) << p.dump();
  EXPECT_TRUE(rowHas(p, 15, "R_____")) << p.dump();
  fs::perms mode = fs::status(world.host("WORK/NOTES.TXT")).permissions();
  EXPECT_EQ(mode & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(world.get("WORK/NOTES.TXT"), "notes");
}

TEST_F(AttrSearchE2E, FileSearchListsTheMatchesThenRestarts) {
  world.put("FOX.TXT", "the quick brown fox, the lazy dog");
  PtyProgram& p = choose('t', 5, "File Search", 's');
  ASSERT_TRUE(p.waitForText(1, 1, "File to search: ")) << p.dump();
  p.send("C:\\FOX.TXT\r");
  ASSERT_TRUE(p.waitForText(2, 1, "Pattern to search for: ")) << p.dump();
  p.send("the\r");
  ASSERT_TRUE(p.waitForText(24, 28, "Press any key to continue.")) << p.dump();
  EXPECT_EQ(p.text(4, 1, 34), "Pattern found at byte number:   1 ");
  EXPECT_EQ(p.text(5, 1, 35), "Pattern found at byte number:   22 ");
  p.send("x");
  // Back at the desktop, the results cleared away.
  ASSERT_TRUE(p.waitFor([&] {
    for (int row = 3; row <= 24; ++row)
      if (p.text(row) != std::string(80, ' ')) return false;
    return rowHas(p, 1, "File  Directory");
  })) << p.dump();
}

}  // namespace
}  // namespace crv
