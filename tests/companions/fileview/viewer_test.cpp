/*
 * Exercises the viewer from two sides. The line, index and search tests open a FilePages on a
 * scratch drive and call the helpers on byte offsets, while the others queue keys, run VIEWFILE
 * until Esc closes it, and read the last frame recorded. Most sample files have lines of ten
 * bytes, so line numbers, offsets and percentages in the expectations follow from one another.
 */
#include "platform/pc/cp437.h"
// File View: lines found without reading the whole file, paging and jumps
#include "platform/pc/cp437.h"
// through the keys, searches (across a page edge, in a 5 GB sparse file),
#include "platform/pc/cp437.h"
// and the files it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "companions/fileview/crvfv.h"
#include "companions/fileview/filepages.h"
#include "companions/fileview/search.h"
#include "companions/fileview/textrows.h"
#include "platform/pc/cp437.h"
#include "tests/support/fixture.h"
#include "tests/support/recording.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::screenText;

// Members are built in this order because each needs the ones above it: the backend reads the
// clock, the machine takes both, and the drives attach to the machine.
struct ViewRig {
  ManualClock clock{DateTime{1992, 2, 4, 9, 30, 0}};
  test::RecordingBackend backend{clock};
  Machine m{backend, clock};
  test::TestDrives drives{m, "C"};

  // View C:\name with the keys, then Esc; the screen shown last.
  Screen view(const std::string& name, const std::function<void(HeadlessBackend&)>& keys) {
    // The whole script has to be queued before VIEWFILE starts, as it returns only when the viewer
    // closes; Esc therefore goes in last.
    keys(backend);
    backend.key(keys::ch(keys::kEsc));
    EXPECT_EQ(VIEWFILE("C:\\" + name), 0);
    EXPECT_FALSE(backend.frames.empty());
    // EXPECT_FALSE does not end the test, so an empty frame list is caught here rather than
    // calling back() on it.
    return backend.frames.empty() ? m.screen : backend.frames.back();
  }
};

// Each line takes 10 bytes with its line feed while n stays below 10000, so line k starts at
// offset (k - 1) * 10 and 1000 lines make 10,000 bytes.
std::string numberedLines(int n) {
  std::string s;
  char buf[32];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "line %04d\n", i);
    s += buf;
  }
  return s;
}

TEST(FileViewLines, ForwardAndBackwardWalksMeetAtTheSameLineStarts) {
  ViewRig rig;
  // Short lines, an empty one, CR LF, and a line long enough to be broken
  // twice, in the middle of a page edge.
  std::string text = "one\n\ntwo\r\nthree\n" + std::string(3 * kLongLine + 100, 'x') + "\nend";
  rig.drives.put('C', "T.TXT", text);
  FilePages f;
  ASSERT_EQ(f.open("C:\\T.TXT"), 0);
  std::vector<uint64_t> forward;
  for (uint64_t s = 0; s < f.size(); s = lineEnd(f, s)) forward.push_back(s);
  std::vector<uint64_t> backward;
  // Stepping to s - 1 lands on the last byte of the line before. The test for 0 must come ahead of
  // the next step, since s is unsigned and would wrap round.
  for (uint64_t s = lineStart(f, f.size() - 1);; s = lineStart(f, s - 1)) {
    backward.insert(backward.begin(), s);
    if (s == 0) break;
  }
  EXPECT_EQ(forward, backward);
  // An ASSERT, because the indexes below would run off a shorter list.
  ASSERT_EQ(forward.size(), 8u);  // one, "", two, three, the x's in 3 pieces, end
  EXPECT_EQ(forward[4], 16u);
  // The x's start at 16. One kLongLine on is 16 + kLongLine, which rounds up to 2 * kLongLine;
  // from there the next break is at 3 * kLongLine, and the remainder ends at its own line feed.
  EXPECT_EQ(forward[5], 2 * kLongLine);  // at least kLongLine on, at a multiple of it
  EXPECT_EQ(forward[6], 3 * kLongLine);
  // Every offset inside a line finds that line's start.
  for (size_t i = 0; i + 1 < forward.size(); ++i)
    for (uint64_t p : {forward[i], (forward[i] + forward[i + 1]) / 2, forward[i + 1] - 1})
      EXPECT_EQ(lineStart(f, p), forward[i]) << p;
}

