#include "shell/pulldown.h"

#include <gtest/gtest.h>

#include "shell/crv10.h"
#include "tests/support/fixture.h"
#include "util/fastprnt.h"
#include "util/showtims.h"

namespace crv {
namespace {

using test::TestMachine;

const std::vector<Tone> kSignal = {{700, 0.2}, {880, 0.3}};

constexpr uint8_t kNormal = 112, kHighlight = 7, kHotOther = 124, kHotCurrent = 12, kShadow = 8;

struct Result {
  bool ended = false;  // false: the script ran out with the activation still running
  bool chosen = false;
  int menu = 0;
  int item = 0;
};

// The desktop as the idle loop leaves it, so that boxes have something to
// cover and give back.
void desktop() {
  CRV10START();
  FASTPRNT(MenuBar, 1, 1, kNormal);
  SHOWTITLE();
  SHOWTIME();
}

Result activate(int startMenu = 1, int mouseFlag = 1, MenuTable table = loadMenuTable()) {
  Result r;
  r.menu = startMenu;
  r.item = 1;
  try {
    r.chosen = PULLDOWN(MenuBar, 1, 1, 112, 124, 7, 79, table, mouseFlag, 1, startMenu, 4, 1,
                        r.menu, r.item);
    r.ended = true;
  } catch (const ScriptExhausted&) {
  }
  return r;
}

std::vector<Cell> cells(const TestMachine& t) {
  std::vector<Cell> v;
  for (int i = 0; i < t.m.screen.cellCount(); ++i) v.push_back(t.m.screen.cell(i));
  return v;
}

// The entry rows of a box (from top + 1) that show the highlight colour.
std::vector<int> highlightedEntries(const TestMachine& t, int top, int left, int count) {
  std::vector<int> found;
  for (int k = 1; k <= count; ++k)
    if (t.attr(top + k, left + 1) == kHighlight) found.push_back(k);
  return found;
}

// The titles whose span starts in the highlight colour.
std::vector<int> highlightedTitles(const TestMachine& t) {
  const int spanStart[] = {2, 8, 19, 25, 33, 43, 50, 68, 74};
  std::vector<int> found;
  for (int m = 1; m <= 9; ++m)
    if (t.attr(1, spanStart[m - 1]) == kHighlight) found.push_back(m);
  return found;
}

TEST(PullDown, HotLetterOpensFileBoxWithFrameShadowAndFirstEntryHighlighted) {
  TestMachine t;
  desktop();
  FASTPRNT("#", 5, 20, makeAttr(14, 1));  // a character under the shadow
  t.backend.keys("f");
  Result r = activate();
  ASSERT_FALSE(r.ended);

  EXPECT_EQ(t.text(2, 2, 18), "\xDA" + std::string(16, '\xC4') + "\xBF");
  EXPECT_EQ(t.text(13, 2, 18), "\xC0" + std::string(16, '\xC4') + "\xD9");
  EXPECT_EQ(t.text(3, 2, 18), "\xB3 Compare Files  \xB3");
  EXPECT_EQ(t.text(9, 2, 18), "\xC3" + std::string(16, '\xC4') + "\xB4");  // separator
  EXPECT_EQ(t.text(12, 3, 16), " Directory List ");
  EXPECT_TRUE(t.allAttr(2, 2, 13, 2, kNormal));
  EXPECT_TRUE(t.allAttr(3, 19, 13, 19, kNormal));

  // The first entry in the highlight colour with its hot letter in light red on black.
  EXPECT_EQ(t.attr(3, 3), kHighlight);
  EXPECT_EQ(t.attr(3, 4), kHotCurrent);
  EXPECT_EQ(t.attr(3, 18), kHighlight);
  EXPECT_EQ(t.attr(4, 3), kNormal);
  EXPECT_EQ(t.attr(4, 5), kHotOther);   // C"o"py
  EXPECT_EQ(t.attr(7, 6), kHotOther);   // Mo"v"e
  EXPECT_EQ(t.attr(9, 3), kNormal);     // a separator has no hot letter
  EXPECT_EQ(t.attr(12, 5), kHotOther);  // D"i"rectory List

  // Shadow: darkened, characters kept.
  EXPECT_TRUE(t.allAttr(14, 4, 14, 21, kShadow));
  EXPECT_TRUE(t.allAttr(3, 20, 14, 21, kShadow));
  EXPECT_EQ(t.ch(5, 20), '#');
  EXPECT_EQ(t.attr(14, 3), makeAttr(14, 1));
  EXPECT_EQ(t.attr(2, 20), makeAttr(14, 1));

  // File's title highlighted, the bar's hot letters in plain colouring.
  EXPECT_TRUE(t.allAttr(1, 2, 1, 7, kHighlight));
  EXPECT_EQ(t.attr(1, 10), kNormal);
  EXPECT_TRUE(t.tones().empty());
}

TEST(PullDown, BoxGeometryOfEveryMenu) {
  struct Case {
    char key;
    int top, left, bottom, right;
  } cases[] = {
      {'f', 2, 2, 13, 19},  {'i', 2, 8, 12, 28},  {'d', 2, 19, 18, 38},
      {'t', 2, 43, 13, 60}, {'u', 2, 50, 13, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TestMachine t;
    desktop();
    t.backend.keys(std::string(1, c.key));
    activate();
    EXPECT_EQ(t.ch(c.top, c.left), 0xDA);
    EXPECT_EQ(t.ch(c.bottom, c.right), 0xD9);
    EXPECT_EQ(t.attr(c.top, c.right + 1), 0x1E);  // the clock line beside the box
    EXPECT_EQ(t.attr(c.top, c.left - 1), 0x1E);
    EXPECT_EQ(t.attr(c.bottom + 1, c.right + 2), kShadow);
    EXPECT_NE(t.attr(c.bottom + 2, c.right + 2), kShadow);
    EXPECT_NE(t.attr(c.bottom + 1, c.right + 3), kShadow);
  }
}

TEST(PullDown, BoxBeyondColumn78MovesLeft) {
  TestMachine t;
  desktop();
  MenuTable table = loadMenuTable();
  table.ItemCount[9] = 1;  // give Exit a box of inner width 10
  table.BoxWidth[9] = 10;
  table.ItemText[9][1] = "Quit";
  table.ItemHot[9][1] = 1;
  table.ItemOn[9][1] = 1;
  t.backend.keys("x");
  activate(1, 1, table);
  EXPECT_EQ(t.text(2, 67, 12), "\xDA" + std::string(10, '\xC4') + "\xBF");
  EXPECT_EQ(t.text(3, 68, 5), " Quit");
}

TEST(PullDown, KeyboardOpeningColoursTheBarHotLetters) {
  TestMachine t;
  desktop();
  Result r = activate(3);
  ASSERT_FALSE(r.ended);
  EXPECT_EQ(highlightedTitles(t), std::vector<int>{3});
  EXPECT_EQ(t.attr(1, 20), kHotCurrent);  // "D"isk
  EXPECT_EQ(t.attr(1, 3), kHotOther);     // "F"ile
  EXPECT_EQ(t.attr(1, 10), kHotOther);    // D"i"rectory
  EXPECT_EQ(t.attr(1, 76), kHotOther);    // E"x"it
  EXPECT_EQ(t.attr(1, 11), kNormal);
  EXPECT_NE(t.ch(2, 19), 0xDA);  // no box yet
}

TEST(PullDown, UpAndDownSkipSeparatorsAndWrap) {
  const Key up = keys::ext(keys::kUp), down = keys::ext(keys::kDown);
  struct Case {
    std::vector<Key> moves;
    int expected;
  } cases[] = {
      {{up}, 10},                                 // Compare Files -> Directory List
      {{down, down, down, down, down, down}, 8},  // Rename File(s) -> Set Attributes
      {{up, up}, 8},                              // Directory List -> Set Attributes
      {{up, up, down}, 10},                       // Set Attributes -> Directory List
      {{up, down}, 1},                            // Directory List -> Compare Files
      {{down}, 2},
  };
  for (const Case& c : cases) {
    TestMachine t;
    desktop();
    t.backend.keys("f");
    for (const Key& k : c.moves) t.backend.key(k);
    activate();
    EXPECT_EQ(highlightedEntries(t, 2, 2, 10), std::vector<int>{c.expected}) << t.dump();
    EXPECT_TRUE(t.tones().empty());
  }
}

TEST(PullDown, LeftAndRightWrapAcrossTheBar) {
  const Key left = keys::ext(keys::kLeft), right = keys::ext(keys::kRight);
  struct Case {
    int start;
    Key key;
    int expected;
  } cases[] = {{9, right, 1}, {1, left, 9}, {4, right, 5}, {2, left, 1}};
  for (const Case& c : cases) {
    TestMachine t;
    desktop();
    t.backend.key(c.key);
    activate(c.start);
    EXPECT_EQ(highlightedTitles(t), std::vector<int>{c.expected});
  }
}

TEST(PullDown, RightFromAnOpenBoxOpensTheNextAndAnEmptyTitleTakesEnter) {
  TestMachine t;
  desktop();
  std::vector<Cell> before = cells(t);
  const Key right = keys::ext(keys::kRight);
  t.backend.keys("f").key(right);
  activate();
  EXPECT_EQ(t.ch(2, 8), 0xDA);  // Directory's box
  EXPECT_EQ(highlightedEntries(t, 2, 8, 9), std::vector<int>{1});
  EXPECT_EQ(t.ch(3, 2), before[2 * 80 + 1].ch);  // File's box is gone

  TestMachine u;
  desktop();
  before = cells(u);
  u.backend.keys("f").key(right).key(right).key(right).keys("\r");
  Result r = activate();
  ASSERT_TRUE(r.ended);
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.menu, 4);  // Office: its title is the command
  EXPECT_EQ(r.item, 0);
  std::vector<Cell> after = cells(u);
  EXPECT_TRUE(std::equal(before.begin() + 80, before.end(), after.begin() + 80));
}

TEST(PullDown, LettersOnTheBar) {
  struct Case {
    std::string keys;
    bool ended, chosen;
    int menu, item;
    bool signal;
    int boxLeft;  // 0: no box
  } cases[] = {
      {"E", false, false, 0, 0, true, 0},  // Exit's letter is x
      {"d", false, false, 0, 0, false, 19}, {"i", false, false, 0, 0, false, 8},
      {"D", false, false, 0, 0, false, 19}, {"o", true, true, 4, 0, false, 0},
      {"X", true, true, 9, 0, false, 0},    {"h", true, true, 8, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine t;
    desktop();
    t.backend.keys(c.keys);
    Result r = activate();
    EXPECT_EQ(r.ended, c.ended);
    if (c.ended) {
      EXPECT_EQ(r.chosen, c.chosen);
      EXPECT_EQ(r.menu, c.menu);
      EXPECT_EQ(r.item, c.item);
    }
    EXPECT_EQ(t.tones(), c.signal ? kSignal : std::vector<Tone>{});
    if (c.boxLeft) {
      EXPECT_EQ(t.ch(2, c.boxLeft), 0xDA);
      EXPECT_EQ(highlightedEntries(t, 2, c.boxLeft, 9), std::vector<int>{1});
    }
  }
}

TEST(PullDown, LettersInABoxChooseTheFirstEntryWithThatLetter) {
  struct Case {
    std::string keys;
    bool chosen;
    int menu, item;
  } cases[] = {
      {"ts", true, 6, 3},  // File Search, never Scan(tm)
      {"tS", true, 6, 3},  {"tr", true, 6, 10}, {"fv", true, 1, 5},
      {"fi", true, 1, 10}, {"uk", true, 7, 8},  {"dy", true, 3, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine t;
    desktop();
    t.backend.keys(c.keys);
    Result r = activate();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.chosen, c.chosen);
    EXPECT_EQ(r.menu, c.menu);
    EXPECT_EQ(r.item, c.item);
    EXPECT_NE(t.ch(2, 2), 0xDA);  // the box is closed at the end
  }
}

TEST(PullDown, UnmatchedKeysAreRefusedAndChangeNothing) {
  const int scans[] = {keys::kDown, keys::kUp,  keys::kHome, keys::kEnd, keys::kPgUp,
                       keys::kPgDn, keys::kIns, keys::kDel,  keys::kF1,  keys::kF10};
  std::vector<Cell> base;
  {
    TestMachine t;
    desktop();
    activate();
    base = cells(t);
  }
  for (int scan : scans) {
    SCOPED_TRACE(scan);
    TestMachine t;
    desktop();
    t.backend.ext(scan);
    activate();
    EXPECT_EQ(cells(t), base);
    EXPECT_EQ(t.tones(), kSignal);
  }
  // In a box, a letter no entry has.
  TestMachine t;
  desktop();
  t.backend.keys("fz");
  activate();
  EXPECT_EQ(t.tones(), kSignal);
  EXPECT_EQ(highlightedEntries(t, 2, 2, 10), std::vector<int>{1});
}

TEST(PullDown, EscapeCancels) {
  struct Case {
    std::string keys;
    bool signal;
  } cases[] = {{"\x1b", false}, {"f\x1b", true}, {"d\x1b", true}};
  for (const Case& c : cases) {
    TestMachine t;
    desktop();
    std::vector<Cell> before = cells(t);
    t.backend.keys(c.keys);
    Result r = activate();
    ASSERT_TRUE(r.ended);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(r.item, 0);
    EXPECT_EQ(t.tones(), c.signal ? kSignal : std::vector<Tone>{});
    // Row 2 and everything below come back as they were.
    std::vector<Cell> after = cells(t);
    EXPECT_TRUE(std::equal(before.begin() + 80, before.end(), after.begin() + 80));
  }
}

TEST(PullDown, EnterOpensTheBoxThenChooses) {
  TestMachine t;
  desktop();
  t.backend.keys("\r").ext(keys::kDown).keys("\r");
  Result r = activate(2);
  ASSERT_TRUE(r.ended);
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.menu, 2);
  EXPECT_EQ(r.item, 3);  // Change Directory, separator skipped, Default Directory
}

// Mouse: the idle loop starts the engine while the left button is down on row 1.
struct Mouse {
  int row, col, buttons;
};

Result mouseRun(TestMachine& t, Mouse first, std::vector<Mouse> rest, int mouseFlag = 1) {
  t.m.mouse.report(first.row, first.col, first.buttons);
  for (const Mouse& e : rest) t.backend.mouse(e.row, e.col, e.buttons);
  return activate(1, mouseFlag);
}

TEST(PullDown, MouseClicksAndDrags) {
  struct Case {
    const char* what;
    Mouse press;
    std::vector<Mouse> rest;
    bool ended, chosen;
    int menu, item;
    bool signal;
  } cases[] = {
      // clang-format off
      {"press File, drag to Merge Files, release", {1, 4, 1},
       {{2, 4, 1}, {6, 5, 1}, {6, 5, 0}},                  true, true,  1, 4, false},
      {"release on a separator", {1, 4, 1},
       {{9, 8, 1}, {9, 8, 0}},                             true, true,  1, 0, false},
      {"press and release on Office", {1, 27, 1},
       {{1, 27, 0}},                                       true, true,  4, 0, false},
      {"press Office, release on row 10", {1, 27, 1},
       {{10, 27, 0}},                                      true, false, 4, 0, true},
      {"click Disk, click it again", {1, 21, 1},
       {{1, 21, 0}, {1, 21, 1}, {1, 21, 0}},               true, false, 3, 0, false},
      {"click File, click an entry", {1, 4, 1},
       {{1, 4, 0}, {4, 10, 1}, {4, 10, 0}},                true, true,  1, 2, false},
      {"click File, click away", {1, 4, 1},
       {{1, 4, 0}, {20, 40, 1}, {20, 40, 0}},              true, false, 1, 0, true},
      {"right button", {1, 4, 1},
       {{1, 4, 0}, {5, 5, 2}, {5, 5, 0}},                  true, false, 1, 0, true},
      {"drag along the bar", {1, 4, 1},
       {{1, 46, 1}, {4, 46, 1}, {4, 46, 0}},               true, true,  6, 2, false},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    desktop();
    std::vector<Cell> before = cells(t);
    Result r = mouseRun(t, c.press, c.rest);
    ASSERT_EQ(r.ended, c.ended);
    EXPECT_EQ(r.chosen, c.chosen);
    EXPECT_EQ(r.menu, c.menu);
    EXPECT_EQ(r.item, c.item);
    EXPECT_EQ(t.tones(), c.signal ? kSignal : std::vector<Tone>{});
    std::vector<Cell> after = cells(t);
    EXPECT_TRUE(std::equal(before.begin() + 80, before.end(), after.begin() + 80));
  }
}

TEST(PullDown, ClickOnATitleOpensItsBoxWithTheFirstEntry) {
  TestMachine t;
  desktop();
  Result r = mouseRun(t, {1, 21, 1}, {{1, 21, 0}});
  ASSERT_FALSE(r.ended);
  EXPECT_EQ(t.ch(2, 19), 0xDA);
  EXPECT_EQ(highlightedEntries(t, 2, 19, 15), std::vector<int>{1});  // Backup Drive
  EXPECT_EQ(highlightedTitles(t), std::vector<int>{3});
}

TEST(PullDown, DragHighlightFollowsThePointerAndBorderRowIsInert) {
  TestMachine t;
  desktop();
  Result r = mouseRun(t, {1, 4, 1}, {{5, 10, 1}, {7, 3, 1}, {2, 40, 1}});
  ASSERT_FALSE(r.ended);
  EXPECT_EQ(highlightedEntries(t, 2, 2, 10), std::vector<int>{5});
  EXPECT_EQ(t.ch(2, 2), 0xDA);  // the press on row 2 closed nothing
  EXPECT_TRUE(t.tones().empty());
}

TEST(PullDown, ClickAwayFromEveryTitleLeavesTheKeysOnTheStartMenu) {
  for (int col : {1, 61, 67, 80}) {
    SCOPED_TRACE(col);
    TestMachine t;
    desktop();
    t.m.mouse.report(1, col, 1);
    t.backend.mouse(1, col, 0).keys("\r");
    activate(1);
    EXPECT_TRUE(highlightedTitles(t).empty());
    EXPECT_EQ(t.ch(2, 2), 0xDA);  // File's box
    EXPECT_EQ(highlightedEntries(t, 2, 2, 10), std::vector<int>{1});
  }
}

TEST(PullDown, WithoutTheMouseFlagNoDriverCallIsMade) {
  TestMachine t;
  desktop();
  uint64_t calls = t.m.mouse.calls();
  // A click on Disk is ignored; the activation runs as one opened from the keyboard.
  Result r = mouseRun(t, {1, 21, 1}, {{1, 21, 0}, {1, 21, 1}, {1, 21, 0}}, 0);
  ASSERT_FALSE(r.ended);
  EXPECT_EQ(t.m.mouse.calls(), calls);
  EXPECT_EQ(highlightedTitles(t), std::vector<int>{1});
  EXPECT_EQ(t.attr(1, 3), kHotCurrent);
  EXPECT_NE(t.ch(2, 19), 0xDA);
}

TEST(PullDown, DisabledEntriesAreShownAsSuchAndTheirLetterIsRefused) {
  TestMachine t;
  desktop();
  MenuTable table = loadMenuTable();
  table.ItemOn[1][3] = 0;  // Delete File(s)
  t.backend.keys("fd");
  activate(1, 1, table);
  EXPECT_EQ(t.attr(5, 3), 79);
  EXPECT_EQ(t.attr(5, 4), 79);  // no hot letter painted
  EXPECT_EQ(t.tones(), kSignal);
}

TEST(PullDown, EntryTextsAreStrippedAndSeparatorsNormalised) {
  TestMachine t;
  desktop();
  MenuTable table = loadMenuTable();
  table.ItemText[1][1] = "   Compare Files  ";
  table.ItemHot[1][7] = 5;
  t.backend.keys("f\x1b");
  int menu = 1, item = 1;
  PULLDOWN(MenuBar, 1, 1, 112, 124, 7, 79, table, 1, 1, 1, 4, 1, menu, item);
  EXPECT_EQ(table.ItemText[1][1], "Compare Files");
  EXPECT_EQ(table.ItemHot[1][7], 0);
  EXPECT_EQ(table.ItemOn[1][7], 1);
  EXPECT_EQ(table.ItemMark[1][7], 0);
  EXPECT_EQ(t.text(4, 3, 16), std::string(16, ' '));  // the box is closed again
}

TEST(PullDown, LongEntryTextIsCutToTheBox) {
  TestMachine t;
  desktop();
  MenuTable table = loadMenuTable();
  table.ItemText[1][2] = "Copy File(s) and a text too long for the box";
  t.backend.keys("f");
  activate(1, 1, table);
  EXPECT_EQ(t.text(4, 2, 18), "\xB3 Copy File(s) an\xB3");
}

TEST(PullDown, TitlesBeyondTheTableAreNotMenus) {
  const std::string bar = "  A  B  C  D  E  F  G  H  I  J  K  L";
  struct Case {
    char key;
    bool chosen;
    int menu;
  } cases[] = {{'j', true, 10}, {'k', false, 0}, {'l', false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TestMachine t;
    MenuTable table;
    table.TitleHot.fill(1);
    t.backend.keys(std::string(1, c.key));
    int menu = 1, item = 1;
    bool chosen = false;
    try {
      chosen = PULLDOWN(bar, 1, 1, 112, 124, 7, 79, table, 1, 1, 1, 4, 1, menu, item);
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(chosen, c.chosen);
    if (c.chosen) {
      EXPECT_EQ(menu, c.menu);
    }
    EXPECT_EQ(t.tones(), c.chosen ? std::vector<Tone>{} : kSignal);
  }
  TestMachine t;
  MenuTable table;
  table.TitleHot.fill(1);
  table.ItemCount[3] = 40;  // more than a menu can hold: cut to 15
  table.BoxWidth[3] = 10;
  t.backend.keys("c");
  int menu = 1, item = 1;
  EXPECT_THROW(PULLDOWN(bar, 1, 1, 112, 124, 7, 79, table, 1, 1, 1, 4, 1, menu, item),
               ScriptExhausted);
  EXPECT_EQ(t.ch(18, 8), 0xC0);  // 15 entries: the bottom border on row 18
  EXPECT_EQ(table.ItemCount[3], 40);
}

TEST(WindowStack, PopsInStackOrderAndRefusesWhatDoesNotFit) {
  TestMachine t;
  WindowStack stack;
  FASTPRNT("abcd", 3, 1, 0x1E);
  ASSERT_TRUE(SAVEWIN(3, 1, 3, 4, stack));
  FASTPRNT("WXYZ", 3, 1, 0x70);
  ASSERT_TRUE(SAVEWIN(3, 2, 3, 3, stack));
  FASTPRNT("----", 3, 1, 0x07);
  RESTWIN(stack);
  EXPECT_EQ(t.text(3, 1, 4), "-XY-");
  EXPECT_EQ(t.attr(3, 2), 0x70);
  RESTWIN(stack);
  EXPECT_EQ(t.text(3, 1, 4), "abcd");
  EXPECT_EQ(t.attr(3, 4), 0x1E);
  EXPECT_EQ(stack.used, 0);
  RESTWIN(stack);  // empty: nothing happens
  EXPECT_EQ(t.text(3, 1, 4), "abcd");

  // 25 rows of 80 cells need 2004 words: more than the stack holds.
  EXPECT_FALSE(SAVEWIN(1, 1, 25, 80, stack));
  EXPECT_EQ(stack.used, 0);
  ASSERT_TRUE(SAVEWIN(1, 1, 24, 80, stack));  // 1920 + 4 words
  EXPECT_FALSE(SAVEWIN(1, 1, 9, 9, stack));   // 81 + 4 more would not fit
  EXPECT_FALSE(OPENWIN("", 0, 2, 2, 12, 30, 112, 2, 4, 0, stack));
  EXPECT_EQ(t.text(3, 1, 4), "abcd");  // nothing drawn that could not be undone
}

TEST(VideoType, AnswersFromTheDisplay) {
  for (bool mono : {false, true}) {
    TestMachine t;
    t.backend.setMonochrome(mono);
    int adapter = -1, segment = -1;
    VIDEOTYPE(adapter, segment);
    EXPECT_EQ(adapter, mono ? 0 : 4);
    EXPECT_EQ(segment, mono ? 0xB000 : 0xB800);
  }
}

// A terminal that loses a button's release (on a focus change, a pane
// switch) must not leave the engine waiting for it: a key, a focus-out or a
// new press ends the wait, and a lost release is never taken as a click.
TEST(PullDown, LostReleaseNeverHangsTheEngine) {
  const std::string press = "\x1b[<0;60;20M";  // row 20, away from bar and box
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    bool chosen;
    int item;
  } cases[] = {
      {"press away, then Esc", {"f", press, "\x1b"}, false, 0},
      {"press on an entry, focus out, then Esc", {"f", "\x1b[<0;5;4M", "\x1b[O", "\x1b"}, false, 0},
      {"press on the bar, then Esc", {"\x1b[<0;20;1M", "\x1b"}, false, 0},
      {"drag to an entry, then Enter", {"f", "\x1b[<0;5;5M", "\r"}, true, 3},
      {"press twice (the first release lost), then Esc",
       {"f", press, "\x1b[<0;5;6M", "\x1b"},
       false,
       0},
  };
  for (const Case& c : cases) {
    TestMachine t;
    desktop();
    for (const std::string& r : c.reads) t.backend.terminal(r);
    Result r = activate();
    EXPECT_TRUE(r.ended) << c.what;
    EXPECT_EQ(r.chosen, c.chosen) << c.what;
    EXPECT_EQ(r.item, c.item) << c.what;
    EXPECT_EQ(t.m.mouse.buttons(), 0) << c.what;
    // The keys work again: the next activation opens the Disk box by its letter.
    t.backend.terminal("d");
    Result next = activate(1);
    EXPECT_FALSE(next.ended) << c.what;
    EXPECT_EQ(t.text(3, 20, 14), " Backup Drive ") << c.what << "\n" << t.dump();
  }
}

// Without a terminal behind the driver (another backend), a key or a new
// press still ends the wait for the release; the key stays for the next reader.
TEST(PullDown, KeyOrNewPressEndsTheWaitForARelease) {
  for (bool byKey : {true, false}) {
    TestMachine t;
    desktop();
    t.backend.keys("f").mouse(20, 60, 1).key(keys::ch(keys::kEsc));
    if (byKey)
      t.backend.keys("x");
    else
      t.backend.mouse(20, 60, 3);  // the right button goes down as well
    Result r = activate();
    EXPECT_TRUE(r.ended) << byKey;
    EXPECT_FALSE(r.chosen);
    if (byKey) {
      EXPECT_EQ(t.m.inkey(), "x");
    }
  }
}

}  // namespace
}  // namespace crv
