/*
 * Checks the splitting of a file specification into drive, path and name, and the two string
 * helpers beside it. PARSEFSP fills blank-padded buffers of 1, 64 and 12 characters and reports
 * lengths separately.
 */
#include "util/parsefsp.h"

#include <gtest/gtest.h>

namespace crv {
namespace {

TEST(ParseFsp, SplitsIntoFixedWidthBuffers) {
  // 70 characters, six more than the path buffer holds: the text is cut to 64, but pathLen still
  // says 70. The 13-letter name shows the same with 12.
  const std::string path70 = "\\" + std::string(69, 'P');
  struct Case {
    std::string spec;
    int hasDrive;
    std::string drive, path;
    int pathLen;
    std::string name;
    int nameLen;
  } cases[] = {
      {"C:\\DOS\\FORMAT.COM", 1, "C", "\\DOS", 4, "FORMAT.COM", 10},
      {"C:\\", 1, "C", "\\", 1, "", 0},
      {"A:FILE.TXT", 1, "A", "", 0, "FILE.TXT", 8},
      {"TEMP\\", 0, "", "TEMP", 4, "", 0},
      {"C:", 1, "C", "", 0, "", 0},
      {"\\", 0, "", "\\", 1, "", 0},
      {"", 0, "", "", 0, "", 0},
      {"\\README", 0, "", "\\", 1, "README", 6},
      {"c:\\a\\b\\c.txt", 1, "c", "\\a\\b", 4, "c.txt", 5},
      {"C:" + path70 + "\\F.TXT", 1, "C", path70.substr(0, 64), 70, "F.TXT", 5},
      {"ABCDEFGHIJKLM", 0, "", "", 0, "ABCDEFGHIJKL", 13},
  };
  // The backslash before the name is dropped from the path ("TEMP\" gives "TEMP") unless it is the
  // root, where it is the whole path.
  for (auto& c : cases) {
    std::string drive, path, name;
    int hasDrive = -1, pathLen = -1, nameLen = -1;
    PARSEFSP(c.spec, drive, hasDrive, path, pathLen, name, nameLen);
    EXPECT_EQ(drive.size(), 1u);
    EXPECT_EQ(path.size(), 64u);
    EXPECT_EQ(name.size(), 12u);
    EXPECT_EQ(hasDrive, c.hasDrive) << c.spec;
    EXPECT_EQ(drive.substr(0, hasDrive), c.drive) << c.spec;
    EXPECT_EQ(pathLen, c.pathLen) << c.spec;
    // A reported length can exceed the buffer, so it is capped before it is used as an index.
    EXPECT_EQ(path.substr(0, std::min(pathLen, 64)), c.path) << c.spec;
    EXPECT_EQ(nameLen, c.nameLen) << c.spec;
    EXPECT_EQ(name.substr(0, std::min(nameLen, 12)), c.name) << c.spec;
    // What the caller does not keep stays blank.
    EXPECT_EQ(path.find_first_not_of(' ', std::min(pathLen, 64)), std::string::npos) << c.spec;
    EXPECT_EQ(name.find_first_not_of(' ', std::min(nameLen, 12)), std::string::npos) << c.spec;
  }
}

// Positions count from 1, and 0 means not found. Matches may overlap: the last "aa" in "aaa"
// starts at 2.
TEST(ParseFsp, ReverseSearch) {
  struct Case {
    const char* text;
    const char* pattern;
    int position;
  } cases[] = {
      {"C:\\DIR\\FILE", "\\", 7}, {"abcabc", "bc", 5}, {"abc", "x", 0},
      {"aaa", "aa", 2},           {"", "\\", 0},       {"\\", "\\", 1},
  };
  for (auto& c : cases) {
    int pos = -1;
    RINSTR(c.text, c.pattern, pos);
    EXPECT_EQ(pos, c.position) << c.text << " / " << c.pattern;
  }
  for (auto [in, out] : {std::pair{"abcd", "dcba"}, {"abc", "cba"}, {"", ""}, {"x", "x"}}) {
    std::string s = in;
    REVSTR(s);
    EXPECT_EQ(s, out);
  }
}

}  // namespace
}  // namespace crv