TEST(FileViewLines, LayoutExpandsTabsAndShowsUtf8InTheCodePage) {
  ViewRig rig;
  rig.drives.put('C', "U.TXT", "a\tb caf\xc3\xa9 \xe2\x82\xac\r\n");
  FilePages f;
  ASSERT_EQ(f.open("C:\\U.TXT"), 0);
  std::vector<Glyph> g = layoutLine(f, 0, f.size(), true);
  std::string shown;
  for (const Glyph& x : g) shown += static_cast<char>(x.ch);
  // The tab after "a" fills columns up to the next multiple of 8, seven in all, and the closing CR
  // LF gives no glyphs.
  EXPECT_EQ(shown, "a       b caf\x82 ?");  // é is 82h; the euro sign has no CP437 form
  EXPECT_EQ(g[1].offset, 1u);               // the tab's columns show the tab
  EXPECT_TRUE(looksUtf8(f.read(0, 100)));
  EXPECT_FALSE(looksBinary(f.read(0, 100)));
  // The length is passed because the text holds a zero byte, at which a plain C string would end.
  EXPECT_TRUE(looksBinary(std::string("MZ\x90\0\3", 5)));
}

TEST(FileViewLines, LineIndexCountsInStepsAndFindsAnyLine) {
  ViewRig rig;
  // Lines of 10 bytes across several steps of the index.
  const int n = static_cast<int>(3 * LineIndex::kStep / 10) + 7;
  std::string text;
  char buf[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "%09d\n", i);
    text += buf;
  }
  rig.drives.put('C', "N.TXT", text);
  FilePages f;
  ASSERT_EQ(f.open("C:\\N.TXT"), 0);
  LineIndex idx;
  idx.reset();
  // Line numbers start at 1, which leaves 0 free to mean that the count has not reached this
  // offset.
  EXPECT_EQ(idx.lineAt(f, 2 * LineIndex::kStep), 0u);  // not counted yet
  // Asked before the advance loop has run, so finding a line must not depend on the background
  // count being complete.
  EXPECT_EQ(idx.startOfLine(f, 250000), 249999u * 10);
  while (idx.advance(f, LineIndex::kStep)) {
  }
  EXPECT_EQ(idx.lineAt(f, 0), 1u);
  EXPECT_EQ(idx.lineAt(f, 249999u * 10 + 3), 250000u);
  EXPECT_EQ(idx.lineAt(f, f.size() - 1), static_cast<uint64_t>(n));
  EXPECT_EQ(idx.startOfLine(f, static_cast<uint64_t>(n) + 50), f.size());  // past the end
}

TEST(FileView, PagingJumpsAndTheMouse) {
  struct Case {
    const char* name;
    std::function<void(HeadlessBackend&)> keys;
    const char* top;     // row 2
    const char* bottom;  // row 23
  };
  const Case cases[] = {
      {"nothing", [](HeadlessBackend&) {}, "line 0001", "line 0022"},
      {"down", [](HeadlessBackend& b) { b.ext(keys::kDown).ext(keys::kDown); }, "line 0003",
       "line 0024"},
      {"page down", [](HeadlessBackend& b) { b.ext(keys::kPgDn); }, "line 0022", "line 0043"},
      {"page down, up", [](HeadlessBackend& b) { b.ext(keys::kPgDn).ext(keys::kPgUp); },
       "line 0001", "line 0022"},
      {"up at the top", [](HeadlessBackend& b) { b.ext(keys::kUp); }, "line 0001", "line 0022"},
      {"ctrl+end", [](HeadlessBackend& b) { b.ext(117); }, "line 0979", "line 1000"},
      {"down at the end", [](HeadlessBackend& b) { b.ext(117).ext(keys::kDown).ext(keys::kPgDn); },
       "line 0979", "line 1000"},
      {"ctrl+home", [](HeadlessBackend& b) { b.ext(117).ext(119); }, "line 0001", "line 0022"},
      {"go to line", [](HeadlessBackend& b) { b.keys("g500\r"); }, "line 0500", "line 0521"},
      {"go to an offset", [](HeadlessBackend& b) { b.keys("g0x64\r"); }, "line 0011", "line 0032"},
      {"find what is shown", [](HeadlessBackend& b) { b.keys("fLINE 0010\r"); }, "line 0001",
       "line 0022"},
      {"find further on", [](HeadlessBackend& b) { b.keys("fline 0100\r"); }, "line 0100",
       "line 0121"},
      {"find back", [](HeadlessBackend& b) { b.ext(117).keys("fline 0100\rp").keys("p"); },
       "line 0100", "line 0121"},
      {"wheel", [](HeadlessBackend& b) { b.wheel(2).advance(1).wheel(-1); }, "line 0004",
       "line 0025"},
      {"bar: arrow", [](HeadlessBackend& b) { b.mouse(23, 80, 1).mouse(23, 80, 0); }, "line 0002",
       "line 0023"},
      {"bar: track", [](HeadlessBackend& b) { b.mouse(15, 80, 1).mouse(15, 80, 0); }, "line 0022",
       "line 0043"},
  };
  // A new rig for each case, so that no position, leftover key or recorded frame carries over.
  for (const Case& c : cases) {
    ViewRig rig;
    rig.drives.put('C', "N.TXT", numberedLines(1000));
    Screen s = rig.view("N.TXT", c.keys);
    EXPECT_EQ(screenText(s, 2, 1, 9), c.top) << c.name;
    EXPECT_EQ(screenText(s, 23, 1, 9), c.bottom) << c.name;
  }
}

