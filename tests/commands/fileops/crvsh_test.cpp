/*
 * Drives the file search from its two typed prompts to the screen it leaves, comparing listed
 * positions, layout, scrolling and refusals. The command ends in a Restart even after a successful
 * search and clears its work area, so the results are read from the screen captured while it
 * waited for a key. Expected positions count bytes from 1.
 */
#include "commands/fileops/crvsh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "platform/pc/errors.h"
#include "tests/commands/browse/rig.h"

namespace crv {
namespace {

using test::Rig;

const std::string kFound = "Pattern found at byte number:  ";

// Run the search with the two typed lines and a key for "Press any key".
void search(Rig& r, const std::string& file, const std::string& pattern) {
  r.answer(file).answer(pattern).backend.key("x");
  EXPECT_THROW(CRVSH(), Restart);
}

// The positions on the result rows of the screen that waited for the key.
std::vector<long long> positionsOn(const Screen& s) {
  std::vector<long long> found;
  for (int row = 1; row <= 23; ++row) {
    std::string line;
    for (int c = 1; c <= Screen::kCols; ++c) line.push_back(static_cast<char>(s.at(row, c).ch));
    // stoll skips the blank before the number and stops at the one after it.
    if (line.starts_with(kFound)) found.push_back(std::stoll(line.substr(kFound.size())));
  }
  return found;
}

std::string filler(size_t n) {
  return std::string(n, '.');
}

// Overwrites and doesn't insert, so the length stays the same as long as part fits:
// with(filler(10), 3, "XYZ") gives "..XYZ.....".
std::string with(std::string text, size_t at1, const std::string& part) {
  return text.replace(at1 - 1, part.size(), part);
}

TEST(FileSearch, ListsEveryStartOnce) {
  struct Case {
    const char* what;
    std::string content, pattern;
    std::vector<long long> positions;
  };
  // The long cases sit around a chunk end at byte 10000. "XYZ" at 9998 covers 9998 to 10000 and
  // just fits; at 9999 it covers 9999 to 10001 and is split. "aaa" gives 1 and 2, so the search
  // must go on one byte after a match, not after its end.
  const Case cases[] = {
      {"at the first byte", "abcdef", "abc", {1}},
      {"overlapping itself", "aaa", "aa", {1, 2}},
      {"the whole file", "abc", "abc", {1}},
      {"exact case only", "ABC abc", "abc", {5}},
      {"blanks and commas are part of it", "x a,b y", " a,b ", {2}},
      {"across the first chunk's end", with(filler(20000), 9999, "XYZ"), "XYZ", {9999}},
      {"ending the first chunk", with(filler(20000), 9998, "XYZ"), "XYZ", {9998}},
      {"in the last window of 10001 bytes", with(filler(10001), 9999, "XYZ"), "XYZ", {9999}},
      {"in three chunks",
       with(with(with(filler(30000), 5, "XYZ"), 19997, "XYZ"), 29998, "XYZ"),
       "XYZ",
       {5, 19997, 29998}},
      {"one byte at both ends of a chunk",
       with(with(filler(10001), 10000, "#"), 10001, "#"),
       "#",
       {10000, 10001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.drives.put('C', "DATA/F.BIN", c.content);
    search(r, "c:\\data\\f.bin", c.pattern);
    EXPECT_EQ(positionsOn(r.backend.seen), c.positions) << r.seenDump();
    EXPECT_TRUE(r.sawCentred(24, "Press any key to continue.")) << r.seenDump();
  }
}

TEST(FileSearch, DialogueLayout) {
  Rig r;
  r.drives.put('C', "F.TXT", "xxabxxab");
  search(r, "C:\\F.TXT", "ab");
  EXPECT_EQ(test::trimRight(r.seen(1)), "File to search: C:\\F.TXT");
  EXPECT_EQ(test::trimRight(r.seen(2)), "Pattern to search for: ab");
  EXPECT_EQ(test::trimRight(r.seen(3)), "");
  // The whole row is compared: 31 characters of text, the number between two blanks, then blanks
  // up to column 80.
  EXPECT_EQ(r.seen(4), kFound + " 3 " + std::string(80 - kFound.size() - 3, ' '));
  EXPECT_EQ(test::trimRight(r.seen(5)), kFound + " 7");
  EXPECT_EQ(r.backend.seen.at(4, 1).attr, 0x1E) << "yellow on blue";
  EXPECT_TRUE(r.m.keyboard.empty()) << "the key is taken";
  EXPECT_EQ(r.text(4), std::string(80, ' ')) << "the work area is cleared";
  EXPECT_TRUE(r.m.mouse.visible());
  // The file is closed: nothing holds it against an exclusive open.
  int h = 0;
  ASSERT_EQ(r.drives.dos->open("C:\\F.TXT", openmode::kRead | openmode::kDenyAll, h), doserr::kOk);
  r.drives.dos->close(h);
}

TEST(FileSearch, NothingFound) {
  const std::pair<std::string, std::string> cases[] = {
      {"ab", "abc"},  // shorter than the pattern
      {"hello", "world"},
      {"", "a"},
  };
  for (const auto& [content, pattern] : cases) {
    SCOPED_TRACE(pattern);
    Rig r;
    r.drives.put('C', "F.TXT", content);
    search(r, "C:\\F.TXT", pattern);
    // After the key, the note follows the request on row 24.
    EXPECT_EQ(r.seen(24, 28, 44), "Press any key to continue.Pattern not found.") << r.seenDump();
    EXPECT_TRUE(positionsOn(r.backend.seen).empty());
  }
}

TEST(FileSearch, ResultsScrollUp) {
  Rig r;
  r.drives.put('C', "A.TXT", std::string(30, 'a'));
  search(r, "C:\\A.TXT", "a");
  // Thirty lines from row 4 on: the last one went up to row 24, under the
  // key request, and the first rows of the screen hold lines 7 to 29.
  EXPECT_EQ(test::trimRight(r.seen(1)), kFound + " 7") << r.seenDump();
  EXPECT_EQ(test::trimRight(r.seen(23)), kFound + " 29");
}

TEST(FileSearch, Refusals) {
  struct Case {
    const char* what;
    std::string file, pattern, message;
  };
  // With both answers empty the message about the file wins. The wildcard would match the existing
  // F.TXT and is refused all the same.
  const Case cases[] = {
      {"empty name", "", "abc", "The file doesn't exist."},
      {"missing file", "C:\\NONE.TXT", "abc", "The file doesn't exist."},
      {"empty pattern", "C:\\DIR\\F.TXT", "", "Input must be entered."},
      {"empty name and pattern", "", "", "The file doesn't exist."},
      {"a directory", "C:\\DIR", "abc", "The file can't be opened."},
      {"a wildcard pattern", "C:\\DIR\\*.TXT", "abc", "The file can't be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.drives.put('C', "DIR/F.TXT", "abc");
    r.answer(c.file).answer(c.pattern);
    EXPECT_THROW(CRVSH(), Restart);
    EXPECT_TRUE(r.sawCentred(4, c.message)) << r.seenDump();
    // The two corners of the frame, on the rows just above and below the message.
    EXPECT_EQ(r.backend.seen.at(3, 27).ch, 0xD5);
    EXPECT_EQ(r.backend.seen.at(5, 54).ch, 0xBE);
    EXPECT_EQ(r.seen(1), std::string(80, ' ')) << "the prompts are cleared";
    EXPECT_EQ(r.text(4), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace crv
