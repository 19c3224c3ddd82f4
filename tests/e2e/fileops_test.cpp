// The File menu's copy and move in the real shell on a pseudo-terminal,
// with real files behind drive C:.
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

// Choose the entry, answer the file selector with dir and tag the files
// listed first to n-th (Space tags, Down moves on), then answer the
// destination question.
void copyOrMove(PtyProgram& p, char entry, const std::string& dir, int tagged,
                const std::string& dest) {
  chooseFromMenu(p, 'f', entry);
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 5, "Enter a drive\\directory :"); })) << p.dump();
  p.send(dir + "\r");
  ASSERT_TRUE(p.waitFor([&] {
    for (int r = 6; r <= 24; ++r)
      if (rowHas(p, r, " bytes free")) return true;
    return false;
  })) << p.dump();
  std::string keys;
  for (int i = 0; i < tagged; ++i) keys += " \x1b[B";
  p.send(keys + "\r");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, "What is the path of the destination file?"); }))
      << p.dump();
  p.send(dest + "\r");
}

TEST(FileE2E, CopyThenMoveTaggedFiles) {
  test::DesktopWorld world;
  world.put("SRC/A.TXT", "alpha");
  world.put("SRC/B.TXT", "beta");
  world.put("DST/KEEP.TXT", "keep");
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);

  copyOrMove(p, 'o', "c:\\src", 2, "c:\\dst");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, "B.TXT        was successfully copied."); }))
      << p.dump();
  ASSERT_TRUE(p.waitFor([&] { return p.text(6) == std::string(80, ' '); })) << p.dump();
  EXPECT_EQ(world.get("DST/A.TXT"), "alpha");
  EXPECT_EQ(world.get("DST/B.TXT"), "beta");
  EXPECT_EQ(world.get("SRC/A.TXT"), "alpha");

  copyOrMove(p, 'v', "c:\\dst", 1, "c:\\");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 6, "A.TXT        was successfully moved."); }))
      << p.dump();
  EXPECT_TRUE(rowHas(p, 4, "A.TXT        will be moved to:  C:\\"));
  ASSERT_TRUE(p.waitFor([&] { return p.text(6) == std::string(80, ' '); })) << p.dump();
  EXPECT_EQ(world.get("A.TXT"), "alpha");
  EXPECT_FALSE(fs::exists(world.host("DST/A.TXT")));
  EXPECT_EQ(world.get("DST/KEEP.TXT"), "keep");
}

}  // namespace
}  // namespace crv