TEST(FileView, StatusLineLineNumbersAndHexView) {
  ViewRig rig;
  rig.drives.put('C', "N.TXT", numberedLines(1000));
  Screen s = rig.view("N.TXT", [](HeadlessBackend& b) { b.ext(keys::kPgDn).keys("l"); });
  EXPECT_NE(screenText(s, 24).find(" C:\\N.TXT  10,000 bytes"), std::string::npos)
      << screenText(s, 24);
  EXPECT_NE(screenText(s, 24).find("Line 22  2%"), std::string::npos) << screenText(s, 24);
  // The number is right-aligned in seven columns, with a space before the text.
  EXPECT_EQ(screenText(s, 2, 1, 17), "     22 line 0022");

  ViewRig hex;
  hex.drives.put('C', "N.TXT", numberedLines(1000));
  s = hex.view("N.TXT", [](HeadlessBackend& b) { b.keys("h"); });
  // A row is 78 columns: ten hex digits of offset, two groups of eight bytes, then the same 16
  // bytes as characters. The line feed appears as character 0Ah and does not break the row.
  EXPECT_EQ(screenText(s, 2, 1, 78),
            "0000000000  6C 69 6E 65 20 30 30 30  31 0A 6C 69 6E 65 20 30  line 0001\x0Aline 0");
}

// A file of zeros with "Needle" written at an offset; a 5 GB one is sparse.
void needleFile(const fs::path& p, uint64_t size, uint64_t at) {
  { std::ofstream(p, std::ios::binary); }
  // resize_file needs an existing file, hence the stream opened and closed just above. The added
  // length reads as zeros.
  fs::resize_file(p, size);
  // Opening for both in and out keeps the contents; out alone would cut the file back to nothing.
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(at));
  f << "Needle";
}

