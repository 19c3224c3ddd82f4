// File Find: DOS's wildcards on the 8.3 and the long names, the walk over
// drives and directories, the command line's errors, and the listing with
// its totals, pause and stop.
#include "companions/filefind/crvff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos/dosnames.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(FileFindMatch, DosWildcardsOnShortAndLongNames) {
  struct Case {
    const char* pattern;
    const char* alias;
    const char* host;
    bool match;
  };
  const Case cases[] = {
      {"*.TXT", "README.TXT", "README.TXT", true},
      {"*.TXT", "README.DOC", "readme.doc", false},
      {"REPORT?.DOC", "REPORT1.DOC", "report1.doc", true},
      {"REPORT?.DOC", "REPORT.DOC", "report.doc", true},  // "?" also matches the field's end
      {"REPORT?.DOC", "REPORT12.DOC", "report12.doc", false},
      {"REPORT?.DOC", "REPORT~1.DOC", "report10.doc", false},
      {"*.*", "MAKEFILE", "Makefile", true},
      {"*.", "MAKEFILE", "Makefile", true},
      {"*.TXT", "NOTE~TSR.TXT", "notes.final.txt", true},
      {"*FINAL*", "NOTE~TSR.TXT", "notes.final.txt", true},  // the long name's own match
      {"NOTE~TSR.*", "NOTE~TSR.TXT", "notes.final.txt", true},
      {"*.TX", "A.TXT", "a.txt", false},
      {"A*B.C", "AXXB.C", "axxb.c", true},
      {"A*B.C", "AXXC.C", "axxc.c", true},  // DOS: nothing after "*" counts in its field
      {"A*B.C", "AXXC.C", "axxc.c.d", true},
      {"*.C", "AXXC~1.D", "axxc.c.d", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nameMatches(c.pattern, c.alias, c.host), c.match)
        << c.pattern << " " << c.alias << " " << c.host;
}

// The 8.3 name the drive layer gives notes.final.txt.
const std::string kNotes = naturalAlias("notes.final.txt");

struct FindRig {
  test::TestMachine t;
  test::TestDrives drives{t, "ACD"};
  FindRig() {
    drives.put('C', "README.TXT", "12345");
    drives.put('C', "WORK/notes.final.txt", "x");
    drives.put('C', "WORK/DEEP/ER/LAST.TXT", "");
    drives.put('C', "WORK/OTHER.DOC", "");
    drives.put('D', "D.TXT", "");
    drives.put('A', "FLOPPY.TXT", "");  // A: is a floppy: not searched unless named
  }
  std::vector<std::string> find(const std::string& line) {
    FindRequest req;
    std::string error;
    EXPECT_TRUE(parseFindLine(line, req, error)) << error;
    std::vector<std::string> out;
    findFiles(
        req, [&](const Found& f) { out.push_back(f.dosPath); }, [] { return true; });
    return out;
  }
};

TEST(FileFindWalk, EveryFixedDriveOrThePlacesGiven) {
  FindRig rig;
  using V = std::vector<std::string>;
  EXPECT_EQ(rig.find("*.txt"), (V{"C:\\README.TXT", "C:\\WORK\\" + kNotes,
                                  "C:\\WORK\\DEEP\\ER\\LAST.TXT", "D:\\D.TXT"}));
  EXPECT_EQ(rig.find("*.TXT a: c:\\work\\deep"),
            (V{"A:\\FLOPPY.TXT", "C:\\WORK\\DEEP\\ER\\LAST.TXT"}));
  EXPECT_EQ(rig.find("*.TXT C:\\WORK /N"), (V{"C:\\WORK\\" + kNotes}));
  EXPECT_EQ(rig.find("C:\\WORK\\*.DOC"), (V{"C:\\WORK\\OTHER.DOC"}));
  EXPECT_EQ(rig.find("*.TXT/N"), (V{"C:\\README.TXT", "D:\\D.TXT"}));
  EXPECT_TRUE(rig.find("NOTHING.*").empty());
}

