/*
 * Runs MERGE against a FileRig, which supplies in-memory-style drives, queued answers, a clock and
 * a screen to inspect. Each test puts files on the drives and queues three answers (first file,
 * second file, destination) before the call, since MERGE takes them in that order. Afterwards it
 * checks the screen text and file contents, and in some tests the clock and mouse.
 */
#include <gtest/gtest.h>

#include "fileops/filecmds.h"
#include "shell/restart.h"
#include "tests/fileops/rig.h"

namespace crv {
namespace {

using test::FileRig;

TEST(MergeFiles, JoinsTheTwoFilesIntoTheThird) {
  FileRig r;
  r.drives.put('C', "ONE.TXT", "first\r\n");
  r.drives.put('C', "TWO.TXT", "second\r\n");
  r.answer("one.txt").answer("c:\\two.txt").answer("d:\\both.txt");
  int64_t start = r.clock.monoMs();
  MERGE();
  EXPECT_EQ(r.clock.monoMs() - start, 2000);
  // The first 15 characters are the two inputs, 7 + 8 with their line ends; anything after them is
  // left unchecked.
  EXPECT_EQ(r.drives.get('D', "BOTH.TXT").substr(0, 15), "first\r\nsecond\r\n");
  EXPECT_TRUE(r.showedCentred(5, "What is the first file you want to merge?"));
  EXPECT_TRUE(r.showedCentred(7, "What is the second file you want to merge?"));
  EXPECT_TRUE(r.showedCentred(9, "What is the name of the destination file?"));
  EXPECT_TRUE(r.showed(6, 20, "one.txt"));
  EXPECT_TRUE(r.showed(10, 20, "d:\\both.txt"));
  EXPECT_TRUE(r.showedCentred(4, "The files have been merged into D:\\BOTH.TXT."));
  // Row 4 is blank by now although the message was seen there, so showedCentred covers earlier
  // output while text reads the current screen.
  EXPECT_EQ(r.text(4), std::string(80, ' '));
  EXPECT_TRUE(r.m.mouse.visible());
}

TEST(MergeFiles, AMissingFileStillShowsTheMergedMessage) {
  FileRig r;
  r.drives.put('C', "ONE.TXT", "first\r\n");
  r.answer("one.txt").answer("none.txt").answer("out.txt");
  MERGE();
  EXPECT_TRUE(r.showedCentred(4, "The files have been merged into OUT.TXT."));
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
    // Three of the refused answers name this file, so its unchanged content shows that no
    // redirection, join or pipe reached it.
    r.drives.put('C', "KEEP.TXT", "keep");
    r.answer(c[0]).answer(c[1]).answer(c[2]);
    int64_t start = r.clock.monoMs();
    EXPECT_THROW(MERGE(), Restart);
    // Read after the throw, so the two seconds pass before Restart leaves MERGE.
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
    // Compares only as many characters as expected: 15 for one.txt, 7 for two.txt.
    EXPECT_EQ(r.drives.get('C', "ONE.TXT").substr(0, one.size()), one);
    EXPECT_EQ(r.drives.get('C', "TWO.TXT"), "second\r\n");
  }
}

}  // namespace
}  // namespace crv
