/*
 * Runs the help viewer on a TestMachine with a queued key script and checks the screen it leaves.
 * Without an Esc in the script, HELPMATE keeps asking for keys until ScriptExhausted is thrown,
 * which leaves its window up for inspection; with Esc it returns, and the screen is compared with
 * a copy taken beforehand. Keys therefore have to be queued before the call. An empty last
 * argument shows the text of desktopHelp(), a path shows that file.
 */
#include "shell/helpmate.h"

#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestMachine;

std::string trimmed(std::string s) {
  // For an all-blank string the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased and a blank row compares equal to "".
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The help window's first text line (row 2) after the keys; the script ends
// while the viewer still waits, so the window is still up.
std::string firstShown(TestMachine& t) {
  return trimmed(t.text(2, 3, 76));
}

TEST(Helpmate, ScrollKeys) {
  const auto& help = desktopHelp();
  const int last = static_cast<int>(help.size()) - 20;
  ASSERT_GT(last, 20) << "the help must be longer than two windows for this test";
  struct Case {
    std::vector<int> scans;
    int first;
  };
  const Case cases[] = {
      {{}, 0},
      {{keys::kDown}, 1},
      {{keys::kDown, keys::kDown, keys::kUp}, 1},
      {{keys::kUp}, 0},
      {{keys::kPgDn}, 20},
      {{keys::kPgDn, keys::kPgUp}, 0},
      {{keys::kEnd}, last},
      {{keys::kEnd, keys::kDown}, last},
      {{keys::kEnd, keys::kPgDn}, last},
      {{keys::kEnd, keys::kHome}, 0},
  };
  for (const Case& c : cases) {
    TestMachine t;
    for (int s : c.scans) t.backend.ext(s);
    EXPECT_THROW(HELPMATE(112, "Corvelle Info", 0, ""), ScriptExhausted);
    EXPECT_EQ(firstShown(t), trimmed(help[c.first])) << "first line " << c.first;
    EXPECT_EQ(trimmed(t.text(21, 3, 76)), trimmed(help[c.first + 19]));
  }
}

TEST(Helpmate, WindowInItsColourWithTitle) {
  TestMachine t;
  EXPECT_THROW(HELPMATE(112, "Corvelle Info", 0, ""), ScriptExhausted);
  EXPECT_NE(t.text(1).find("[ Corvelle Info ]"), std::string::npos) << t.dump();
  EXPECT_TRUE(t.allAttr(1, 1, 24, 80, 0x70));
  EXPECT_NE(t.text(23).find("Esc"), std::string::npos);
  EXPECT_FALSE(t.m.console.cursorVisible());
}

TEST(Helpmate, TellsAboutKeysDrivesAndSettings) {
  std::string all;
  for (const auto& line : desktopHelp()) {
    EXPECT_LE(line.size(), 76u) << line;
    all += line + "\n";
  }
  for (const char* topic : {"Alt+F", "F10", "Mouse", "CORVELLE_DRIVES", "CORVELLE_STATE",
                            ".config/corvelle/corvelle.ini", "EXIT", "C:", "LIST DIALOGUES",
                            "Space        tags", "Enter with nothing tagged", "+ and -"})
    EXPECT_NE(all.find(topic), std::string::npos) << topic;
}

TEST(Helpmate, EscGivesBackScreenCursorAndKeyboard) {
  TestMachine t;
  t.m.console.color(14, 1);
  t.m.console.cls();
  t.m.console.locate(10, 10);
  t.m.console.print("under the window");
  t.m.console.showCursor(true);
  Screen before = t.m.screen;
  // Esc comes last so that HELPMATE returns instead of throwing; the two scrolls before it change
  // the window's content first.
  t.backend.ext(keys::kPgDn).ext(keys::kDown).key(keys::ch(27));
  HELPMATE(112, "Corvelle Info", 0, "");
  for (int i = 0; i < before.cellCount(); ++i)
    ASSERT_EQ(t.m.screen.cell(i), before.cell(i)) << "cell " << i << "\n" << t.dump();
  EXPECT_TRUE(t.m.console.cursorVisible());
  EXPECT_TRUE(t.m.keyboard.empty());
}

TEST(Helpmate, ShowsAHelpFileWhenOneIsNamed) {
  TestMachine t;
  test::TestDrives drives(t);
  // The tab is expected as a single blank, and trimmed() keeps it because it cuts only trailing
  // blanks.
  drives.put('C', "HELP.TXT", "First line\r\n\tTabbed\r\n");
  EXPECT_THROW(HELPMATE(112, "Other", 0, "C:\\HELP.TXT"), ScriptExhausted);
  EXPECT_EQ(firstShown(t), "First line");
  EXPECT_EQ(trimmed(t.text(3, 3, 76)), " Tabbed");
  EXPECT_EQ(trimmed(t.text(4, 3, 76)), "");
}

}  // namespace
}  // namespace crv
