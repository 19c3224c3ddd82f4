/*
 * Runs the copy and move commands through scripted dialogues and checks both the files on the
 * rig's drives and the text and colours on the screen. Each test first puts its files in place,
 * then queues the source directory, the tagged names and the typed destination, and only then
 * starts the command, which takes its input from that queue. Where both commands must follow one
 * rule, a loop over a shared table runs the same checks twice, and the moves flag decides whether
 * a source should be gone and which wording is expected.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "commands/fileops/filecmds.h"
#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosnames.h"
#include "tests/commands/fileops/rig.h"
#include "util/drives.h"

namespace crv {
namespace {

using test::FileRig;
using test::kGreen;
using test::kRed;
using test::padded;
namespace fs = std::filesystem;

struct Command {
  const char* what;
  std::function<void()> run;
  bool moves;
};
const Command kCommands[] = {{"copy", COPYFILE, false}, {"move", MOVEFILE, true}};

// Ends in two blanks, to which a test appends the destination as the command prints it, so
// "d:\dst" typed is expected as "D:\DST\".
std::string willBe(const Command& c) {
  return c.moves ? " will be moved to:  " : " will be copied to:  ";
}
// Starts with a blank because it follows a padded file name: a failed move gives the name and then
// " was not successfully moved."
std::string outcome(const Command& c, bool ok) {
  return std::string(ok ? " was successfully " : " was not successfully ") +
         (c.moves ? "moved." : "copied.");
}

TEST(CopyMove, TaggedFilesGoToTheDestination) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.what);
    // A new rig for each command: the move takes its sources away, so the passes can't share
    // drives.
    FileRig r;
    r.drives.put('C', "SRC/A.TXT", "alpha");
    r.drives.put('C', "SRC/B.TXT", "beta");
    r.drives.put('C', "SRC/C.TXT", "gamma");
    // KEEP.TXT is there to make the DST directory exist; a missing destination directory is a
    // failure, as the next test shows.
    r.drives.put('D', "DST/KEEP.TXT", "k");
    r.pick("C:\\SRC", {"A.TXT", "C.TXT"}).answer("d:\\dst");
    c.run();

    EXPECT_EQ(r.drives.get('D', "DST/A.TXT"), "alpha");
    EXPECT_EQ(r.drives.get('D', "DST/C.TXT"), "gamma");
    EXPECT_FALSE(r.drives.exists('D', "DST/B.TXT"));
    // A copy leaves the tagged source and a move removes it, so existence must be the opposite of
    // moves. B.TXT was not tagged and stays in both cases.
    EXPECT_EQ(r.drives.exists('C', "SRC/A.TXT"), !c.moves);
    EXPECT_EQ(r.drives.exists('C', "SRC/C.TXT"), !c.moves);
    EXPECT_TRUE(r.drives.exists('C', "SRC/B.TXT"));

    EXPECT_TRUE(r.showedCentred(6, "What is the path of the destination file?"));
    EXPECT_TRUE(r.showedCentred(7, "(example:  C:\\TEMP)"));
    for (const char* name : {"A.TXT", "C.TXT"}) {
      EXPECT_TRUE(r.showed(4, 12, padded(name) + willBe(c) + "D:\\DST\\")) << r.frameDump();
      EXPECT_TRUE(r.showed(6, 12, padded(name) + outcome(c, true), kGreen));
    }
    // showed() finds text from earlier in the run, while text() reads the screen as it is at the
    // end. Row 4 did hold the progress line but must be blank once the command returns.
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
  // The second and third cases name the files' own directory, once plainly and once through "..",
  // so comparing the typed text with the source path would not be enough to notice it.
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
      EXPECT_EQ(r.drives.get('C', "SRC/A.TXT"), "alpha");
      EXPECT_EQ(r.drives.get('C', "SRC/B.TXT"), "beta");
      // Both names must get their own red line: a failure on the first file doesn't end the run
      // for the second.
      for (const char* name : {"A.TXT", "B.TXT"})
        EXPECT_TRUE(r.showed(6, 12, padded(name) + outcome(c, false), kRed)) << r.frameDump();
    }
}

TEST(CopyMove, RootSourceAndBareDriveDestination) {
  FileRig r;
  r.drives.put('C', "TOP.TXT", "top");
  r.drives.put('D', "SUB/X.TXT");
  int ok = 0;
  DIRCHANGE("D:\\SUB", ok);  // "D:" still means the root of D as a destination
  r.pick("C:\\", {"TOP.TXT"}).answer("d:");
  COPYFILE();
  // Found in the root although the current directory of D is SUB; taken relative to that
  // directory, the file would be at SUB\TOP.TXT.
  EXPECT_EQ(r.drives.get('D', "TOP.TXT"), "top");
  EXPECT_TRUE(r.showed(4, 12, padded("TOP.TXT") + " will be copied to:  D:\\"));
}

TEST(CopyMove, NoTaggedFileCopiesNothing) {
  FileRig r;
  r.drives.put('C', "SRC/A.TXT", "alpha");
  // The destination is queued although nothing is tagged, so the lack of a copy comes from the
  // empty tag list and not from a missing answer.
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
    int64_t start = r.clock.monoMs();
    EXPECT_THROW(c.run(), Restart);
    // The refusal stays up for exactly 2000 ms of the rig's clock, and then row 7 is cleared
    // before the Restart leaves the command.
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    EXPECT_TRUE(r.showedCentred(7, "A destination path must be entered."));
    EXPECT_TRUE(r.drives.exists('C', "SRC/A.TXT"));
    EXPECT_EQ(r.text(7), std::string(80, ' '));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

// Files made from a source keep its host name: two long-named files from
// two directories are two files in the third, and a file there whose
// alias the source's might once have been is not touched.
TEST(CopyMove, LongNamedFilesArriveUnderTheirOwnNames) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.what);
    FileRig r;
    r.drives.put('C', "SRCA/long name one.txt", "one");
    r.drives.put('C', "SRCB/long name two.txt", "two");
    r.drives.put('C', "SRCB/.dotfile", "dot");
    r.drives.put('D', "DSTB/long name zzz.txt", "zzz");
    // The files are tagged by their DOS aliases, yet must arrive under the host names behind those
    // aliases.
    r.pick("C:\\SRCA", {naturalAlias("long name one.txt")}).answer("d:\\dstb");
    c.run();
    r.pick("C:\\SRCB", {naturalAlias("long name two.txt"), naturalAlias(".dotfile")})
        .answer("d:\\dstb");
    c.run();
    EXPECT_EQ(r.drives.get('D', "DSTB/long name one.txt"), "one");
    EXPECT_EQ(r.drives.get('D', "DSTB/long name two.txt"), "two");
    EXPECT_EQ(r.drives.get('D', "DSTB/.dotfile"), "dot");
    EXPECT_EQ(r.drives.get('D', "DSTB/long name zzz.txt"), "zzz");
    // Four entries are zzz, one, two and .dotfile. A fifth would be an extra file under an alias,
    // and fewer would mean one had overwritten another.
    EXPECT_EQ(std::distance(fs::directory_iterator(r.drives.host('D', "DSTB")), {}), 4);
    EXPECT_EQ(r.drives.exists('C', "SRCA/long name one.txt"), !c.moves);
    EXPECT_TRUE(
        r.showed(6, 12, padded(naturalAlias("long name one.txt")) + outcome(c, true), kGreen));
  }
}

// A tagged name acts on the file it named when it was tagged: a newcomer
// meanwhile is left alone, and a file that took the tagged one's place
// under its very name is not acted on.
TEST(CopyMove, ANameActsOnlyOnTheFileThatWasTagged) {
  for (const Command& c : kCommands)
    for (bool replaced : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (replaced ? ": replaced" : ": newcomer"));
      FileRig r;
      r.drives.put('C', "WORK/Long File Name A.txt", "A");
      const std::string alias = naturalAlias("Long File Name A.txt");
      // The change is made when the destination question appears: after the tagging, but before
      // the copy or move starts.
      r.when("What is the path of the destination file?",
             [&] {
               if (replaced) {
                 // Removing first makes the impostor a different file under the same name, not new
                 // contents in the tagged one.
                 fs::remove(r.drives.host('C', "WORK/Long File Name A.txt"));
                 r.drives.put('C', "WORK/Long File Name A.txt", "impostor");
               }
               // "0" sorts before "A", so a lookup that goes by place in the directory could now
               // hit the newcomer.
               r.drives.put('C', "WORK/Long File Name 0.txt", "0");
             })
          .pick("C:\\WORK", {alias})
          .answer("D:\\");
      c.run();
      EXPECT_EQ(r.drives.get('C', "WORK/Long File Name 0.txt"), "0");
      if (replaced) {
        EXPECT_EQ(r.drives.get('C', "WORK/Long File Name A.txt"), "impostor");
        EXPECT_FALSE(r.drives.exists('D', "Long File Name A.txt"));
        EXPECT_TRUE(r.showed(6, 12, padded(alias) + outcome(c, false), kRed));
      } else {
        EXPECT_EQ(r.drives.get('D', "Long File Name A.txt"), "A");
        EXPECT_EQ(r.drives.exists('C', "WORK/Long File Name A.txt"), !c.moves);
        EXPECT_FALSE(r.drives.exists('D', "Long File Name 0.txt"));
      }
    }
}

// A copy that fails over an existing file (a full disk) leaves it whole,
// and a move then keeps its source.
TEST(CopyMove, AFailedCopyOverAnExistingFileKeepsIt) {
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.what);
    FileRig r;
    // Mounted before BIG.BIN is put on D, since a later mount would hide that file. The 256 KB
    // hold the old 100 KB but can't take the new 400 KB, so the copy has to fail.
    test::TempMount mnt(r.drives.root('D'), "tmpfs", "size=256k");
    if (!mnt.ok) GTEST_SKIP() << mnt.error;
    const std::string old(100 * 1024, 'o'), big(400 * 1024, 'n');
    r.drives.put('D', "BIG.BIN", old);
    r.drives.put('C', "SRC/BIG.BIN", big);
    r.pick("C:\\SRC", {"BIG.BIN"}).answer("D:\\");
    c.run();
    EXPECT_TRUE(r.showed(6, 12, padded("BIG.BIN") + outcome(c, false), kRed));
    EXPECT_EQ(r.drives.get('D', "BIG.BIN"), old);
    EXPECT_EQ(r.drives.get('C', "SRC/BIG.BIN"), big);
    // A single entry shows that the failed attempt left no partial or temporary file beside the
    // old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(r.drives.root('D')), {}), 1);
  }
}

// A move whose source cannot be deleted (a read-only drive) says so; the
// copy is there and so is the source.
TEST(CopyMove, AMoveThatCannotDeleteItsSourceIsNotReportedAsDone) {
  FileRig r;
  r.drives.put('C', "RO/A.TXT", "a");
  // The source is written before the mount, because the directory refuses changes afterwards.
  test::TempMount mount(r.drives.host('C', "RO"), "bind");
  if (!mount.ok) GTEST_SKIP() << mount.error;
  r.pick("C:\\RO", {"A.TXT"}).answer("D:\\");
  MOVEFILE();
  EXPECT_TRUE(r.showed(6, 12, padded("A.TXT") + " was not successfully moved.", kRed));
  // The copy half of the move succeeded; only the deletion failed, and that alone makes the whole
  // move count as unsuccessful.
  EXPECT_EQ(r.drives.get('D', "A.TXT"), "a");
  EXPECT_EQ(r.drives.get('C', "RO/A.TXT"), "a");
}

}  // namespace
}  // namespace crv
