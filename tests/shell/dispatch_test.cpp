#include "shell/dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "kit/restart.h"
#include "platform/pc/errors.h"
#include "shell/crv10.h"
#include "shell/menuslct.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_checks.h"
#include "util/showtims.h"

namespace crv {
namespace {

using test::centreCol;
using test::TestDrives;
using test::TestMachine;
using test::workAreaBlank;

const Key kEsc = keys::ch(27);

// The dispatcher's table counts entries by position, separators included,
// as the menu table lists them: an entry added to one table and not the
// other would send every later choice of that menu to its neighbour's
// command. Every entry has exactly one command; separators have none.
TEST(MenuSelect, CommandsSitOnTheMenuTablesEntries) {
  const MenuTable table = loadMenuTable();
  std::map<std::pair<int, int>, int> commands;
  for (const CommandPlace& p : commandPlaces()) {
    ASSERT_GE(p.menu, 1);
    ASSERT_LE(p.menu, 9);
    ++commands[{p.menu, p.item}];
    if (p.item == kAnyItem) {
      EXPECT_EQ(table.ItemCount[p.menu], 0) << "menu " << p.menu << " has a box";
      continue;
    }
    ASSERT_GE(p.item, 1);
    ASSERT_LE(p.item, table.ItemCount[p.menu]) << "menu " << p.menu;
    EXPECT_NE(table.ItemText[p.menu][p.item], "~") << "menu " << p.menu << " item " << p.item;
  }
  for (int m = 1; m <= 9; ++m) {
    if (table.ItemCount[m] == 0) {
      EXPECT_EQ((commands[{m, kAnyItem}]), 1) << "menu " << m;
    }
    for (int k = 1; k <= table.ItemCount[m]; ++k)
      EXPECT_EQ((commands[{m, k}]), table.ItemText[m][k] == "~" ? 0 : 1) << table.ItemText[m][k];
  }
}
constexpr uint8_t kBlue = 0x1E;

// A desktop with its title line, as the idle loop leaves it.
void desktop() {
  CRV10START();
  SHOWTITLE();
}

TEST(FileFind, EmptyNameLeavesTheBoxWithItsMessage) {
  TestMachine t;
  desktop();
  t.backend.keys("  \r");
  int64_t start = t.clock.monoMs();
  FILEFIND();
  const std::string msg = "A filename must be entered.";
  EXPECT_EQ(t.text(5, centreCol(msg), msg.size()), msg) << t.dump();
  EXPECT_EQ(t.ch(3, 14), 0xD5);
  EXPECT_EQ(t.ch(7, 67), 0xBE);
  EXPECT_EQ(t.text(4, 15, 52), std::string(52, ' '));  // the question is gone
  EXPECT_EQ(t.clock.monoMs() - start, 2000);
  EXPECT_TRUE(t.m.mouse.visible());
}

TEST(FileView, EmptyNameIsRefusedAndTheWorkAreaCleared) {
  TestMachine t;
  desktop();
  const std::string msg = "A filename must be entered.";
  t.backend.keys("\r").waitText(5, centreCol(msg), msg);
  int64_t start = t.clock.monoMs();
  FILEVIEW();
  EXPECT_TRUE(workAreaBlank(t)) << t.dump();
  EXPECT_EQ(t.text(25, 1, 8), "Corvelle");
  EXPECT_EQ(t.clock.monoMs() - start, 2000);
}

TEST(FileFindView, QuestionsInTheirBox) {
  struct Case {
    void (*command)();
    std::string question;
  };
  const Case cases[] = {
      {FILEFIND, "Enter the filename you wish to find."},
      {FILEVIEW, "Enter the full PATH\\FILENAME.EXT you wish to view."},
  };
  for (const Case& c : cases) {
    TestMachine t;
    desktop();
    t.backend.keys("ab");
    EXPECT_THROW(c.command(), ScriptExhausted);
    EXPECT_EQ(t.text(4, centreCol(c.question), c.question.size()), c.question);
    EXPECT_EQ(t.text(5, 16, 2), "ab");  // the answer is typed at row 5, column 16
    EXPECT_EQ(t.attr(5, 16), kBlue);
  }
}

TEST(Scan, AnyKeyButYRestarts) {
  for (const Key& k :
       {keys::ch('n'), keys::ch('N'), keys::ch('\r'), kEsc, keys::ext(keys::kDown)}) {
    TestMachine t;
    desktop();
    const std::string q = "Continue with the operation?";
    t.backend.waitText(5, centreCol(q), q).key(k);
    EXPECT_THROW(SCANTM(), Restart);
    EXPECT_TRUE(workAreaBlank(t)) << t.dump();
  }
}

TEST(DefaultDirectory, ShowsTheCurrentDirectoryForThreeSeconds) {
  TestMachine t;
  TestDrives drives(t);
  drives.put('C', "WORK/NOTES/a.txt");
  ASSERT_EQ(drives.dos->changeDir("\\WORK\\NOTES"), 0);
  desktop();
  const std::string line = "The current default directory is: C:\\WORK\\NOTES";
  t.backend.waitText(4, centreCol(line), line);
  int64_t start = t.clock.monoMs();
  DEFAULTDIR();
  EXPECT_TRUE(t.backend.scriptEmpty());  // the line was seen while the box was up
  EXPECT_EQ(t.clock.monoMs() - start, 3000);
  EXPECT_TRUE(workAreaBlank(t));
}

TEST(DateTimeSet, DialogueAtRowSixColumnThirtyTwoThenClearedAndSet) {
  TestMachine t;
  desktop();
  t.backend.waitText(6, 34, "[ SET DATE ]").keys("\t+\r");
  DATESET();
  EXPECT_EQ(t.clock.dateText(), "03-04-1992");
  EXPECT_TRUE(workAreaBlank(t));
  t.backend.waitText(6, 34, "[ SET TIME ]").keys("+").key(kEsc);
  TIMESET();
  EXPECT_EQ(t.clock.timeText(), "09:30:00");
  EXPECT_TRUE(workAreaBlank(t));
}

// The program the tests run as the chosen program: it prints its arguments.
std::string installChild(TestDrives& drives, const std::string& name) {
  std::string host = drives.host('C', name);
  std::filesystem::copy_file(std::string(CRV_BIN_DIR) + "/crvtestchild", host,
                             std::filesystem::copy_options::overwrite_existing);
  return host;
}

TEST(RunProgram, RunsTheChosenFileWithOneBlankAndTheOptions) {
  TestMachine t;
  TestDrives drives(t);
  installChild(drives, "TESTCHLD.EXE");
  desktop();
  std::string runFile = "C:\\testchld.exe    ";  // as the program runner pads it
  // Shown with the padding, so centred on the padded length.
  const std::string shown = "You have chosen to run C:\\TESTCHLD.EXE    ";
  t.backend.waitText(4, centreCol(shown), shown).keys("args alpha  beta > OUT.TXT\r");
  RUNPROG2(runFile);
  EXPECT_EQ(runFile, "");
  std::string out = drives.get('C', "OUT.TXT");
  EXPECT_EQ(out.substr(0, out.find('\r')), "[alpha][beta]");
  EXPECT_TRUE(workAreaBlank(t)) << t.dump();
}

// File Find, File View and Scan hand the typed line to their programs,
// found where the interpreter finds any program (here the current directory).
TEST(ToolPrograms, RunWithTheLineAsTyped) {
  struct Case {
    void (*command)();
    const char* program;
    const char* keys;
    const char* args;
  };
  const Case cases[] = {
      {FILEVIEW, "CRVFV.EXE", "args C:\\b.txt > OUT.TXT\r", "[C:\\b.txt]"},
      {SCANTM, "SCAN.EXE", "yargs C: D: > OUT.TXT\r", "[C:][D:]"},
  };
  for (const Case& c : cases) {
    TestMachine t;
    TestDrives drives(t);
    installChild(drives, c.program);
    desktop();
    t.backend.keys(c.keys);
    c.command();
    std::string out = drives.get('C', "OUT.TXT");
    EXPECT_EQ(out.substr(0, out.find('\r')), c.args) << c.program;
    EXPECT_EQ(t.text(25, 1, 8), "Corvelle") << c.program;
  }
}

TEST(ToolPrograms, FileFindKeepsTheFindersOutputUntilAKey) {
  TestMachine t;
  TestDrives drives(t);
  installChild(drives, "CRVFF.EXE");
  desktop();
  // A key typed while the finder runs is the finder's; after it ends the
  // command waits for one more with its output on the whole cleared screen.
  t.backend.keys("args a.txt\r");
  EXPECT_THROW(FILEFIND(), ScriptExhausted);
  EXPECT_EQ(t.text(1, 1, 7), "[a.txt]") << t.dump();
  EXPECT_EQ(t.text(4), std::string(80, ' '));  // the dialogue box went with the clear
  EXPECT_EQ(t.text(25), std::string(80, ' '));
}

// Runs the shell from its start with a script, until the script runs out.
void runShell(TestMachine& t) {
  desktop();
  EXPECT_THROW(MAINMENU(""), ScriptExhausted) << t.dump();
}

// After the command, F10 opens the bar on the remembered menu: File after a
// restart, the menu last used after a normal return.
TEST(Dispatch, RestartOrReturnDecidesTheMenuTheBarOpensOn) {
  struct Case {
    const char* name;
    char altLetter;
    std::vector<Key> keys;
    int openedOn;
  };
  const Key down = keys::ext(keys::kDown), enter = keys::ch('\r');
  const Case cases[] = {
      {"Scan refused", 't', {down, down, down, down, down, enter, keys::ch('n')}, 1},
      {"Help", 'h', {kEsc}, 1},
      {"Date Set", 'u', {keys::ch('d'), kEsc}, 7},
  };
  const int spanStart[] = {2, 8, 19, 25, 33, 43, 50, 68, 74};
  for (const Case& c : cases) {
    TestMachine t;
    t.backend.alt(c.altLetter);
    for (const Key& k : c.keys) t.backend.key(k);
    t.backend.altTap();
    runShell(t);
    for (int m = 1; m <= 9; ++m)
      EXPECT_EQ(t.attr(1, spanStart[m - 1]) == 7, m == c.openedOn)
          << c.name << ": title " << m << "\n"
          << t.dump();
  }
}

TEST(Dispatch, HelpShowsTheViewerOverAClearScreen) {
  TestMachine t;
  t.backend.alt('h').waitText(1, 32, "[ Corvelle Info ]").key(kEsc).altTap();
  runShell(t);
  EXPECT_TRUE(t.backend.scriptEmpty());
  EXPECT_TRUE(workAreaBlank(t, 3)) << t.dump();
}

TEST(Dispatch, PairsWithoutACommandDoNothing) {
  const std::pair<int, int> pairs[] = {{1, 0},  {1, 7},  {1, 9}, {2, 2},  {2, 8}, {3, 3},
                                       {3, 12}, {3, 14}, {6, 5}, {6, 7},  {6, 9}, {7, 2},
                                       {7, 5},  {7, 7},  {7, 9}, {1, 11}, {0, 0}, {10, 1}};
  for (auto [menu, item] : pairs) {
    TestMachine t;
    desktop();
    std::vector<Cell> before;
    for (int i = 0; i < t.m.screen.cellCount(); ++i) before.push_back(t.m.screen.cell(i));
    MENUSLCT(menu, item);  // an empty script: any wait would throw
    for (int i = 0; i < t.m.screen.cellCount(); ++i)
      ASSERT_EQ(t.m.screen.cell(i), before[static_cast<size_t>(i)]) << menu << "," << item;
  }
}

TEST(Companions, MissingProgramEndsTheShellNamingItsFile) {
  const std::pair<std::pair<int, int>, const char*> cases[] = {
      {{3, 4}, "crvfm"}, {{3, 13}, "crvpk"}, {{4, 1}, "crvom"},
      {{5, 1}, "crvpr"}, {{6, 1}, "crvav"},  {{7, 1}, "crvpa"},
      {{7, 6}, "crvsi"}, {{7, 8}, "crvkb"},  {{7, 10}, "crvcl"},
  };
  for (const auto& [pair, name] : cases) {
    TestMachine t;
    TestDrives drives(t);
    drives.put('C', "CRV.CFG", "D\r\nignored\r\n");
    drives.put('D', "CRV310/DATA/x");
    desktop();
    try {
      MENUSLCT(pair.first, pair.second);
      ADD_FAILURE() << name << " did not end the shell";
    } catch (const FatalError& e) {
      // DOS names the file in capitals.
      std::string file = std::string("D:\\crv310\\") + name + ".EXE";
      for (char& ch : file) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}

TEST(Companions, SetVolumeRunsThroughTheInterpreterAndReturns) {
  TestMachine t;
  TestDrives drives(t);
  drives.put('C', "CRV.CFG", "C\r\n");
  drives.put('C', "CRV310/DATA/x");
  desktop();
  // No crvrv there: the interpreter says so, the message is held until a
  // key is pressed, and the shell goes on.
  t.backend.keys(" ");
  MENUSLCT(3, 10);
  EXPECT_NE(t.dump().find("Bad command or file name"), std::string::npos) << t.dump();
  EXPECT_TRUE(t.shows("Press any key to return to Corvelle")) << t.dump();
  EXPECT_TRUE(t.backend.scriptEmpty());
}

}  // namespace
}  // namespace crv
