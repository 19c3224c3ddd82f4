/*
 * Runs COMPARE with typed file names and checks the list of differences it writes, the messages it
 * shows and what is left on the drives. The three names are asked for in order: first file, second
 * file, output. A successful run ends with a wait for a key, while a refusal shows its message for
 * two seconds and returns by itself, so only the successful scripts queue a key after the names.
 * The output is compared byte for byte, header included.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "commands/fileops/filecmds.h"
#include "tests/commands/fileops/rig.h"

namespace crv {
namespace {

using test::FileRig;

const std::string kHeader = "Comparing ONE.BIN to C:\\TWO.BIN:\r\n" + std::string(40, '\xC4') +
                            "\r\n" + std::string(40, ' ') + "\r\n";

TEST(CompareFiles, DifferencesOfEachPosition) {
  struct Case {
    const char* what;
    std::string one, two, lines;
  };
  // A line holds the offset, counted from 0, and the two bytes, all in hexadecimal without leading
  // zeros. In the third byte of "AB\0C" the file really has a 0, which equals the 0 assumed for
  // the missing byte, so offset 2 gets no line. In the last case the strings are 26 + 1 + 4972 + 1
  // = 5000 bytes long, so the differences fall at 26, which is 1A, and at 4999, which is 1387.
  const Case cases[] = {
      {"equal files", "same text", "same text", ""},
      {"empty first file", "", "anything", ""},
      {"one byte differs", "ABC", "ABD", "2  43  44\r\n"},
      {"second shorter: its missing bytes are 0", std::string("AB\0C", 4), "A",
       "1  42  0\r\n3  43  0\r\n"},
      {"second longer: its extra bytes are not looked at", "AB", "ABCDEF", ""},
      {"offsets and bytes in upper-case hexadecimal",
       std::string(26, 'x') + "\n" + std::string(5000 - 28, 'y') + "\xFF",
       std::string(26, 'x') + "\x0B" + std::string(5000 - 28, 'y') + "\x01",
       "1A  A  B\r\n1387  FF  1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileRig r;
    r.drives.put('C', "ONE.BIN", c.one);
    r.drives.put('C', "TWO.BIN", c.two);
    r.answer("one.bin").answer("C:\\TWO.BIN").answer("d:\\diff.txt");
    r.backend.key("q");
    COMPARE();
    EXPECT_EQ(r.drives.get('D', "DIFF.TXT"), kHeader + c.lines);
    EXPECT_TRUE(r.showed(1, 1, "Enter File Name #1:     one.bin"));
    EXPECT_TRUE(r.showed(2, 1, "Enter File Name #2:     C:\\TWO.BIN"));
    EXPECT_TRUE(r.showed(3, 1, "Enter Output File Name: d:\\diff.txt"));
    EXPECT_TRUE(r.showedCentred(6, "File differences were written to D:\\DIFF.TXT"));
    EXPECT_TRUE(r.showedCentred(25, "Press any key to continue."));
    EXPECT_EQ(r.m.inkey(), "q") << "the key that ended the wait stays queued";
    EXPECT_EQ(r.text(6), std::string(80, ' '));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

// Files of several read blocks, with differences on both sides of a block's
// edge, runs of them, and a second file that ends inside a block: the lines
// are those of a byte-by-byte walk.
TEST(CompareFiles, DifferencesAcrossBlocksAsAByteWalkFindsThem) {
  const size_t kSize = 700000;
  std::string one(kSize, '\0'), two;
  for (size_t i = 0; i < kSize; ++i) one[i] = static_cast<char>((i * 7) % 251);
  two = one.substr(0, 600001);
  // The positions are the first byte and the pairs around 262144 and twice that. Inverting a byte
  // makes sure that it differs.
  for (size_t at : {size_t{0}, size_t{262143}, size_t{262144}, size_t{524287}, size_t{524288}})
    two[at] = static_cast<char>(~two[at]);
  for (size_t at = 300000; at < 300300; ++at) two[at] = 'z';  // a run, some of it the same
  // The pattern's values end at 250, so adding one cannot wrap round to an equal byte.
  for (size_t at = 400000; at < 400100; at += 3) two[at] = static_cast<char>(two[at] + 1);
  std::string lines;
  char line[64];
  for (size_t i = 0; i < kSize; ++i) {
    unsigned char a = static_cast<unsigned char>(one[i]);
    // Past offset 600000 the second file counts as zeros, so the places where the pattern itself
    // is 0 must give no line.
    unsigned char b = i < two.size() ? static_cast<unsigned char>(two[i]) : 0;
    if (a == b) continue;
    std::snprintf(line, sizeof line, "%zX  %X  %X\r\n", i, a, b);
    lines += line;
  }
  FileRig r;
  r.drives.put('C', "ONE.BIN", one);
  r.drives.put('C', "TWO.BIN", two);
  r.answer("one.bin").answer("C:\\TWO.BIN").answer("d:\\diff.txt");
  r.backend.key("q");
  COMPARE();
  EXPECT_EQ(r.drives.get('D', "DIFF.TXT"), kHeader + lines);
}

TEST(CompareFiles, RefusedNamesReturnWithAMessage) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    std::string message;
    bool promptsKept;  // the message stands below the prompts
  };
  // The number of answers shows when each check is made. A missing file is refused right after its
  // own name, so no further answers are queued. A pattern or a directory passes that point and
  // fails only when it is opened, after all three names. The last case names the second file again
  // with a drive and in other letters, and must still be recognised as the same file.
  const Case cases[] = {
      {"empty first name", {""}, "A file name must be entered.", false},
      {"empty second name", {"one.bin", ""}, "A file name must be entered.", false},
      {"empty output name", {"one.bin", "one.bin", ""}, "A file name must be entered.", false},
      {"first file missing", {"none.bin"}, "The file cannot be found", true},
      {"second file missing", {"one.bin", "none.bin"}, "The file cannot be found", true},
      {"a pattern is no file to read",
       {"*.bin", "one.bin", "d:\\diff.txt"},
       "The file cannot be opened",
       true},
      {"a directory is no file to read",
       {"one.bin", "sub", "d:\\diff.txt"},
       "The file cannot be opened",
       true},
      {"the output cannot be made",
       {"one.bin", "one.bin", "d:\\nodir\\diff.txt"},
       "The output file cannot be written",
       true},
      {"the output would overwrite an input",
       {"one.bin", "two.bin", "c:\\TWO.bin"},
       "The output file cannot be written",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileRig r;
    r.drives.put('C', "ONE.BIN", "one");
    r.drives.put('C', "TWO.BIN", "two");
    r.drives.put('C', "SUB/X.BIN");
    for (const std::string& a : c.answers) r.answer(a);
    int64_t start = r.clock.monoMs();
    COMPARE();
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    // The message is read from the last recorded frame, because the screen has been cleared by the
    // time COMPARE returns.
    const Screen& shown = r.backend.frames.back();
    EXPECT_EQ(
        test::screenText(shown, 6, test::centreCol(c.message), static_cast<int>(c.message.size())),
        c.message)
        << r.frameDump();
    EXPECT_EQ(test::screenText(shown, 1, 1, 13) == "Enter File Na", c.promptsKept);
    EXPECT_EQ(r.drives.get('C', "TWO.BIN"), "two");
    EXPECT_FALSE(r.drives.exists('D', "DIFF.TXT"));
    EXPECT_EQ(r.text(1), std::string(80, ' '));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

// A list of differences that does not fit leaves the old output file as it
// was, and no partial one.
TEST(CompareFiles, AnOutputThatCannotBeWrittenKeepsTheOldOne) {
  FileRig r;
  // The small file system has to be mounted before the old DIFF.TXT is put on D:, or the mount
  // would hide that file.
  test::TempMount mnt(r.drives.root('D'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  // All 40000 bytes differ and the shortest line, "0  61  62" with its line end, takes 11 bytes,
  // so the list needs over 440000 bytes where 64 KB exist.
  r.drives.put('C', "ONE.BIN", std::string(40000, 'a'));
  r.drives.put('C', "TWO.BIN", std::string(40000, 'b'));
  r.drives.put('D', "DIFF.TXT", "old");
  r.answer("one.bin").answer("two.bin").answer("d:\\diff.txt");
  COMPARE();
  EXPECT_TRUE(r.showedCentred(6, "The output file cannot be written")) << r.frameDump();
  EXPECT_EQ(r.drives.get('D', "DIFF.TXT"), "old");
  // One entry in the root means that only the old file is there and no temporary file was left
  // beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(r.drives.root('D')), {}), 1);
}

}  // namespace
}  // namespace crv
