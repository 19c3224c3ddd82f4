#include "shell/crv10.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "kit/restart.h"
#include "platform/pc/errors.h"
#include "tests/support/fixture.h"
#include "util/fastprnt.h"

namespace crv {
namespace {

using test::TestMachine;

TEST(Crv10Switches, FoundAnywhereInAnyCase) {
  struct Case {
    const char* tail;
    int mouseFlag, rows;
    bool bw;
  } cases[] = {
      {"", 1, 25, false},
      {"50 43", 1, 50, false},
      {"43", 1, 43, false},
      {"im", 0, 25, false},
      {"DIM", 0, 25, false},
      {"  /bw", 1, 25, true},
      {"4 3 5 0 i m", 1, 25, false},
      {"x43y50zIm", 0, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    Crv10Switches sw = readSwitches(c.tail);
    EXPECT_EQ(sw.mouseFlag, c.mouseFlag);
    EXPECT_EQ(sw.rows, c.rows);
    EXPECT_EQ(sw.bw, c.bw);
  }
}

TEST(MenuTableLoad, EveryMenuAsListed) {
  // Per menu: title hot position, box width and each entry's hot letter ('~' a separator).
  struct Menu {
    int titleHot, width;
    std::string hotLetters;
  } menus[] = {
      {1, 16, "CoDMvR~S~i"},
      {2, 19, "C~DMoRn~i"},
      {1, 18, "BR~FChaDkSy~P~i"},
      {1, 0, ""},
      {1, 0, ""},
      {1, 16, "AFSV~D~S~R"},
      {1, 21, "P~DT~S~K~C"},
      {1, 0, ""},
      {2, 0, ""},
  };
  MenuTable t = loadMenuTable();
  EXPECT_EQ(std::string(MenuBar).size(), 80u);
  for (int m = 1; m <= 9; ++m) {
    SCOPED_TRACE(m);
    const Menu& want = menus[m - 1];
    EXPECT_EQ(t.TitleHot[m], want.titleHot);
    EXPECT_EQ(t.BoxWidth[m], want.width);
    ASSERT_EQ(t.ItemCount[m], static_cast<int>(want.hotLetters.size()));
    for (int k = 1; k <= t.ItemCount[m]; ++k) {
      SCOPED_TRACE(k);
      const std::string& text = t.ItemText[m][k];
      EXPECT_EQ(t.ItemMark[m][k], 0);
      if (want.hotLetters[k - 1] == '~') {
        EXPECT_EQ(text, "~");
        EXPECT_EQ(t.ItemHot[m][k], 0);
        EXPECT_EQ(t.ItemOn[m][k], 0);
      } else {
        ASSERT_GE(t.ItemHot[m][k], 1);
        ASSERT_LE(t.ItemHot[m][k], static_cast<int>(text.size()));
        EXPECT_EQ(text[t.ItemHot[m][k] - 1], want.hotLetters[k - 1]) << text;
        EXPECT_EQ(t.ItemOn[m][k], 1);
        EXPECT_LT(static_cast<int>(text.size()), t.BoxWidth[m]);
      }
    }
  }
  EXPECT_EQ(t.ItemText[6][8], "Scan(tm)");
  EXPECT_EQ(t.ItemText[7][1], "Programmer's Acces.");
}

// Ends a MAINMENU run from inside a command of the test's own.
struct Stop {};

// The commands a test gives the idle loop: each choice is recorded; then
// the test's action for it runs (return, restart or stop).
struct Commands {
  std::vector<std::pair<int, int>> chosen;
  std::function<void(int, int)> action = [](int, int) {};
  Dispatcher dispatcher() {
    return [this](int menu, int item) {
      chosen.emplace_back(menu, item);
      action(menu, item);
    };
  }
};

// Run the shell until the script runs out inside a menu activation (the
// activation's wait has no deadline), or a command stops it.
void runShell(const std::string& tail, Commands& commands) {
  CRV10START();
  try {
    MAINMENU(tail, commands.dispatcher());
  } catch (const ScriptExhausted&) {
  } catch (const Stop&) {
  }
}

std::vector<int> highlightedTitles(const TestMachine& t) {
  const int spanStart[] = {2, 8, 19, 25, 33, 43, 50, 68, 74};
  std::vector<int> found;
  for (int m = 1; m <= 9; ++m)
    if (t.attr(1, spanStart[m - 1]) == 7) found.push_back(m);
  return found;
}

TEST(MainMenu, DrawsTheDesktop) {
  TestMachine t;
  Commands none;
  t.backend.altTap();
  runShell("", none);
  EXPECT_EQ(t.text(1), MenuBar);
  EXPECT_EQ(t.attr(1, 1), 112);
  EXPECT_EQ(t.text(2, 1, 25), "Tuesday, February 04 1992");
  EXPECT_EQ(t.text(2, 68), " 9:30:00 a.m.");
  EXPECT_TRUE(t.allAttr(2, 1, 24, 80, 0x1E));
  EXPECT_EQ(t.text(3), std::string(80, ' '));
  EXPECT_EQ(t.text(25, 1, 8), "Corvelle");
  EXPECT_TRUE(t.allAttr(25, 1, 25, 80, 112));
}

TEST(MainMenu, AltLetterOpensItsBoxAndIdleTypingIsDiscarded) {
  TestMachine t;
  Commands none;
  t.backend.keys("dx\r").alt('f');
  runShell("", none);
  EXPECT_TRUE(none.chosen.empty());
  EXPECT_EQ(t.ch(2, 2), 0xDA);  // File's box
  EXPECT_EQ(t.attr(3, 3), 7);   // Compare Files highlighted
  EXPECT_EQ(t.attr(3, 4), 12);  // its C in light red on black
  EXPECT_EQ(highlightedTitles(t), std::vector<int>{1});
}

TEST(MainMenu, ChoicesGoToTheDispatcher) {
  TestMachine t;
  Commands commands;
  t.backend.alt('d').keys("h").alt('t').keys("s").alt('o');
  commands.action = [](int menu, int) {
    if (menu == 4) throw Stop{};
  };
  runShell("", commands);
  std::vector<std::pair<int, int>> want = {{3, 6}, {6, 3}, {4, 0}};
  EXPECT_EQ(commands.chosen, want);
}

TEST(MainMenu, NextActivationStartsOnTheLastMenuUnlessRestarted) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart);
    TestMachine t;
    Commands commands;
    commands.action = [&](int, int) {
      if (restart) RESTART();
    };
    // Disk, Backup Drive; then F10.
    t.backend.alt('d').keys("\r").altTap();
    runShell("", commands);
    ASSERT_EQ(commands.chosen.size(), 1u);
    EXPECT_EQ(highlightedTitles(t), std::vector<int>{restart ? 1 : 3});
    EXPECT_EQ(t.attr(1, restart ? 3 : 20), 12);  // keyboard colouring
    EXPECT_NE(t.ch(2, 19), 0xDA);                // F10 opens no box
  }
  // A cancel remembers its menu too.
  TestMachine t;
  Commands commands;
  t.backend.alt('t').keys("\x1b").altTap();
  runShell("", commands);
  EXPECT_EQ(highlightedTitles(t), std::vector<int>{6});
}