TEST(FileViewSearch, FindsAcrossPageEdgesBothWays) {
  ViewRig rig;
  // With the needle at edge - 3, "Nee" ends one page and "dle" begins the next, so a search that
  // looked at pages singly would miss it.
  const uint64_t edge = 3 * FilePages::kPageSize;
  needleFile(rig.drives.host('C', "Z.BIN"), 4 * FilePages::kPageSize, edge - 3);
  FilePages f;
  ASSERT_EQ(f.open("C:\\Z.BIN"), 0);
  struct Case {
    std::string bytes;
    bool anyCase;
    uint64_t from;
    bool forwards;
    uint64_t found;
  };
  // A forward search may match at `from` itself but not before it: from edge - 2 the start at edge
  // - 3 is already behind. "edle" begins two bytes into the needle, at edge - 1, and still crosses
  // the edge.
  const Case cases[] = {
      {"Needle", false, 0, true, edge - 3},
      {"NEEDLE", true, 0, true, edge - 3},
      {"NEEDLE", false, 0, true, kNotFound},
      {"Needle", false, edge - 2, true, kNotFound},
      {"Needle", false, f.size(), false, edge - 3},
      {"Needle", false, edge - 3, false, kNotFound},  // backwards: starts before `from` only
      {"edle", false, f.size(), false, edge - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(findBytes(f, {c.bytes, c.anyCase}, c.from, c.forwards), c.found)
        << c.bytes << " from " << c.from;
  std::string bytes;
  EXPECT_TRUE(parseHexBytes("4e 65 65", bytes));
  EXPECT_EQ(bytes, "Nee");
  // Bytes need two digits each, so the lone 6 makes the whole text invalid.
  EXPECT_FALSE(parseHexBytes("4e 6", bytes));
  EXPECT_FALSE(parseHexBytes("zz", bytes));
}

TEST(FileViewSearch, FiveGigabyteSparseFileOpensInHexAndFindsTheNeedleNearItsEnd) {
  ViewRig rig;
  const uint64_t size = 5ull << 30;
  const uint64_t at = size - 2 * FilePages::kPageSize - 2;  // across a page edge
  needleFile(rig.drives.host('C', "HUGE.BIN"), size, at);
  // Go near the end, search forward for the hex bytes, then back from the end.
  Screen s = rig.view("HUGE.BIN", [](HeadlessBackend& b) { b.keys("g13FFC0000\rf4E 65 65 64\r"); });
  char want[16];
  // Hex rows start at multiples of 16, so the row expected on top is the match's offset rounded
  // down.
  std::snprintf(want, sizeof want, "%010llX", static_cast<unsigned long long>(at / 16 * 16));
  EXPECT_EQ(screenText(s, 2, 1, 10), want);
  EXPECT_NE(screenText(s, 24).find("5,368,709,120 bytes"), std::string::npos);
  // Hex digits begin in column 13 and each byte takes three columns. The match is byte 14 of its
  // row, past the extra space between the two groups, hence the 1 added.
  EXPECT_EQ(s.at(2, 13 + 3 * 14 + 1).attr, 0x30);  // the match's first byte is highlighted

  ViewRig back;
  needleFile(back.drives.host('C', "HUGE.BIN"), size, at);
  // The one byte 4E is enough to search for, as the rest of the file is zeros.
  s = back.view("HUGE.BIN", [](HeadlessBackend& b) { b.ext(117).keys("f4E\rp"); });
  EXPECT_EQ(screenText(s, 2, 1, 10), want);
}

TEST(FileView, FilesItCannotShow) {
  ViewRig rig;
  rig.drives.put('C', "SUB/A.TXT", "a");
  struct Case {
    const char* path;
    int code;
  };
  // These are DOS error numbers: 2 for a missing file, 3 for a missing directory, 5 for access
  // denied and 15 for an invalid drive.
  const Case cases[] = {
      {"C:\\NOPE.TXT", 2}, {"C:\\NODIR\\A.TXT", 3}, {"C:\\SUB", 5}, {"NUL", 5}, {"Q:\\A.TXT", 15},
  };
  for (const Case& c : cases) EXPECT_EQ(VIEWFILE(c.path), c.code) << c.path;
  EXPECT_EQ(viewErrorText(2), "File not found");
  EXPECT_NE(viewErrorText(5).find("directory, a device"), std::string::npos);
}

TEST(FileView, AFileThatShrinksWhileShownIsFollowed) {
  // The file is cut to 30 lines while the end is shown; a second later the
  // viewer notices.
  struct Cut : test::RecordingBackend {
    using RecordingBackend::RecordingBackend;
    std::string path;
    bool done = false;
    void present(Machine& m) override {
      RecordingBackend::present(m);
      if (!done && screenText(m.screen, 23, 1, 9) == "line 1000") {
        fs::resize_file(path, 300);
        done = true;
      }
    }
  };
  ManualClock clock{DateTime{1992, 2, 4, 9, 30, 0}};
  Cut backend{clock};
  Machine m{backend, clock};
  test::TestDrives drives{m, "C"};
  drives.put('C', "N.TXT", numberedLines(1000));
  backend.path = drives.host('C', "N.TXT");
  backend.ext(117).advance(1500).advance(1500).key(keys::ch(keys::kEsc));
  ASSERT_EQ(VIEWFILE("C:\\N.TXT"), 0);
  const Screen& s = backend.frames.back();
  // With 30 lines left, the last full screen starts at 30 - 21 = 9.
  EXPECT_EQ(screenText(s, 2, 1, 9), "line 0009");
  EXPECT_EQ(screenText(s, 23, 1, 9), "line 0030");
  EXPECT_NE(screenText(s, 24).find("The file has changed."), std::string::npos)
      << screenText(s, 24);
}

}  // namespace
}  // namespace crv
