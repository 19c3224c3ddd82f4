/*
 * Runs CRVFM on keys queued beforehand, then checks the host directories behind the drives as well
 * as the screen. The fixture points the trash into drive D's directory, so files taken off the
 * diskette can be found again. Two tests let the keys run out on purpose: the ScriptExhausted
 * thrown then ends the program with its last screen still readable.
 */
#include "companions/format/crvfm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/host/headless.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

// A trash of the test's own: the desktop trash lives under XDG_DATA_HOME
// when the files are on the home's file system.
class Format : public ::testing::Test {
 protected:
  Format() : drives(t, "ACD") {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, since the setenv below may invalidate the pointer getenv returned.
    if (old) saved_ = old;
    ::setenv("XDG_DATA_HOME", (fs::path(drives.root('D')) / "share").c_str(), 1);
  }
  ~Format() override {
    // An empty saved_ stands for a variable that was not set, so it is removed again.
    saved_.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", saved_.c_str(), 1);
  }
  fs::path trash() const { return fs::path(drives.root('D')) / "share" / "Trash" / "files"; }
  test::TestMachine t;
  test::TestDrives drives;
  std::string saved_;
};

TEST_F(Format, EmptiesTheDisketteIntoTheTrash) {
  drives.put('A', "REPORT.TXT", "keep me");
  drives.put('A', "Long name.doc", "x");
  drives.put('A', "SUB/INNER.TXT", "y");
  t.backend.keys("a");
  t.backend.keys("y");
  t.backend.keys("\x1b");  // no label
  t.backend.keys("n");     // no other diskette
  CRVFM("");
  EXPECT_TRUE(fs::is_empty(drives.root('A')));
  EXPECT_EQ(drives.get('D', "share/Trash/files/REPORT.TXT"), "keep me");
  EXPECT_TRUE(fs::exists(trash() / "Long name.doc"));
  EXPECT_TRUE(fs::exists(trash() / "SUB" / "INNER.TXT"));
}

TEST_F(Format, NoLeavesTheDisketteAsItIs) {
  drives.put('A', "REPORT.TXT", "keep me");
  t.backend.keys("an");  // drive A, then no
  t.backend.keys("n");
  CRVFM("");
  EXPECT_EQ(drives.get('A', "REPORT.TXT"), "keep me");
  // The trash directory does not exist beforehand, so its absence shows that nothing was moved
  // there.
  EXPECT_FALSE(fs::exists(trash()));
}

TEST_F(Format, RefusesAFixedDisk) {
  drives.put('C', "MINE.TXT", "mine");
  t.backend.keys("c");
  // Only the drive letter is queued; the refusal must already be on the screen when the next key
  // is wanted.
  EXPECT_THROW(CRVFM(""), ScriptExhausted);
  EXPECT_TRUE(t.shows("Drive C: is a fixed disk.")) << t.dump();
  EXPECT_EQ(drives.get('C', "MINE.TXT"), "mine");
}

TEST_F(Format, ShowsWhatIsOnTheDiskette) {
  drives.put('A', "Long name.doc", "x");
  t.backend.keys("a");
  EXPECT_THROW(CRVFM(""), ScriptExhausted);
  EXPECT_TRUE(t.shows("1 entry is on the diskette:")) << t.dump();
  EXPECT_TRUE(t.shows("Long name.doc")) << t.dump();
  EXPECT_TRUE(t.shows("Proceed with Format (Y/N)?")) << t.dump();
}

}  // namespace
}  // namespace crv
