/*
 * Renames directories at two levels: directly through DIRRENAME, which answers with a code, and
 * through NAMEDIR, which asks for both names, shows the outcome and puts the current directory
 * back. Each case builds its own rig with fresh drives. DIRRENAME works wherever the current
 * directory is, while NAMEDIR makes the root current first, so the second group also checks which
 * directory is current afterwards. For NAMEDIR the keys are queued before the call, because it
 * runs to its end or throws before the test can look at the screen.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/dirops/dirops.h"
#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "platform/host/headless.h"
#include "shell/crv10.h"
#include "tests/commands/dirops/dirrig.h"

namespace crv {
namespace {

using test::currentDir;
using test::Rig;
using test::workAreaBlank;

TEST(DirRename, Codes) {
  // The new name or an empty string in renamedTo selects the checks after the call: either OLDDIR
  // is gone and its file is found under the new name, or OLDDIR still holds its file.
  struct Case {
    const char* what;
    std::string oldName, newName;
    int code;
    const char* renamedTo;  // host name of OLDDIR afterwards, "" when it keeps it
  };
  // Code 2 answers a name that is empty or has a dot, slash, backslash, colon or wildcard in its
  // first eight characters. Code 255 answers names that pass this check but cannot be renamed,
  // such as "A B". In "OLDDIR  .TXT" six letters and two blanks fill the eight places, so the dot
  // is the ninth character and does no harm.
  const Case cases[] = {
      {"renamed", "OLDDIR", "NEWDIR", 0, "NEWDIR"},
      {"typed in lower case", "olddir", "newdir", 0, "NEWDIR"},
      {"new name cut to 8", "OLDDIR", "ABCDEFGHIJK", 0, "ABCDEFGH"},
      {"characters past the eighth ignored", "OLDDIR  .TXT", "NEWDIR", 0, "NEWDIR"},
      {"empty old", "", "NEWDIR", 2, ""},
      {"empty new", "OLDDIR", "", 2, ""},
      {"dot", "OLDDIR", "NEW.DIR", 2, ""},
      {"backslash", "OLDDIR", "A\\B", 2, ""},
      {"path in the old name", "C:OLDDIR", "NEWDIR", 2, ""},
      {"slash", "OLDDIR", "A/B", 2, ""},
      {"wildcards", "OLD*", "NEWDIR", 2, ""},
      {"question mark", "OLDDIR", "NEW?", 2, ""},
      {"no such directory", "NONE", "NEWDIR", 255, ""},
      {"new name taken", "OLDDIR", "OTHER", 255, ""},
      {"invalid new name", "OLDDIR", "A B", 255, ""},
      {"a hidden directory is not found", "SECRET", "NEWDIR", 255, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    // The content identifies the directory after the rename, so a newly made one with an empty
    // file would not pass.
    r.drives.put('C', "OLDDIR/f.txt", "data");
    r.drives.put('C', "OTHER/g.txt");
    r.drives.put('C', "SECRET/h.txt");
    ASSERT_EQ(r.drives.dos->setAttributes("C:\\SECRET", attr::kHidden), 0);
    // No case expects -1, so a call that leaves the code unset fails.
    int code = -1;
    DIRRENAME(c.oldName, c.newName, code);
    EXPECT_EQ(code, c.code);
    if (*c.renamedTo) {
      EXPECT_EQ(r.drives.get('C', std::string(c.renamedTo) + "/f.txt"), "data");
      EXPECT_FALSE(r.drives.exists('C', "OLDDIR"));
    } else {
      EXPECT_TRUE(r.drives.exists('C', "OLDDIR/f.txt"));
    }
    EXPECT_TRUE(r.drives.exists('C', "SECRET/h.txt"));
  }
}

// Both drives have a SUB, and only the one below D:\WORK may change its name.
TEST(DirRename, WorksInTheCurrentDirectoryOfTheCurrentDrive) {
  Rig r;
  r.drives.put('D', "WORK/SUB/f.txt");
  r.drives.put('C', "SUB/f.txt");
  ASSERT_EQ(r.drives.dos->changeDir("D:\\WORK"), 0);
  // Drives count from 0 for A, so 3 is D.
  r.drives.dos->selectDrive(3);
  int code = -1;
  DIRRENAME("SUB", "NEW", code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(r.drives.exists('D', "WORK/NEW/f.txt"));
  EXPECT_TRUE(r.drives.exists('C', "SUB/f.txt"));
  // A name that fills no character of its field would be the current
  // directory itself.
  for (const std::string& blank : {std::string("   "), std::string("\0SUB", 4)}) {
    // The second blank is built with an explicit length, which keeps its leading NUL and the SUB
    // behind it. A NUL in the first place must count as an empty name, whichever of the two names
    // it is.
    DIRRENAME(blank, "GONE", code);
    EXPECT_EQ(code, 2);
    DIRRENAME("NEW", blank, code);
    EXPECT_EQ(code, 2);
  }
  EXPECT_TRUE(r.drives.exists('D', "WORK/NEW/f.txt"));
}

// The drive without a disk must come back as code 21 in the third argument, with no exception
// leaving DIRRENAME.
TEST(DirRename, DriveNotReadyIsACode) {
  Rig r;
  r.drives.put('A', "OLDDIR/f.txt");
  r.drives.dos->selectDrive(0);
  r.drives.eject('A');
  int code = -1;
  DIRRENAME("OLDDIR", "NEWDIR", code);
  EXPECT_EQ(code, 21);
}

// A rig for Rename Directory with its two answers scripted.
struct RenameRun {
  Rig r;
  // Call this after the files and the current directory are set up. The old name is queued before
  // the new one because NAMEDIR asks in that order.
  void start(const std::string& oldName, const std::string& newName) {
    CRV10START();
    r.answer(oldName).answer(newName);
  }
};

TEST(RenameDirectory, RenamesAtTheRootAndGivesTheCurrentDirectoryBack) {
  struct Case {
    const char* what;
    const char* current;  // before
    const char* oldName;
    const char* newName;
    const char* line;
    const char* currentAfter;
  };
  // DEEP exists only under WORK. With C:\WORK current, a rename that worked there would succeed,
  // so the refusal in the last case proves that the name is looked up in the root.
  const Case cases[] = {
      {"from elsewhere on the drive", "C:\\WORK", "OLDDIR", "NEWDIR",
       "OLDDIR has been renamed to NEWDIR", "C:\\WORK"},
      {"lower case shown upper", "C:\\WORK\\DEEP", "olddir", "newdir",
       "OLDDIR has been renamed to NEWDIR", "C:\\WORK\\DEEP"},
      {"refused", "C:\\WORK", "OLD.DIR", "NEWDIR", "OLD.DIR could not be renamed.", "C:\\WORK"},
      {"the current directory itself, followed to its new name", "C:\\OLDDIR", "OLDDIR", "NEWDIR",
       "OLDDIR has been renamed to NEWDIR", "C:\\NEWDIR"},
      {"inside the renamed one", "C:\\OLDDIR\\IN", "OLDDIR", "NEWDIR",
       "OLDDIR has been renamed to NEWDIR", "C:\\NEWDIR\\IN"},
      {"a directory of the same name under the current one is not it", "C:\\WORK", "DEEP", "OTHER",
       "DEEP could not be renamed.", "C:\\WORK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenameRun run;
    Rig& r = run.r;
    r.drives.put('C', "OLDDIR/IN/f.txt");
    r.drives.put('C', "WORK/DEEP/f.txt");
    ASSERT_EQ(r.drives.dos->changeDir(c.current), 0);
    run.start(c.oldName, c.newName);
    int64_t start = r.clock.monoMs();
    NAMEDIR();
    // The message is looked for among the screens seen during the run, since the work area is
    // blank again once NAMEDIR returns.
    EXPECT_TRUE(r.sawCentred(7, c.line)) << r.seenDump();
    // The box spans columns 18 to 63, which leaves columns 19 to 62, 44 characters, between its
    // sides.
    EXPECT_EQ(r.seen(5, 19, 44), std::string(44, ' '));  // the questions are gone
    EXPECT_EQ(r.seen(4, 18, 1), "\xD5");                 // box 4-18-11-63
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    EXPECT_EQ(currentDir(), c.currentAfter);
    EXPECT_TRUE(workAreaBlank(r));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(RenameDirectory, QuestionsInTheirPlaces) {
  RenameRun run;
  Rig& r = run.r;
  CRV10START();
  // The second name is typed without Enter, so the script runs dry inside the question and the
  // exception leaves both questions on the screen to be read.
  r.answer("one").backend.keys("tw");
  EXPECT_THROW(NAMEDIR(), ScriptExhausted);
  EXPECT_TRUE(r.showsCentred(5, "What is the current name of the directory?")) << r.seenDump();
  EXPECT_TRUE(r.showsCentred(6, "(Enter a directory name only.)"));
  EXPECT_EQ(r.text(7, 20, 3), "one");
  EXPECT_TRUE(r.showsCentred(8, "What is the new name of the directory?"));
  EXPECT_TRUE(r.showsCentred(9, "(Enter a directory name only.)"));
  EXPECT_EQ(r.text(10, 20, 2), "tw");
  EXPECT_EQ(currentDir(), "C:\\") << "the root is current while the questions are up";
}

TEST(RenameDirectory, EitherAnswerEmptyRestartsWithTheDirectoryBack) {
  // A single blank counts as no name. In the second pair the old name is a good one, so the
  // refusal can only come from the new name.
  for (auto [oldName, newName] : {std::pair{"", "NEWDIR"}, std::pair{"OLDDIR", " "}}) {
    RenameRun run;
    Rig& r = run.r;
    r.drives.put('C', "OLDDIR/f.txt");
    r.drives.put('D', "ELSE/f.txt");
    ASSERT_EQ(r.drives.dos->changeDir("D:\\ELSE"), 0);
    r.drives.dos->selectDrive(3);
    run.start(oldName, newName);
    int64_t start = r.clock.monoMs();
    // NAMEDIR leaves by the Restart exception here, so the directory, the work area and the mouse
    // must all be restored by the time it is thrown.
    EXPECT_THROW(NAMEDIR(), Restart);
    EXPECT_TRUE(r.sawCentred(7, "You must enter a directory name.")) << r.seenDump();
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    EXPECT_EQ(currentDir(), "D:\\ELSE");
    EXPECT_TRUE(r.drives.exists('C', "OLDDIR"));
    EXPECT_TRUE(workAreaBlank(r));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

}  // namespace
}  // namespace crv
