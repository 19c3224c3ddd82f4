/*
 * Drives the lists PICKLIST and FILELIST with keys queued in advance and compares what they leave:
 * the selected entry, the tag string, the beeps and single screen cells. script() has to queue the
 * keys and a closing Enter before the list is called, because the list takes them from the backend
 * until Enter ends it. pick() does both for the generic list at one fixed place, while table()
 * builds the directory entries for FILELIST. Each list case gets a machine of its own, so screen
 * and tones start fresh.
 */
#include "util/filelist.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/pc/screen.h"
#include "tests/support/fixture.h"
#include "tests/support/recording.h"

namespace crv {
namespace {

using test::TestMachine;

constexpr uint8_t kItem = makeAttr(14, 1);
constexpr uint8_t kBar = 112;

// Lines "ITEM01".."ITEMnn" for the generic list.
std::vector<std::string> items(int count) {
  // Element 0 stays empty, so that items(n)[i] is entry i: the list and the checks count from 1.
  std::vector<std::string> lines(1);
  for (int i = 1; i <= count; ++i) lines.push_back((i < 10 ? "ITEM0" : "ITEM") + std::to_string(i));
  return lines;
}

// Keys in a short notation, Enter appended: D Down, U Up, H Home, E End,
// P PgUp, N PgDn, X Esc, any other character as itself.
void script(TestMachine& t, const std::string& keys) {
  for (char c : keys) {
    switch (c) {
      case 'D':
        t.backend.ext(keys::kDown);
        break;
      case 'U':
        t.backend.ext(keys::kUp);
        break;
      case 'H':
        t.backend.ext(keys::kHome);
        break;
      case 'E':
        t.backend.ext(keys::kEnd);
        break;
      case 'P':
        t.backend.ext(keys::kPgUp);
        break;
      case 'N':
        t.backend.ext(keys::kPgDn);
        break;
      case 'X':
        t.backend.key("\x1b");
        break;
      default:
        t.backend.key(std::string(1, c));
    }
  }
  // Enter has to come last: Esc is refused with a beep and would leave the list waiting.
  t.backend.key("\r");
}

// One beep is three tones.
int beeps(const TestMachine& t) {
  return static_cast<int>(t.tones().size()) / 3;
}

// A list at (2, 10) with items 6 wide: lines on rows 3.., the item text from
// column 12, the indicator in column 20.
constexpr int kTop = 2, kLeft = 10, kWidth = 6, kIndicatorCol = kLeft + kWidth + 4;

struct Outcome {
  int selected = -1;
  std::string tags;
};

// selected goes in as -1 and tags as the permission to tag. Both come back overwritten, tags with
// one digit for each entry: "Y" with three entries returns as "000" when nothing was tagged.
Outcome pick(TestMachine& t, int count, int rows, const std::string& keys, std::string tags = "Y") {
  script(t, keys);
  Outcome r;
  r.tags = std::move(tags);
  PICKLIST(kTop, kLeft, 14, 14, 1, 2, count, rows, kWidth, items(count), "[T]", r.selected, r.tags);
  return r;
}

std::string shownOn(const TestMachine& t, int windowLine) {
  return t.text(kTop + windowLine, kLeft + 2, kWidth);
}

TEST(PickList, MovesAndRefusals) {
  struct Case {
    const char* what;
    int count, rows;
    std::string keys;
    int selected;
    int firstShown;  // entry on the window's first line
    int indicatorRow;
    uint8_t glyph;
    int beeps;
  };
  const Case cases[] = {
      {"one entry: every move refused", 1, 17, "DUHEPNXq", 1, 1, 1, 8, 8},
      {"Enter at once", 40, 17, "", 1, 1, 1, 25, 0},
      {"PgDn from the top", 40, 17, "N", 18, 18, 8, 18, 0},
      {"PgDn keeps the window line", 40, 17, "DDN", 20, 18, 9, 18, 0},
      {"second PgDn stops at the last page", 40, 17, "NN", 24, 24, 10, 18, 1},
      {"End", 40, 17, "E", 40, 24, 17, 24, 0},
      {"End twice", 40, 17, "EE", 40, 24, 17, 24, 1},
      {"Home after End", 40, 17, "EH", 1, 1, 1, 25, 0},
      {"PgUp at the top", 40, 17, "P", 1, 1, 1, 25, 1},
      {"Up at the top", 40, 17, "U", 1, 1, 1, 25, 1},
      {"Down at the last", 3, 17, "DDD", 3, 1, 3, 24, 1},
      {"Down past the window scrolls", 5, 3, "DDD", 4, 2, 2, 18, 0},
      {"Up past the window scrolls back", 5, 3, "EUUU", 2, 2, 1, 18, 0},
      {"End on a list shorter than the rows", 3, 17, "E", 3, 1, 3, 24, 0},
      {"other keys refused", 5, 3, "XqF", 1, 1, 1, 25, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    Outcome r = pick(t, c.count, c.rows, c.keys);
    EXPECT_EQ(r.selected, c.selected);
    EXPECT_EQ(beeps(t), c.beeps);
    int rows = std::min(c.count, c.rows);
    EXPECT_EQ(shownOn(t, 1), items(c.count)[c.firstShown]) << t.dump();
    int win = c.selected - c.firstShown + 1;
    EXPECT_EQ(t.attr(kTop + win, kLeft + 1), kBar);
    EXPECT_EQ(t.attr(kTop + win, kLeft + kWidth + 2), kBar);
    for (int k = 1; k <= rows; ++k) {
      EXPECT_EQ(shownOn(t, k), items(c.count)[c.firstShown + k - 1]);
      if (k != win) {
        EXPECT_EQ(t.attr(kTop + k, kLeft + 1), kItem) << "line " << k;
      }
      // Checking the blanks too shows that an indicator that moved left nothing behind.
      uint8_t want = k == c.indicatorRow ? c.glyph : ' ';
      EXPECT_EQ(t.ch(kTop + k, kIndicatorCol), want) << "indicator line " << k;
    }
  }
}

TEST(PickList, BoxDividerAndHeading) {
  TestMachine t;
  pick(t, 3, 17, "");
  // Box rows 2..6 (three lines), columns 10..21; divider in column 19.
  EXPECT_EQ(t.text(2, 10, 12), "\xD5\xCD\xCD[T]\xCD\xCD\xCD\xD1\xCD\xB8");
  EXPECT_EQ(t.text(6, 10, 12), "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xBE");
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(t.ch(r, 10), 0xB3);
    EXPECT_EQ(t.ch(r, 19), 0xB3);
    EXPECT_EQ(t.ch(r, 21), 0xB3);
  }
  EXPECT_EQ(t.text(7, 10, 12), std::string(12, ' ')) << "the box has only as many lines as entries";
}

TEST(PickList, Tagging) {
  struct Case {
    const char* what;
    std::string tagsIn, keys, tagsOut;
    int beeps;
  };
  // Space changes the tag of the selected entry without moving on: " DD " tags entry 1, goes down
  // twice and tags entry 3, giving "101".
  const Case cases[] = {
      {"tag the first", "Y", " ", "100", 0},
      {"lower-case y allows it too", "y", " ", "100", 0},
      {"tag and untag", "Y", "  ", "000", 0},
      {"tag first and third", "Y", " DD ", "101", 0},
      {"no tagging: Space refused", "N", " ", "000", 1},
      {"only exactly Y allows it", "YES", " ", "000", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    Outcome r = pick(t, 3, 17, c.keys, c.tagsIn);
    EXPECT_EQ(r.tags, c.tagsOut);
    EXPECT_EQ(beeps(t), c.beeps);
    for (int k = 1; k <= 3; ++k) {
      bool tagged = c.tagsOut[static_cast<size_t>(k - 1)] == '1';
      EXPECT_EQ(t.ch(kTop + k, kLeft + 1), tagged ? '>' : ' ') << "line " << k;
      EXPECT_EQ(t.ch(kTop + k, kLeft + kWidth + 2), tagged ? '<' : ' ') << "line " << k;
    }
  }
}

// A backend that lets a test touch the screen each time the list waits for
// its next key, to tell which cells the list writes afterwards.
struct HookMachine {
  // The order of the members matters: the backend is built on the clock, and the machine on both.
  ManualClock clock;
  test::RecordingBackend backend{clock};
  Machine m{backend, clock};
};

TEST(PickList, MovingOneLineRewritesOnlyTheTwoLinesAndScrollsTheRest) {
  // An attribute neither the items nor the bar use, so a line the list writes again loses the
  // mark.
  constexpr uint8_t kMark = 0x4F;
  struct Case {
    const char* what;
    int downs;       // Down keys, the mark made before the last one
    int markLine;    // window line marked
    int expectLine;  // where the mark is after the last Down, 0: gone
  };
  // Five entries, three lines: the third Down scrolls.
  const Case cases[] = {
      {"a Down inside the window leaves other lines alone", 1, 3, 3},
      {"a scrolling Down moves the lines up", 3, 2, 1},
      {"a scrolling Down drops the top line", 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HookMachine h;
    // The parameter wait counts the presents so far. The first follows the opening draw, so
    // present n comes after n - 1 Downs: with three Downs the mark is made while entry 3 is
    // selected, just before the one that scrolls.
    h.backend.onPresent = [&](int wait, Machine& m) {
      if (wait == c.downs) m.screen.at(kTop + c.markLine, kLeft + 4).attr = kMark;
    };
    for (int i = 0; i < c.downs; ++i) h.backend.ext(keys::kDown);
    h.backend.key("\r");
    int selected = 0;
    std::string tags = "N";
    PICKLIST(kTop, kLeft, 14, 14, 1, 2, 5, 3, kWidth, items(5), "", selected, tags);
    ASSERT_EQ(selected, c.downs + 1);
    for (int k = 1; k <= 3; ++k) {
      bool marked = h.m.screen.at(kTop + k, kLeft + 4).attr == kMark;
      EXPECT_EQ(marked, k == c.expectLine) << "line " << k;
    }
  }
}

// Entries start at index 1; element 0 stays as makeDirTable made it. A row given as five strings
// gets an empty sixth, the long name.
DirTable table(std::initializer_list<std::array<std::string, 6>> rows) {
  DirTable t = makeDirTable(255);
  size_t n = 1;
  for (const auto& r : rows) t[n++] = r;
  return t;
}

TEST(FileList, FormatsAndHeadings) {
  const DirTable entries = table({
      {"README.TXT  ", "12-24-1991", " 5:00:00am", " 512", "_____A"},
      {"DOCS        ", " 1-05-1992", "11:59:58pm", " 0", "____D_"},
      {"BIGFILE.DAT ", " 1-05-1992", "12:00:00am", " 123456789", "_____A"},
      {"MYDISK      ", " 1-05-1992", "12:00:00am", " 0", "___V__"},
  });
  struct Case {
    int format;
    const char* heading;
    int width;
    std::vector<std::string> lines;
  };
  // Format 7 is treated as format 0. The size 123456789 is too long for its seven characters and
  // is shown in units of 1024 with the remainder dropped: 120563K.
  const Case cases[] = {
      {0, "[FileName]", 14, {"README.TXT    ", "DOCS          "}},
      {7, "[FileName]", 14, {"README.TXT    "}},
      {1,
       "[FileName  -  Size]",
       21,
       {"README.TXT        512", "DOCS            <DIR>", "BIGFILE.DAT   120563K",
        "MYDISK          <VOL>"}},
      {2,
       "[FileName  -   Size   -   Date   -   Time]",
       45,
       {"README.TXT        512  12-24-1991   5:00:00am",
        "DOCS            <DIR>   1-05-1992  11:59:58pm"}},
      {3,
       "[FileName  -   Size   -   Date   -   Time  -   Attr]",
       53,
       {"README.TXT        512  12-24-1991   5:00:00am  _____A",
        "DOCS            <DIR>   1-05-1992  11:59:58pm  ____D_"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TestMachine t;
    t.backend.key("\r");
    int selected = 0;
    std::string tags = "N";
    FILELIST(3, 2, 14, 14, 1, 2, c.format, 17, entries, selected, tags);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(tags, "0000");
    EXPECT_EQ(t.text(3, 5, static_cast<int>(std::string(c.heading).size())), c.heading);
    // Lines start at column 4, and the box is 6 columns wider than they are: for format 0 the
    // corner is in column 2 + 14 + 5 = 21.
    EXPECT_EQ(t.ch(3, 2 + c.width + 5), 0xB8) << "right border";
    EXPECT_EQ(t.ch(8, 2), 0xD4) << "four entries, four lines";
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(t.text(4 + static_cast<int>(i), 4, c.width), c.lines[i]);
  }
}

// The highlighted entry's long name on the box's bottom border, the border
// as drawn for one without; with long names off the screen is the one the
// list always drew.
TEST(FileList, TheHighlightedEntrysLongNameOnTheBottomBorder) {
  const DirTable entries = table({
      {"README.TXT  ", "12-24-1991", " 5:00:00am", " 512", "_____A", "readme.txt"},
      {"PLAIN.TXT   ", " 1-05-1992", "11:59:58pm", " 0", "_____A", ""},
      {"MYLO~K3F.TXT", " 1-05-1992", "12:00:00am", " 9", "_____A", "My Long Name.txt"},
  });
  // A box of three lines at (3, 2), 20 wide: its bottom border is row 7,
  // the divider's foot in column 19.
  const std::string plain = "\xD4" + std::string(16, '\xCD') + "\xCF\xCD\xBE";
  struct Case {
    const char* keys;
    bool longNames;
    std::string border;
  };
  // Corner, border character and blank at either end take 6 of the 20 columns, which leaves 14 for
  // the name: "My Long Name.txt" loses its last two characters, and the blank after it covers the
  // divider's foot in column 19. "DDU" shows that moving off the entry puts the foot back.
  const Case cases[] = {
      {"", true, "\xD4\xCD readme.txt \xCD\xCD\xCD\xCF\xCD\xBE"},
      {"D", true, plain},                                // no long name: the border again
      {"DD", true, "\xD4\xCD My Long Name.t \xCD\xBE"},  // cut to the border's room
      {"DDU", true, plain},                              // and back
      {"", false, plain},
      {"DD", false, plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine t;
    t.m.longNames = c.longNames;
    script(t, c.keys);
    int selected = 0;
    std::string tags = "N";
    FILELIST(3, 2, 14, 14, 1, 2, 0, 17, entries, selected, tags);
    EXPECT_EQ(t.text(7, 2, 20), c.border) << t.dump();
    EXPECT_EQ(t.text(2, 2, 22), std::string(22, ' ')) << "nothing above the box";
    if (c.longNames) continue;
    // Off, the whole screen is that of a list without long names.
    DirTable bare = entries;
    for (auto& row : bare) row[kDirLong].clear();
    TestMachine u;
    script(u, c.keys);
    // tags still holds "000" from the first run, which allows tagging no more than "N" does.
    FILELIST(3, 2, 14, 14, 1, 2, 0, 17, bare, selected, tags);
    EXPECT_EQ(t.dump(), u.dump());
  }
}

TEST(FileList, EmptyTableDrawsNothing) {
  TestMachine t;
  std::string before = t.dump();
  int selected = 7;
  std::string tags = "Y";
  // No key is queued, so the call has to return without one. The 7 shows that selected is not
  // written.
  FILELIST(3, 2, 14, 14, 1, 2, 0, 17, makeDirTable(64), selected, tags);
  EXPECT_EQ(selected, 7);
  EXPECT_EQ(t.dump(), before);
}

TEST(FileList, SizeField) {
  struct Case {
    std::string size, attrs, field;
  };
  // The field is 7 wide, so seven digits still fit as they are. Above that the size is divided by
  // 1024, remainder dropped: 10000000 becomes 9765K. 1023999999 gives 999999K, the widest that
  // fits; 1024000000 would need 1000000K, so it is divided once more to 976M. The attributes D and
  // V replace the size altogether.
  const Case cases[] = {
      {" 512", "_____A", "    512"},        {" 0", "______", "      0"},
      {" 9999999", "______", "9999999"},    {" 10000000", "______", "  9765K"},
      {" 1023999999", "______", "999999K"}, {" 1024000000", "______", "   976M"},
      {" 4294967295", "R____A", "  4095M"}, {" 0", "____D_", "  <DIR>"},
      {" 0", "___V__", "  <VOL>"},
  };
  for (const Case& c : cases) EXPECT_EQ(sizeField(c.size, c.attrs), c.field) << c.size;
}

}  // namespace
}  // namespace crv
