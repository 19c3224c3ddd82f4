/*
 * Checks the three prompts that ask for a directory, and what the file selector and the directory
 * list do with the answer: the pattern left in FILESPEC, the names put in PICKNAMES, the lines
 * shown and the refusals. A test puts files on the rig's drives and queues the answer and later
 * keys before it calls the command, because the command takes its input from that script. Results
 * are read from two places: seen and sawCentred look at what was shown while the command ran, text
 * at the screen it left behind. Where order matters, the expected names come from a directory read
 * of their own, so no sort order is assumed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "commands/browse/dirtree.h"
#include "kit/dirscan1.h"
#include "kit/restart.h"
#include "tests/commands/browse/rig.h"
#include "util/drives.h"
#include "util/readdir.h"

namespace crv {
namespace {

using test::listed;
using test::Rig;
using test::trimRight;

// Adds n one-byte files to a directory, or to the root when dir is empty. Adding 1000 and dropping
// the first digit pads the number to three places: i = 7 gives 1007, then 007, so F007.TXT. Names
// stay distinct up to n = 999.
void files(Rig& r, char drive, const std::string& dir, int n) {
  for (int i = 1; i <= n; ++i) {
    std::string name = "F" + std::to_string(1000 + i).substr(1) + ".TXT";
    r.drives.put(drive, dir.empty() ? name : dir + "/" + name, "x");
  }
}

// A failed ASSERT here leaves only this helper; the calling test records the failure and goes on.
void changeDir(const std::string& path) {
  int ok = 0;
  DIRCHANGE(path, ok);
  ASSERT_EQ(ok, 1) << path;
}

TEST(Prompts, BoxTextsAndInputPosition) {
  struct Case {
    const char* what;
    std::function<void()> run;
    int top, left, bottom, right;
    std::string line1, line2;
    int inputRow, inputCol;
  };
  const Case cases[] = {
      {"file selector", DIRSCAN1, 4, 11, 8, 68,
       "Enter a drive\\directory :", "(example:  C:\\TEMP)", 7, 14},
      {"program runner", RUNDIR, 4, 11, 8, 68, "Enter a drive\\directory :", "(example: C:\\TEMP)",
       7, 14},
      {"directory list", DIRSCAN2, 4, 20, 8, 61, "What directory do you wish to view?",
       "(example:  C:\\TEMP)", 7, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    // No key is queued, so the command stops at its first wait and the exception leaves the prompt
    // and cursor in place for the checks below.
    EXPECT_THROW(c.run(), ScriptExhausted);  // waiting for the answer
    // Two opposite corners are enough to pin down the box's position and size.
    EXPECT_EQ(r.m.screen.at(c.top, c.left).ch, 0xD5);
    EXPECT_EQ(r.m.screen.at(c.bottom, c.right).ch, 0xBE);
    EXPECT_TRUE(r.showsCentred(5, c.line1));
    EXPECT_TRUE(r.showsCentred(6, c.line2));
    EXPECT_EQ(r.m.console.row(), c.inputRow);
    EXPECT_EQ(r.m.console.col(), c.inputCol);
    EXPECT_FALSE(r.m.mouse.visible());
  }
}

// Each drive keeps a current directory of its own: with D: in \X and C: in \WORK, the answer "D:"
// gives D:\X while "D:\" gives the root. A relative answer is completed from the current
// directory, and the letter case of the answer is kept.
TEST(FileSelector, PatternOfAnAnswer) {
  Rig r;
  r.drives.put('C', "TEMP/A.TXT");
  r.drives.put('C', "WORK/SUB/B.TXT");
  r.drives.put('D', "X/C.TXT");
  changeDir("D:\\X");
  changeDir("C:\\WORK");
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\TEMP", "C:\\TEMP\\*.*"},
      {"C:\\TEMP\\", "C:\\TEMP\\*.*"},
      {"", "C:\\WORK\\*.*"},
      {"SUB", "C:\\WORK\\SUB\\*.*"},
      {"\\TEMP", "C:\\TEMP\\*.*"},
      {"C:", "C:\\WORK\\*.*"},
      {"C:SUB", "C:\\WORK\\SUB\\*.*"},
      {"D:", "D:\\X\\*.*"},
      {"D:\\", "D:\\*.*"},
      {"d:\\x", "d:\\x\\*.*"},
  };
  for (const auto& [answer, pattern] : cases) EXPECT_EQ(listPattern(answer), pattern) << answer;
}

TEST(FileSelector, ListsTheAnsweredDirectory) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\TEMP", "C:\\TEMP\\*.*"},
      {"C:\\TEMP\\", "C:\\TEMP\\*.*"},
      {"", "C:\\*.*"},
  };
  for (const auto& [answer, pattern] : cases) {
    SCOPED_TRACE(answer);
    Rig r;
    r.drives.put('C', "TEMP/INTEMP.TXT");
    r.drives.put('C', "ATROOT.TXT");
    // The first Enter belongs to the answer; the one queued here leaves the list without tagging
    // anything.
    r.answer(answer).backend.key("\r");
    DIRSCAN1();
    EXPECT_EQ(FILESPEC, pattern);
    // The two files sit in different directories, so the name in the first list row proves which
    // one was really read, not just which pattern was stored.
    std::string shown = pattern == "C:\\*.*" ? "ATROOT.TXT" : "INTEMP.TXT";
    EXPECT_EQ(r.seen(3, 12, 10), shown) << r.seenDump();
    EXPECT_EQ(r.text(3), std::string(80, ' ')) << "the work area is cleared";
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

// Tags are reported in list order, not in the order they were made. In the first case the blanks
// tag 1, 2 and 3, then Up returns to 2 and the last blank untags it, leaving 1 and 3.
TEST(FileSelector, TaggedNamesInListOrder) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<int> tagged;  // positions in the list
  };
  const Case cases[] = {
      {"tag three, untag the second", " D D U ", {1, 3}},
      {"tag the last first, then the first", "E H \r", {1, 5}},
      {"no tag", "DD", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    files(r, 'C', "TEMP", 5);
    // PICKNAMES outlives a call, so it is filled with old text to show that the command empties
    // the slots it does not use.
    PICKNAMES.fill("LEFT OVER");
    r.answer("C:\\TEMP");
    // D, U, E and H stand for Down, Up, End and Home. A carriage return in the case's keys is
    // skipped, since the Enter that ends the list is queued once after the loop.
    for (char k : c.keys) {
      if (k == 'D')
        r.backend.ext(keys::kDown);
      else if (k == 'U')
        r.backend.ext(keys::kUp);
      else if (k == 'E')
        r.backend.ext(keys::kEnd);
      else if (k == 'H')
        r.backend.ext(keys::kHome);
      else if (k != '\r')
        r.backend.key(std::string(1, k));
    }
    r.backend.key("\r");
    DIRSCAN1();
    // Without D in the attributes the read leaves directories out, as the selector's list does.
    std::vector<std::string> order = listed(FILESPEC, "RHSAN");
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(PICKNAMES[0], "");
    for (size_t i = 0; i < c.tagged.size(); ++i) {
      // Tag positions and PICKNAMES count from 1, the vector from 0. Position 3 is therefore
      // order[2]. Names are stored blank-padded to 12 characters, the width of an 8.3 name with
      // its dot.
      EXPECT_EQ(PICKNAMES[i + 1], order[static_cast<size_t>(c.tagged[i] - 1)]);
      EXPECT_EQ(PICKNAMES[i + 1].size(), 12u);
    }
    for (size_t i = c.tagged.size() + 1; i < PICKNAMES.size(); ++i)
      ASSERT_EQ(PICKNAMES[i], "") << i;
  }
}

// The count line moves down with the list, at row entries + 5, until it reaches row 22: 3 entries
// give row 8, 17 give row 22, and 30 or 255 stay there. 255 is also the largest list accepted.
TEST(FileSelector, CountAndFreeSpaceLines) {
  struct Case {
    int entries;
    int row, col;
    std::string words;
  };
  const Case cases[] = {
      {1, 6, 36, " 1 entry"},      {3, 8, 35, " 3 entries"},      {17, 22, 35, " 17 entries"},
      {30, 22, 35, " 30 entries"}, {255, 22, 35, " 255 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    Rig r;
    files(r, 'C', "LOTS", c.entries);
    r.answer("C:\\LOTS").backend.key("\r");
    DIRSCAN1();
    EXPECT_EQ(r.seen(c.row, c.col, static_cast<int>(c.words.size()) + 1), c.words + " ")
        << r.seenDump();
    std::string freeLine = trimRight(r.seen(c.row + 1));
    size_t start = freeLine.find_first_not_of(' ');
    // A start of 0 would make start - 1 wrap round, so a leading blank is required before the
    // substr.
    ASSERT_TRUE(start != std::string::npos && start > 0) << r.seenDump();
    std::string shown = freeLine.substr(start - 1);  // with its leading blank
    EXPECT_TRUE(r.sawCentred(c.row + 1, shown));
    // " bytes free" is 11 characters long; a longer line is needed for a figure to stand before it
    // and for the subtraction below to hold.
    ASSERT_GT(shown.size(), 11u);
    EXPECT_EQ(shown.substr(shown.size() - 11), " bytes free");
  }
}

// A refusal shows its message, lets two seconds pass on the rig's clock and throws Restart. A
// missing directory is not told apart from an empty one.
TEST(FileSelector, RefusalsRestartTheShell) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> setup;
    std::string answer;
    std::vector<std::pair<int, std::string>> lines;
  };
  const Case cases[] = {
      {"empty directory",
       [](Rig&) {
         int ok = 0;
         DIRMAKE("C:\\EMPTY", ok);
       },
       "C:\\EMPTY",
       {{5, "This directory has no entries in it."}}},
      {"missing directory", [](Rig&) {}, "C:\\NOPE", {{5, "This directory has no entries in it."}}},
      {"256 entries",
       [](Rig& r) { files(r, 'C', "BIG", 256); },
       "C:\\BIG",
       {{5, "This directory has over 255 entries"}, {6, "and cannot be shown."}}},
      {"floppy not ready",
       [](Rig& r) { r.drives.eject('A'); },
       "a:",
       {{4, "A: drive isn't ready. Please check it."}}},
      {"floppy B not ready",
       [](Rig& r) { r.drives.eject('B'); },
       "b:\\x",
       {{4, "B: drive isn't ready. Please check it."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r("ABCD");
    c.setup(r);
    r.answer(c.answer);
    int64_t start = r.clock.monoMs();
    EXPECT_THROW(DIRSCAN1(), Restart);
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    // The message has been cleared by now, so it is looked for among the screens shown during the
    // call.
    for (const auto& [row, text] : c.lines) EXPECT_TRUE(r.sawCentred(row, text)) << r.seenDump();
    EXPECT_EQ(r.text(4), std::string(80, ' ')) << "the work area is cleared";
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(FileSelector, ReadyFloppyIsListed) {
  Rig r;
  r.drives.put('A', "DISK.TXT");
  r.answer("a:\\").backend.key("\r");
  DIRSCAN1();
  EXPECT_EQ(FILESPEC, "a:\\*.*");
  EXPECT_EQ(r.seen(3, 12, 8), "DISK.TXT");
}

// Unlike the file selector, this list includes directories, so "." and ".." count as entries of a
// subdirectory.
TEST(DirectoryList, ListsFilesAndSubdirectoriesFromColumn30) {
  Rig r;
  r.drives.put('C', "WORK/NOTES.TXT", std::string(512, 'n'));
  r.drives.put('C', "WORK/SUB/X");
  r.drives.put('C', "WORK/AAA/Y");
  std::string spec = "C:\\WORK\\*.*";
  std::vector<std::string> order = listed(spec, "DRHSAN");
  ASSERT_EQ(order.size(), 5u) << "., .., SUB, AAA and NOTES.TXT";
  r.answer("C:\\WORK").backend.key("\r");
  DIRSCAN2();
  EXPECT_EQ(FILESPEC, spec);
  EXPECT_EQ(r.seen(3, 30, 3), "\xD5\xCD\xCD");
  EXPECT_EQ(r.seen(3, 33, 42), "[FileName  -   Size   -   Date   -   Time]");
  EXPECT_EQ(r.backend.seen.at(3, 80).ch, 0xB8) << "right border on column 80";
  // A second, independent read supplies the expected dates and times, which the test could not
  // write down itself.
  DirTable t = makeDirTable(255);
  int count = 0;
  READDIR(spec, t, "DRHSAN", count);
  for (int i = 1; i <= 5; ++i) {
    // Entry 1 is on screen row 4, just under the border. Both size forms are seven characters
    // wide, which keeps the date column aligned.
    const auto& row = t[static_cast<size_t>(i)];
    std::string size = row[kDirAttr].find('D') != std::string::npos ? "  <DIR>" : "    512";
    EXPECT_EQ(r.seen(3 + i, 32, 45),
              row[kDirName] + "  " + size + "  " + row[kDirDate] + "  " + row[kDirTime]);
  }
  EXPECT_EQ(r.seen(11, 50, 10), " 5 entries") << "count line two rows under the box";
  EXPECT_EQ(r.seen(12, 45, 1), " ");
  EXPECT_EQ(trimRight(r.seen(12)).substr(trimRight(r.seen(12)).size() - 10), "bytes free");
  EXPECT_TRUE(r.m.mouse.visible());
}

// The count row is entries + 6, one lower than in the file selector, and again stops at 22. Files
// are placed in the root, which has no "." and "..", so one file is one entry. An empty firstName
// or a countRow of 0 leaves that check out.
TEST(DirectoryList, AnswersAndCounts) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> setup;
    std::string answer, pattern, firstName;
    int countRow;
    std::string countLine;
  };
  const Case cases[] = {
      {"a diskette lists its root",
       [](Rig& r) {
         r.drives.put('A', "ROOT.TXT");
         r.drives.put('A', "DOCS/INNER.TXT");
       },
       "A:\\DOCS", "A:\\*.*", "", 0, ""},
      {"one entry still says entries", [](Rig& r) { r.drives.put('C', "ONE.TXT"); }, "C:\\",
       "C:\\*.*", "ONE.TXT", 7, " 1 entries "},
      {"many entries: row 22", [](Rig& r) { files(r, 'C', "", 40); }, "C:", "C:\\*.*", "", 22,
       " 40 entries "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    c.setup(r);
    r.answer(c.answer).backend.key("\r");
    DIRSCAN2();
    EXPECT_EQ(FILESPEC, c.pattern);
    std::vector<std::string> order = listed(FILESPEC, "DRHSAN");
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(r.seen(4, 32, 12), order[0]);
    if (!c.firstName.empty()) {
      EXPECT_EQ(unpadded(order[0]), c.firstName);
    }
    if (c.countRow) {
      EXPECT_EQ(r.seen(c.countRow, 50, static_cast<int>(c.countLine.size())), c.countLine);
    }
  }
}

// The 256-entry case creates only 254 files: "." and ".." make up the rest. It is the one refusal
// that returns normally, but it keeps the same two-second pause and clears the message as the
// others do.
TEST(DirectoryList, Refusals) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> setup;
    std::string answer;
    bool restarts;
    std::vector<std::pair<int, std::string>> lines;
  };
  const Case cases[] = {
      {"not ready",
       [](Rig& r) { r.drives.eject('A'); },
       "a:\\docs",
       true,
       {{4, "A: drive isn't ready. Please check it."}}},
      {"no entries", [](Rig&) {}, "C:\\NOPE", true, {{5, "This directory has no entries in it."}}},
      {"256 entries: back to the menu without a restart",
       [](Rig& r) { files(r, 'C', "BIG", 254); },
       "C:\\BIG",
       false,
       {{5, "The directory has over 255 entries"}, {6, "and cannot be shown."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    c.setup(r);
    r.answer(c.answer);
    int64_t start = r.clock.monoMs();
    if (c.restarts) {
      EXPECT_THROW(DIRSCAN2(), Restart);
    } else {
      EXPECT_NO_THROW(DIRSCAN2());
    }
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    for (const auto& [row, text] : c.lines) EXPECT_TRUE(r.sawCentred(row, text)) << r.seenDump();
    EXPECT_EQ(r.text(5), std::string(80, ' '));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

}  // namespace
}  // namespace crv
