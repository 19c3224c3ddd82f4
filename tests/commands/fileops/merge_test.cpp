/*
 * Runs MERGE from typed answers to finished files: a test queues three lines, calls the command,
 * then checks the drives, the messages and the time spent on the rig's clock. Messages are looked
 * up among the screens kept while the command waited, because it wipes them before it ends. The
 * cases settle which bytes are dropped where the files join, which answers are refused with a
 * Restart, and that a failed merge leaves the files as they were.
 */
#include <gtest/gtest.h>

#include "commands/fileops/filecmds.h"
#include "kit/dialog.h"
#include "kit/picked.h"
#include "kit/restart.h"
#include "tests/commands/fileops/rig.h"

namespace crv {
namespace {

using test::FileRig;

TEST(MergeFiles, JoinsTheTwoFilesIntoTheThird) {
  FileRig r;
  r.drives.put('C', "ONE.TXT", "first\r\n");
  r.drives.put('C', "TWO.TXT", "second\r\n");
  r.answer("one.txt").answer("c:\\two.txt").answer("d:\\both.txt");
  // The whole command must take exactly 2000 ms on the rig's clock, so prompts and typing may add
  // nothing to the wait.
  int64_t start = r.clock.monoMs();
  MERGE();
  EXPECT_EQ(r.clock.monoMs() - start, 2000);
  EXPECT_EQ(r.drives.get('D', "BOTH.TXT"), "first\r\nsecond\r\n") << "no end mark added";
  EXPECT_TRUE(r.showedCentred(5, "What is the first file you want to merge?"));
  EXPECT_TRUE(r.showedCentred(7, "What is the second file you want to merge?"));
  EXPECT_TRUE(r.showedCentred(9, "What is the name of the destination file?"));
  EXPECT_TRUE(r.showed(6, 20, "one.txt"));
  EXPECT_TRUE(r.showed(10, 20, "d:\\both.txt"));
  EXPECT_TRUE(r.showedCentred(4, "The files have been merged into D:\\BOTH.TXT."));
  // showed searches past screens, while text reads the present one: the message was there and is
  // now wiped.
  EXPECT_EQ(r.text(4), std::string(80, ' '));
  EXPECT_TRUE(r.m.mouse.visible());
}

// Byte for byte: only an end-of-file mark that ends the first file goes.
TEST(MergeFiles, JoinsBinaryFilesWhole) {
  // The length 5 is needed because the literal holds a zero byte, at which the string would
  // otherwise end. The 0x1A marks inside must survive; bin ends in "tail", so nothing is dropped
  // and the merged file has 2 * 3009 = 6018 bytes.
  const std::string bin = std::string("MZ\x1a\0\x01", 5) + std::string(3000, '\x1a') + "tail";
  struct Case {
    // One mark goes at most: "a" with two marks keeps the first. That expected text is written as
    // two literals because "\x1ab" would be read as a single hex escape.
    std::string one, two, merged;
  } cases[] = {
      {bin, bin, bin + bin},
      {"text\x1a", "more\x1a", "textmore\x1a"},
      {"a\x1a\x1a", "b",
       "a\x1a"
       "b"},
      {"", "b", "b"},
      {"a", "", "a"},
  };
  for (const auto& c : cases) {
    FileRig r;
    r.drives.put('C', "ONE.BIN", c.one);
    r.drives.put('C', "TWO.BIN", c.two);
    r.answer("one.bin").answer("two.bin").answer("both.bin");
    MERGE();
    EXPECT_EQ(r.drives.get('C', "BOTH.BIN"), c.merged) << c.one.size() << "+" << c.two.size();
    EXPECT_TRUE(r.showedCentred(4, "The files have been merged into BOTH.BIN."));
  }
}

// Every failure says so in light red, and the destination stays as it was.
TEST(MergeFiles, AFailureIsReportedAndLeavesTheDestination) {
  // A text attribute with background 1, blue, in the high four bits and the foreground in the low
  // ones.
  const int kFailure = 1 << 4 | kBadFg;
  struct Case {
    const char* first;
    const char* second;
    const char* dest;
  } cases[] = {
      {"none.txt", "two.txt", "out.txt"},
      {"one.txt", "none.txt", "out.txt"},
      {"one.txt", "two.txt", "two.txt"},  // the second would be lost
      {"one.txt", "two.txt", "nodir\\out.txt"},
      {"one.txt", "two.txt", "d:\\out.txt"},  // a full disk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest + std::string(" ") + c.first + "+" + c.second);
    FileRig r;
    // Mounted before the files are put on D:, since a mount hides what the directory held. Being
    // declared after r, it is also destroyed before r. Each input of 48 KB would fit in 64 KB
    // alone, but the two together need 96 KB.
    test::TempMount mnt(r.drives.root('D'), "tmpfs", "size=64k");
    if (!mnt.ok) GTEST_SKIP() << mnt.error;
    r.drives.put('C', "ONE.TXT", std::string(48 * 1024, 'x'));
    r.drives.put('C', "TWO.TXT", std::string(48 * 1024, 'y'));
    r.drives.put('C', "OUT.TXT", "old");
    r.drives.put('D', "OUT.TXT", "old");
    r.answer(c.first).answer(c.second).answer(c.dest);
    MERGE();
    std::string shown = "The files could not be merged into " + upperText(c.dest) + ".";
    EXPECT_TRUE(r.showed(4, test::centreCol(shown), shown, kFailure)) << r.frameDump();
    // OUT.TXT must keep its old content even when the disk fills part way, so the joined data may
    // not be written straight over it.
    EXPECT_EQ(r.drives.get('C', "OUT.TXT"), "old");
    EXPECT_EQ(r.drives.get('D', "OUT.TXT"), "old");
    EXPECT_EQ(r.drives.get('C', "TWO.TXT"), std::string(48 * 1024, 'y'));
    EXPECT_FALSE(r.drives.exists('D', "CRVCP000.$$$"));
    EXPECT_FALSE(r.drives.exists('C', "CRVCP000.$$$"));
  }
}

TEST(MergeFiles, AnswersThatAreNoPlainNameAreRefused) {
  const std::string cases[][3] = {
      {"", "two.txt", "out.txt"},
      {"one.txt", "", "out.txt"},
      {"one.txt", "two.txt", ""},
      // Each of these would make the copy line do more than join two files.
      {"one.txt > keep.txt", "two.txt", "out.txt"},
      {"one.txt", "two.txt", "out.txt < two.txt"},
      {"one.txt+keep.txt", "two.txt", "out.txt"},
      {"one.txt", "two.txt", "keep.txt|x"},
      {"one.txt", "two.txt", "out.txt /b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0] + " / " + c[1] + " / " + c[2]);
    FileRig r;
    r.drives.put('C', "ONE.TXT", "first\r\n");
    r.drives.put('C', "TWO.TXT", "second\r\n");
    r.drives.put('C', "KEEP.TXT", "keep");
    r.answer(c[0]).answer(c[1]).answer(c[2]);
    int64_t start = r.clock.monoMs();
    // A refusal leaves MERGE by an exception, yet the message must still have stood for its two
    // seconds and the mouse must be visible again.
    EXPECT_THROW(MERGE(), Restart);
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    EXPECT_TRUE(r.showedCentred(7, "File names must be entered."));
    EXPECT_FALSE(r.drives.exists('C', "OUT.TXT"));
    EXPECT_EQ(r.drives.get('C', "KEEP.TXT"), "keep");
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(MergeFiles, ADestinationNamedLikeAnInputLosesNoData) {
  const std::pair<std::string, std::string> cases[] = {
      {"one.txt", "first\r\nsecond\r\n"},  // the second is appended to the first
      {"two.txt", "first\r\n"},            // refused: the second would be lost
  };
  for (const auto& [dest, one] : cases) {
    SCOPED_TRACE(dest);
    FileRig r;
    r.drives.put('C', "ONE.TXT", "first\r\n");
    r.drives.put('C', "TWO.TXT", "second\r\n");
    r.answer("one.txt").answer("two.txt").answer(dest);
    MERGE();
    EXPECT_EQ(r.drives.get('C', "ONE.TXT").substr(0, one.size()), one);
    // TWO.TXT must be intact in both rows. Writing the first file over it would destroy the second
    // before it could be read.
    EXPECT_EQ(r.drives.get('C', "TWO.TXT"), "second\r\n");
  }
}

}  // namespace
}  // namespace crv