// A link back up the tree is searched once, not round and round; two
// links side by side to one directory are two places, each searched.
TEST(FileFindWalk, ALoopIsSearchedOnceLinksSideBySideEach) {
  FindRig rig;
  std::filesystem::create_directory_symlink("..", rig.drives.host('C', "WORK/UP"));
  std::filesystem::create_directory_symlink("DEEP", rig.drives.host('C', "WORK/TWIN"));
  for (const char* line : {"LAST.TXT", "LAST.TXT C:\\WORK"}) {
    std::vector<std::string> found = rig.find(line);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"C:\\WORK\\DEEP\\ER\\LAST.TXT",
                                               "C:\\WORK\\TWIN\\ER\\LAST.TXT"}))
        << line;
  }
}

TEST(FileFindWalk, CommandLinesItRefuses) {
  FindRig rig;
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"", "A filename must be entered."},
      {"   ", "A filename must be entered."},
      {"*.TXT /X", "Invalid switch - /X"},
      {"*.TXT Q:", "Invalid drive specification"},
      {"*.TXT C:\\NODIR", "Path not found - C:\\NODIR"},
      {"*.TXT C:\\README.TXT", "Path not found - C:\\README.TXT"},
      {"C:\\NODIR\\*.TXT", "Path not found - C:\\NODIR\\"},
  };
  for (const Case& c : cases) {
    FindRequest req;
    std::string error;
    EXPECT_FALSE(parseFindLine(c.line, req, error)) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
  }
}

bool screenHas(const test::TestMachine& t, const std::string& text) {
  return t.dump().find(text) != std::string::npos;
}

TEST(FileFindProgram, ListsEachMatchWithItsSizeAndTheTotals) {
  FindRig rig;
  CRVFF(" *.TXT C:");
  EXPECT_TRUE(screenHas(rig.t, "C:\\README.TXT                                  5"))
      << rig.t.dump();
  EXPECT_TRUE(screenHas(rig.t, "C:\\WORK\\" + kNotes)) << rig.t.dump();
  EXPECT_TRUE(screenHas(rig.t, "notes.final.txt")) << rig.t.dump();  // the long name beside it
  EXPECT_TRUE(screenHas(rig.t, " 3 file(s) found, 6 bytes")) << rig.t.dump();
  EXPECT_FALSE(screenHas(rig.t, "D.TXT"));
}

// A path longer than its column has its own row, and its size stays in
// the size column.
TEST(FileFindProgram, ALongPathKeepsTheSizeInItsColumn) {
  FindRig rig;
  rig.drives.put('C', "PROJECTS/ARCHIVE/REPORTS/QUARTER/FINAL.TXT", "123456");
  CRVFF(" FINAL.TXT C:");
  const std::string path = "C:\\PROJECTS\\ARCHIVE\\REPORTS\\QUARTER\\FINAL.TXT";
  ASSERT_TRUE(screenHas(rig.t, path)) << rig.t.dump();
  int row = 2;
  while (row < 24 && rig.t.text(row, 1, static_cast<int>(path.size())) != path) ++row;
  EXPECT_EQ(rig.t.text(row + 1, 36, 13), "            6") << rig.t.dump();
  EXPECT_EQ(rig.t.text(row + 1, 1, 35), std::string(35, ' ')) << rig.t.dump();
}

TEST(FileFindProgram, EscStopsAndAKeyPauses) {
  {
    // Typed while the search runs (already in the keyboard when it looks).
    FindRig rig;
    rig.t.m.keyboard.push(keys::ch(keys::kEsc));
    CRVFF(" *.TXT");
    EXPECT_TRUE(screenHas(rig.t, "Stopped.")) << rig.t.dump();
    EXPECT_TRUE(screenHas(rig.t, " 0 file(s) found")) << rig.t.dump();
  }
  {
    // A key pauses; the next goes on, and the whole list arrives.
    FindRig rig;
    rig.t.m.keyboard.push(keys::ch('x'));
    rig.t.backend.advance(1000).keys("y");
    CRVFF(" *.TXT");
    EXPECT_FALSE(screenHas(rig.t, "Stopped.")) << rig.t.dump();
    EXPECT_TRUE(screenHas(rig.t, " 4 file(s) found")) << rig.t.dump();
    EXPECT_TRUE(rig.t.backend.scriptEmpty());
  }
}

TEST(FileFindProgram, ABadLineIsShownInABox) {
  FindRig rig;
  rig.t.backend.keys(" ");  // the key that closes the box
  CRVFF(" *.TXT Q:");
  EXPECT_TRUE(rig.t.backend.scriptEmpty());
}

}  // namespace
}  // namespace crv
