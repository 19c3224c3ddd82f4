/*
 * Scripts keys into a simulated machine, runs DIRTREE or RUNDIR, then checks the screen, the
 * current directory and the globals FILESPEC and RunFile. Keys must be queued before the call,
 * since the dialogue takes them while it runs. Expected names come from listed(), so a test
 * follows READDIR's order instead of assuming one. Messages already cleared on return are read
 * with seen(), what remains with text().
 */
#include "commands/browse/dirtree.h"

#include <gtest/gtest.h>

#include <functional>

#include "kit/dirscan1.h"
#include "kit/restart.h"
#include "tests/commands/browse/rig.h"
#include "util/drives.h"
#include "util/readdir.h"
#include "util/showtims.h"

namespace crv {
namespace {

using test::currentDir;
using test::listed;
using test::Rig;
using test::trimRight;

// Adding 100 keeps the names equally long, D101 to D170 for n = 70; the file F inside is what
// brings each directory into being.
void subdirs(Rig& r, int n) {
  for (int i = 1; i <= n; ++i) r.drives.put('C', "D" + std::to_string(100 + i) + "/F");
}

TEST(ChangeDirectory, TagsDecideTheNewCurrentDirectory) {
  struct Case {
    const char* what;
    int dirs;
    std::vector<int> keys;  // scan codes, 0 for Space
    int madeCurrent;        // list position, 0: the root
  };
  // In the third row End and Space tag entry 3, then Up and Space tag entry 2, and 2 must win
  // although it was tagged last. The fourth row needs Space to leave the bar in place, so that the
  // second press clears the tag.
  const Case cases[] = {
      {"Enter without a tag leaves the root current", 1, {}, 0},
      {"one tagged", 3, {keys::kDown, 0}, 2},
      {"two tagged: the first in list order wins", 3, {keys::kEnd, 0, keys::kUp, 0}, 2},
      {"tagged and untagged again", 2, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    subdirs(r, c.dirs);
    // Start below the root: otherwise a dialogue that changed nothing would pass the cases that
    // expect the root.
    r.drives.put('C', "D101/DEEP/F");
    int ok = 0;
    DIRCHANGE("C:\\D101\\DEEP", ok);
    ASSERT_EQ(ok, 1);
    for (int k : c.keys) k ? (void)r.backend.ext(k) : (void)r.backend.key(" ");
    r.backend.key("\r");
    DIRTREE();
    std::vector<std::string> order = listed("C:\\*.*", "D");
    // Positions count from 1, so 2 means order[1]; the padding has to come off before the name can
    // end a path.
    std::string want =
        c.madeCurrent ? "C:\\" + unpadded(order[static_cast<size_t>(c.madeCurrent - 1)]) : "C:\\";
    EXPECT_EQ(currentDir(), want);
    EXPECT_EQ(FILESPEC, "C:\\*.*");
    EXPECT_EQ(r.text(5), std::string(80, ' '));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(ChangeDirectory, ListAndCountLine) {
  struct Case {
    int dirs;
    int countRow, countCol;
    std::string countLine;
  };
  // The box ends on row dirs + 5 and the count follows on dirs + 6: with 12 directories, rows 17
  // and 18. The singular text is two characters shorter than " 2 subdirectories " and so starts
  // one column further right.
  const Case cases[] = {
      {1, 7, 3, " 1 subdirectory "},
      {2, 8, 2, " 2 subdirectories "},
      {12, 18, 2, " 12 subdirectories "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dirs);
    Rig r;
    subdirs(r, c.dirs);
    r.drives.put('C', "FILE.TXT");
    r.backend.key("\r");
    DIRTREE();
    std::vector<std::string> order = listed("C:\\*.*", "D");
    // Asserted because order[0] is read below.
    ASSERT_EQ(static_cast<int>(order.size()), c.dirs) << "files are not listed";
    EXPECT_EQ(r.seen(4, 5, 10), "[FileName]");
    EXPECT_EQ(r.seen(5, 4, 14), order[0] + "  ");
    EXPECT_EQ(r.seen(4 + c.dirs + 1, 2, 1), "\xD4") << "the box ends under the last name";
    EXPECT_EQ(r.seen(c.countRow, c.countCol, static_cast<int>(c.countLine.size())), c.countLine);
  }
}

TEST(ChangeDirectory, SeventyKeepsTheFirstSixtyFour) {
  Rig r;
  subdirs(r, 70);
  // READDIR can deliver all 70, so stopping at 64 is the dialogue's own limit.
  ASSERT_EQ(listed("C:\\*.*", "D").size(), 70u);
  std::vector<std::string> first64 = listed("C:\\*.*", "D", 64);
  r.backend.ext(keys::kEnd).key(" ").key("\r");
  DIRTREE();
  // Names run from row 5 to row 23, 19 at a time, so End must scroll to bring the 64th to the
  // bottom row.
  EXPECT_EQ(r.seen(23, 4, 12), first64[63]) << "the 64th is the last one listed";
  EXPECT_EQ(r.backend.seen.at(24, 2).ch, 0xD4);
  EXPECT_EQ(currentDir(), "C:\\" + unpadded(first64[63]));
}

TEST(ChangeDirectory, NoSubdirectoryRestartsAtTheRoot) {
  Rig r;
  r.drives.put('C', "ONLY.TXT");
  int64_t start = r.clock.monoMs();
  // Restart leaves through DIRTREE, so the blank row and visible mouse checked below must be
  // restored before the throw.
  EXPECT_THROW(DIRTREE(), Restart);
  EXPECT_EQ(r.clock.monoMs() - start, 2000);
  EXPECT_TRUE(r.sawCentred(5, "There are no subdirectories.")) << r.seenDump();
  EXPECT_EQ(r.backend.seen.at(4, 20).ch, 0xD5) << "style 2 box";
  EXPECT_NE(r.backend.seen.at(5, 19).attr, 0) << "no shadow";
  EXPECT_EQ(currentDir(), "C:\\");
  EXPECT_EQ(r.text(5), std::string(80, ' '));
  EXPECT_TRUE(r.m.mouse.visible());
}

TEST(ProgramRunner, RunFileFromTheTags) {
  struct Case {
    const char* what;
    std::string answer;
    std::vector<int> keys;  // scan codes, 0 for Space
    int last;               // list position of the name expected, 0: none
    std::string dirPart;
  };
  // The first row tags entries 1 and 3 and expects 3: here the last tag in the list wins, whereas
  // in DIRTREE the first does. Without a tag RunFile is just the directory, ending in one
  // backslash whether or not it was typed.
  const Case cases[] = {
      {"two tagged: the lower one", "C:\\UTIL", {0, keys::kDown, keys::kDown, 0}, 3, "C:\\UTIL\\"},
      {"nothing tagged: the directory alone", "C:\\UTIL\\", {keys::kDown}, 0, "C:\\UTIL\\"},
      {"a program at the root", "C:\\", {0}, 1, "C:\\"},
      {"a bare drive", "C:", {0}, 1, "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    for (const char* n : {"UTIL/PROG1.EXE", "UTIL/PROG2.EXE", "UTIL/PROG3.EXE", "ROOTPROG.EXE"})
      r.drives.put('C', n);
    r.answer(c.answer);
    for (int k : c.keys) k ? (void)r.backend.ext(k) : (void)r.backend.key(" ");
    r.backend.key("\r");
    // RunFile is global and would otherwise carry the previous case's result into this one.
    RunFile.clear();
    RUNDIR();
    // Read after RUNDIR, when FILESPEC holds the pattern for the directory just answered.
    std::vector<std::string> order = listed(FILESPEC, "RHSAN");
    std::string name = c.last ? order[static_cast<size_t>(c.last - 1)] : "";
    EXPECT_EQ(RunFile, c.dirPart + name);
    if (c.last) {
      EXPECT_EQ(name.size(), 12u) << "the padded name";
    }
    EXPECT_EQ(r.text(25), kTitleText) << "title line redrawn";
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(ProgramRunner, CountLineRows) {
  struct Case {
    int entries, row, col;
    std::string words;
  };
  // Up to 15 entries the count is on row entries + 5, so 15 gives row 20; from 16 on it stays on
  // row 23. The free space line is expected one row below it.
  const Case cases[] = {
      {1, 6, 36, " 1 entry "},
      {15, 20, 35, " 15 entries "},
      {16, 23, 35, " 16 entries "},
      {40, 23, 35, " 40 entries "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    Rig r;
    for (int i = 1; i <= c.entries; ++i)
      r.drives.put('C', "BIN/P" + std::to_string(100 + i) + ".EXE");
    r.answer("C:\\BIN").backend.key("\r");
    RUNDIR();
    EXPECT_EQ(r.seen(c.row, c.col, static_cast<int>(c.words.size())), c.words) << r.seenDump();
    EXPECT_NE(trimRight(r.seen(c.row + 1)).find(" bytes free"), std::string::npos);
  }
}

TEST(ProgramRunner, EmptyAnswerIsRefusedForThreeSeconds) {
  Rig r;
  r.answer("");
  int64_t start = r.clock.monoMs();
  EXPECT_THROW(RUNDIR(), Restart);
  // One second longer than DIRTREE's pause for its message.
  EXPECT_EQ(r.clock.monoMs() - start, 3000);
  EXPECT_TRUE(r.sawCentred(5, "The drive & directory must be entered.")) << r.seenDump();
  EXPECT_EQ(r.seen(6, 12, 56), std::string(56, ' ')) << "the example line is wiped";
  EXPECT_EQ(r.backend.seen.at(8, 11).ch, 0xD4) << "inside the prompt box";
  EXPECT_EQ(r.text(5), std::string(80, ' '));
  EXPECT_TRUE(r.m.mouse.visible());
}

}  // namespace
}  // namespace crv
