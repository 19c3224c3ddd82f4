/*
 * Runs the copy and move commands against a fresh FileRig and checks both the files on its drives
 * and what was drawn on the screen. Each test puts files on the drives, gives the tagged names and
 * the typed destination through pick and answer, and only then runs the command, which takes no
 * arguments. Tests that loop over kCommands hold copy and move to the same rules, differing only
 * in the wording and in whether the source remains.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fileops/filecmds.h"
#include "platform/dos.h"
#include "shell/restart.h"
#include "tests/fileops/rig.h"
#include "util/drives.h"

namespace crv {
namespace {

using test::FileRig;
using test::padded;

// Text attributes with blue (1) as the background: bright green (A) for success, bright red (C)
// for failure.
constexpr int kGreen = 0x1A, kRed = 0x1C;

struct Command {
  const char* what;
  std::function<void()> run;
  bool moves;
};
const Command kCommands[] = {{"copy", COPYFILE, false}, {"move", MOVEFILE, true}};

std::string willBe(const Command& c) {
  return c.moves ? " will be moved to:  " : " will be copied to:  ";
}
std::string outcome(const Command& c, bool ok) {
  return std::string(ok ? " was successfully " : " was not successfully ") +
         (c.moves ? "moved." : "copied.");
}

TEST(CopyMove, TaggedFilesGoToTheDestination) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.what);
    FileRig r;
    r.drives.put('C', "SRC/A.TXT", "alpha");
    r.drives.put('C', "SRC/B.TXT", "beta");
    r.drives.put('C', "SRC/C.TXT", "gamma");
    r.drives.put('D', "DST/KEEP.TXT", "k");
    // Typed in lower case without a final backslash; the screen must show it as D:\DST\.
    r.pick("C:\\SRC", {"A.TXT", "C.TXT"}).answer("d:\\dst");
    c.run();

    EXPECT_EQ(r.drives.get('D', "DST/A.TXT"), "alpha");
    EXPECT_EQ(r.drives.get('D', "DST/C.TXT"), "gamma");
    EXPECT_FALSE(r.drives.exists('D', "DST/B.TXT"));
    EXPECT_EQ(r.drives.exists('C', "SRC/A.TXT"), !c.moves);
    EXPECT_EQ(r.drives.exists('C', "SRC/C.TXT"), !c.moves);
    EXPECT_TRUE(r.drives.exists('C', "SRC/B.TXT"));

    EXPECT_TRUE(r.showedCentred(6, "What is the path of the destination file?"));
    EXPECT_TRUE(r.showedCentred(7, "(example:  C:\\TEMP)"));
    for (const char* name : {"A.TXT", "C.TXT"}) {
      EXPECT_TRUE(r.showed(4, 12, padded(name) + willBe(c) + "D:\\DST\\")) << r.frameDump();
      EXPECT_TRUE(r.showed(6, 12, padded(name) + outcome(c, true), kGreen));
    }
    // The messages expected on row 4 above are gone by now: showed also finds text from earlier
    // frames, while text reads the screen as the command left it.
    EXPECT_EQ(r.text(4), std::string(80, ' '));
    EXPECT_NE(r.text(25), std::string(80, ' ')) << "the title line is drawn again";
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(CopyMove, FailedCopiesKeepTheirSources) {
  struct Case {
    const char* what;
    std::string dest;
  };
  // Two cases spell the source directory differently, so comparing the typed text with C:\SRC
  // would not be enough to catch them.
  const Case cases[] = {
      {"missing destination directory", "C:\\NOWHERE"},
      {"the source directory itself", "C:\\SRC\\"},
      {"the source directory spelt another way", "c:\\src\\..\\SRC"},
      {"a diskette that is not in the drive", "A:"},
  };
  for (const Command& c : kCommands)
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(c.what) + ": " + k.what);
      FileRig r;
      r.drives.put('C', "SRC/A.TXT", "alpha");
      r.drives.put('C', "SRC/B.TXT", "beta");
      r.drives.eject('A');
      r.pick("C:\\SRC", {"A.TXT", "B.TXT"}).answer(k.dest);
      c.run();
      // This matters most for a move: a source may go only once its copy has succeeded.
      EXPECT_EQ(r.drives.get('C', "SRC/A.TXT"), "alpha");
      EXPECT_EQ(r.drives.get('C', "SRC/B.TXT"), "beta");
      for (const char* name : {"A.TXT", "B.TXT"})
        EXPECT_TRUE(r.showed(6, 12, padded(name) + outcome(c, false), kRed)) << r.frameDump();
    }
}

TEST(CopyMove, RootSourceAndBareDriveDestination) {
  FileRig r;
  r.drives.put('C', "TOP.TXT", "top");
  r.drives.put('D', "SUB/X.TXT");
  int ok = 0;
  // With D:\SUB current, a copy that took "D:" as the current directory would land in SUB and fail
  // the check below.
  DIRCHANGE("D:\\SUB", ok);  // "D:" still means the root of D as a destination
  r.pick("C:\\", {"TOP.TXT"}).answer("d:");
  COPYFILE();
  EXPECT_EQ(r.drives.get('D', "TOP.TXT"), "top");
  EXPECT_TRUE(r.showed(4, 12, padded("TOP.TXT") + " will be copied to:  D:\\"));
}

TEST(CopyMove, NoTaggedFileCopiesNothing) {
  FileRig r;
  r.drives.put('C', "SRC/A.TXT", "alpha");
  r.pick("C:\\SRC", {}).answer("D:\\");
  COPYFILE();
  EXPECT_FALSE(r.drives.exists('D', "A.TXT"));
  EXPECT_FALSE(r.showed(4, 12, padded("A.TXT")));
  EXPECT_TRUE(r.m.mouse.visible());
}

TEST(CopyMove, EmptyDestinationGivesUp) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.what);
    FileRig r;
    r.drives.put('C', "SRC/A.TXT", "alpha");
    r.pick("C:\\SRC", {"A.TXT"}).answer("");
    // The message stays for exactly 2000 ms on the rig's clock, and row 7 is blank again by the
    // time Restart reaches the caller.
    int64_t start = r.clock.monoMs();
    EXPECT_THROW(c.run(), Restart);
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    EXPECT_TRUE(r.showedCentred(7, "A destination path must be entered."));
    EXPECT_TRUE(r.drives.exists('C', "SRC/A.TXT"));
    EXPECT_EQ(r.text(7), std::string(80, ' '));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

}  // namespace
}  // namespace crv
