/*
 * Covers deleting and renaming tagged files, checking the drives as well as the progress and
 * result lines. Deleting needs only the directory and the tags, while renaming takes one typed
 * answer for each tagged file, in the order of the list, so the queued answers must match the
 * tagged names one by one. A file that fails is reported in red and the next one is still handled;
 * an empty new name, however, ends the whole command with a Restart.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/fileops/filecmds.h"
#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosnames.h"
#include "tests/commands/fileops/rig.h"

namespace crv {
namespace {

using test::FileRig;
using test::kGreen;
using test::kRed;
using test::padded;
namespace fs = std::filesystem;

TEST(DeleteFiles, TaggedFilesGoWithoutAQuestion) {
  FileRig r;
  r.drives.put('C', "SRC/A.TXT", "a");
  r.drives.put('C', "SRC/B.TXT", "b");
  r.drives.put('C', "SRC/RO.TXT", "r");
  r.drives.put('C', "SRC/KEEP.TXT", "k");
  // The read-only attribute is what makes this one deletion fail.
  ASSERT_EQ(r.drives.dos->setAttributes("C:\\SRC\\RO.TXT", attr::kReadOnly), doserr::kOk);
  r.pick("c:\\src", {"A.TXT", "B.TXT", "RO.TXT"});
  DELFILE();
  // No answer was queued beyond the picks, and none may be left over: the command deletes without
  // asking for confirmation.
  EXPECT_TRUE(r.backend.scriptEmpty());
  EXPECT_FALSE(r.drives.exists('C', "SRC/A.TXT"));
  EXPECT_FALSE(r.drives.exists('C', "SRC/B.TXT"));
  // The refused file stays, while A.TXT and B.TXT, tagged with it, are gone.
  EXPECT_TRUE(r.drives.exists('C', "SRC/RO.TXT"));
  EXPECT_TRUE(r.drives.exists('C', "SRC/KEEP.TXT"));
  for (const char* name : {"A.TXT", "B.TXT"}) {
    EXPECT_TRUE(r.showed(4, 12, padded(name) + " is being deleted from C:\\SRC")) << r.frameDump();
    EXPECT_TRUE(r.showed(6, 12, padded(name) + " was successfully deleted.", kGreen));
  }
  EXPECT_TRUE(r.showed(6, 12, padded("RO.TXT") + " was not successfully deleted.", kRed));
  EXPECT_EQ(r.text(6), std::string(80, ' '));
  EXPECT_TRUE(r.m.mouse.visible());
}

TEST(DeleteFiles, RootDirectory) {
  FileRig r;
  r.drives.put('D', "TOP.TXT", "t");
  r.pick("D:\\", {"TOP.TXT"});
  DELFILE();
  EXPECT_FALSE(r.drives.exists('D', "TOP.TXT"));
  // The root already ends in a backslash, so none is added to it, unlike "C:\SRC" above, which is
  // shown without one.
  EXPECT_TRUE(r.showed(4, 12, padded("TOP.TXT") + " is being deleted from D:\\"));
}

// The tagged file goes, not one that appeared or took its place meanwhile.
TEST(DeleteFiles, OnlyTheFileThatWasTaggedGoes) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "newcomer");
    FileRig r;
    r.drives.put('C', "WORK/Long File Name A.txt", "A");
    r.drives.put('C', "WORK/Long File Name B.txt", "B");
    const std::string alias = naturalAlias("Long File Name A.txt");
    // While the list is up, before the tag and the Enter.
    r.when(alias, [&] {
       if (replaced) {
         // Removed and put anew, so the name and its alias are as before but the file is another
         // one; matching by name alone would delete it.
         fs::remove(r.drives.host('C', "WORK/Long File Name A.txt"));
         r.drives.put('C', "WORK/Long File Name A.txt", "impostor");
       }
       r.drives.put('C', "WORK/Long File Name 0.txt", "0");
     }).pick("C:\\WORK", {alias});
    DELFILE();
    EXPECT_EQ(r.drives.get('C', "WORK/Long File Name 0.txt"), "0");
    // B was listed but never tagged; it would be hit if the newcomer shifted the tag by one place.
    EXPECT_EQ(r.drives.get('C', "WORK/Long File Name B.txt"), "B");
    if (replaced) {
      EXPECT_EQ(r.drives.get('C', "WORK/Long File Name A.txt"), "impostor");
      EXPECT_TRUE(r.showed(6, 12, padded(alias) + " was not successfully deleted.", kRed));
    } else {
      EXPECT_FALSE(r.drives.exists('C', "WORK/Long File Name A.txt"));
      EXPECT_TRUE(r.showed(6, 12, padded(alias) + " was successfully deleted.", kGreen));
    }
  }
}

TEST(RenameFiles, EachAnswerIsTakenInTheFilesDirectory) {
  FileRig r;
  r.drives.put('C', "SRC/A.TXT", "a");
  r.drives.put('C', "SRC/B.TXT", "b");
  r.drives.put('C', "SRC/C.TXT", "c");
  r.drives.put('C', "SRC/D.TXT", "d");
  // Makes the SUB directory, which the third answer needs as its target.
  r.drives.put('C', "SRC/SUB/X.TXT");
  r.pick("C:\\SRC", {"A.TXT", "B.TXT", "C.TXT", "D.TXT"});
  // In order: A.TXT gets a free name, B.TXT one that D.TXT still holds, C.TXT a path below its own
  // directory, and D.TXT a path with a drive. D.TXT keeps its name because its own rename fails
  // too.
  r.answer("new.txt").answer("D.TXT").answer("sub\\c.txt").answer("d:\\d.txt");
  RENAME();
  EXPECT_EQ(r.drives.get('C', "SRC/NEW.TXT"), "a");
  EXPECT_EQ(r.drives.get('C', "SRC/B.TXT"), "b") << "a name that exists is refused";
  EXPECT_EQ(r.drives.get('C', "SRC/D.TXT"), "d");
  EXPECT_EQ(r.drives.get('C', "SRC/SUB/C.TXT"), "c") << "a relative path moves the file";
  EXPECT_FALSE(r.drives.exists('D', "D.TXT")) << "an answer with a drive fails";

  EXPECT_TRUE(r.showed(6, 12, "Current file name: " + padded("A.TXT")));
  EXPECT_TRUE(r.showed(7, 12, "New file name: new.txt"));
  // The prompt row keeps the answer as typed, whereas the progress and result lines show it in
  // capitals.
  EXPECT_TRUE(r.showed(4, 12, "Renaming " + padded("A.TXT") + " to NEW.TXT"));
  EXPECT_TRUE(r.showed(6, 12, "NEW.TXT successfully renamed.", kGreen));
  EXPECT_TRUE(r.showed(6, 12, "SUB\\C.TXT successfully renamed.", kGreen));
  // A failure names the old file, since that is the name still in use; a success names the new
  // one.
  EXPECT_TRUE(r.showed(6, 12, padded("B.TXT") + " not successfully renamed.", kRed))
      << r.frameDump();
  EXPECT_TRUE(r.showed(6, 12, padded("D.TXT") + " not successfully renamed.", kRed));
  EXPECT_TRUE(r.m.mouse.visible());
}

TEST(RenameFiles, EmptyAnswerKeepsEarlierNamesAndOffersNoMore) {
  FileRig r;
  r.drives.put('C', "SRC/A.TXT", "a");
  r.drives.put('C', "SRC/B.TXT", "b");
  r.drives.put('C', "SRC/C.TXT", "c");
  r.pick("C:\\SRC", {"A.TXT", "B.TXT", "C.TXT"});
  // Only two answers for three files: the empty one, for B.TXT, must end the command before C.TXT
  // is offered.
  r.answer("one.txt").answer("");
  int64_t start = r.clock.monoMs();
  EXPECT_THROW(RENAME(), Restart);
  // The typed-ahead answer ends the first file's pause at once.
  EXPECT_EQ(r.clock.monoMs() - start, 2000);
  EXPECT_TRUE(r.showedCentred(7, "A new name must be entered."));
  // The rename already made for A.TXT stands; giving up later doesn't undo it.
  EXPECT_EQ(r.drives.get('C', "SRC/ONE.TXT"), "a");
  EXPECT_TRUE(r.drives.exists('C', "SRC/B.TXT"));
  EXPECT_TRUE(r.drives.exists('C', "SRC/C.TXT"));
  EXPECT_FALSE(r.showed(6, 12, "Current file name: " + padded("C.TXT")));
  EXPECT_EQ(r.text(7), std::string(80, ' '));
  EXPECT_TRUE(r.m.mouse.visible());
}

}  // namespace
}  // namespace crv