TEST(MainMenu, RestartRedrawsWithoutClearingAndNeverNests) {
  TestMachine t;
  Commands commands;
  std::vector<uintptr_t> depths;
  commands.action = [&](int, int) {
    depths.push_back(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    // The command's dialogue covers the whole screen, then gives up.
    for (int r = 1; r <= 25; ++r) FASTPRNT(std::string(80, '*'), r, 1, 0x4F);
    RESTART();
  };
  for (int i = 0; i < 4; ++i) t.backend.alt('f').keys("m");
  t.backend.altTap();
  runShell("", commands);
  ASSERT_EQ(depths.size(), 4u);
  for (uintptr_t d : depths) EXPECT_EQ(d, depths[0]);
  EXPECT_EQ(t.text(1), MenuBar);
  EXPECT_EQ(t.text(2, 68), " 9:30:00 a.m.");
  EXPECT_EQ(t.text(25, 1, 8), "Corvelle");
  EXPECT_EQ(t.text(10), std::string(80, '*'));  // the work area is the command's to clear
  EXPECT_EQ(highlightedTitles(t), std::vector<int>{1});
}

TEST(MainMenu, OnlyTheLeftButtonAloneOnRowOneOpensTheBar) {
  struct Case {
    int row, col, buttons;
    const char* time;  // the clock line stops while an activation runs
  } cases[] = {
      {1, 3, 3, " 9:30:03 a.m."},  // both buttons
      {1, 3, 2, " 9:30:03 a.m."},  // right button
      {5, 3, 1, " 9:30:03 a.m."},  // left button off the bar
      {1, 3, 1, " 9:30:00 a.m."},  // opens File, whose box then refuses the x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    TestMachine t;
    Commands commands;
    commands.action = [](int, int) { throw Stop{}; };
    t.backend.mouse(c.row, c.col, c.buttons).mouse(c.row, c.col, 0).advance(3000).alt('x');
    runShell("", commands);
    EXPECT_EQ(t.text(2, 68), c.time);
  }
}

TEST(MainMenu, ClockLineAdvancesWhileIdle) {
  TestMachine t;
  Commands commands;
  std::string time;
  commands.action = [&](int, int) {
    time = t.text(2, 68);
    throw Stop{};
  };
  t.backend.advance(1000).advance(1000).advance(59'000).alt('x');
  runShell("", commands);
  EXPECT_EQ(time, " 9:31:01 a.m.");
}

TEST(MainMenu, WithoutMouseFlagAClickStillOpensTheBarForTheKeyboard) {
  TestMachine t;
  Commands none;
  // Press on Disk, release there, then Enter.
  t.backend.mouse(1, 21, 1).mouse(1, 21, 0).keys("\r");
  runShell("dim", none);
  EXPECT_EQ(t.ch(2, 2), 0xDA);  // Enter opened the start menu, File; the click was not seen
  EXPECT_NE(t.ch(2, 19), 0xDA);
}

TEST(MainMenu, TallModesKeepTheDesktopInTheTopRows) {
  for (int rows : {43, 50}) {
    TestMachine t;
    Commands none;
    t.backend.altTap();
    runShell(std::to_string(rows), none);
    EXPECT_EQ(t.m.screen.rows(), rows);
    EXPECT_EQ(t.text(25, 1, 8), "Corvelle");
    EXPECT_TRUE(t.allAttr(26, 1, rows, 80, 0x1E));
    EXPECT_EQ(t.text(rows), std::string(80, ' '));
  }
}

TEST(MainMenu, TallModeOnAMonochromeDisplayIsAnError) {
  TestMachine t;
  t.backend.setMonochrome(true);
  Commands none;
  CRV10START();
  EXPECT_THROW(MAINMENU("43", none.dispatcher()), FatalError);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// F10 and Enter arrive in one read (tmux send-keys F10 Enter does that):
// the Enter came after the bar opened, so it opens the start menu's box
// rather than being thrown away with the idle type-ahead.
TEST(MainMenu, EveryKeyOfOneReadIsHandled) {
  TestMachine t;
  Commands commands;
  t.backend.keys("x").terminal("\x1b[21~\r");
  runShell("", commands);
  EXPECT_EQ(t.ch(2, 2), 0xDA) << t.dump();  // File's box
  EXPECT_EQ(t.attr(3, 3), 7);               // Compare Files highlighted
  // And a second Enter in the same read chooses it.
  TestMachine u;
  Commands chosen;
  chosen.action = [](int, int) { throw Stop{}; };
  u.backend.terminal("\x1b[21~\r\r");
  runShell("", chosen);
  EXPECT_EQ(chosen.chosen, (std::vector<std::pair<int, int>>{{1, 1}}));
}

// In the tall modes rows 26 and below stay blank: whatever a command left
// there (a program's output through the interpreter) goes when it returns.
TEST(MainMenu, TallModesBlankTheRowsBelowTheDesktopAfterACommand) {
  TestMachine t({1992, 2, 4, 9, 30, 0}, 50);
  Commands commands;
  commands.action = [&](int, int) {
    for (int r = 1; r <= 50; ++r) FASTPRNT(std::string(80, 'x'), r, 1, 0x07);
  };
  t.backend.alt('f').keys("c").altTap();
  runShell("50", commands);
  ASSERT_EQ(commands.chosen.size(), 1u);
  EXPECT_TRUE(t.allAttr(26, 1, 50, 80, 0x1E)) << t.dump();
  for (int r = 26; r <= 50; ++r) EXPECT_EQ(t.text(r), std::string(80, ' ')) << r;
}

}  // namespace
}  // namespace crv
