#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dos/dosnames.h"
#include "platform/host/handover.h"
#include "platform/pc/errors.h"
#include "platform/prompt/command.h"
#include "platform/prompt/command_impl.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestDrives;
using test::TestMachine;
namespace fs = std::filesystem;

const std::string kChild = std::string(CRV_BIN_DIR) + "/crvtestchild";

// True when some row of the screen (from row `from`) starts with the text.
bool rowStartsWith(const TestMachine& t, const std::string& text, int from = 1) {
  for (int r = from; r <= 25; ++r)
    if (t.text(r).compare(0, text.size(), text) == 0) return true;
  return false;
}

// The test program on the DOS PATH as C:\BIN\CHILD.EXE, as a product's program
// is linked into its home directory.
void installChild(TestDrives& d) {
  fs::create_directories(d.host('C', "BIN"));
  fs::create_symlink(kChild, d.host('C', "BIN/CHILD.EXE"));
}

TEST(Interpreter, UserTextNeverReachesAHostShellNorLeavesTheDrives) {
  TestMachine t;
  TestDrives d(t);
  installChild(d);
  // A sentinel outside every drive, standing for the user's home.
  std::string home = d.base + "/home";
  fs::create_directories(home);
  std::ofstream(home + "/sentinel") << "keep";
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  d.put('C', "A.TXT", "a");
  for (const char* line :
       {"copy x;rm -rf ~ y", "a.txt & echo pwned", "type a.txt;rm -rf ~",
        "copy a.txt+$(rm${IFS}-rf${IFS}~) c.txt > nul", "echo `rm -rf ~` $(touch pwned) ; rm -rf ~",
        "del a.txt&&rm -rf ~", "c:\\bin\\child args ~ $HOME `id` > out.txt",
        "echo gone > ..\\home\\sentinel", "echo gone > ..\\..\\sentinel",
        // In a line a program builds, "|" starts no second program.
        "copy x|rm -rf ~ y"})
    runCommand(line);
  ::setenv("HOME", savedHome.c_str(), 1);
  std::ifstream sentinel(home + "/sentinel");
  std::string kept;
  sentinel >> kept;
  EXPECT_EQ(kept, "keep");
  EXPECT_TRUE(d.exists('C', "A.TXT"));  // "del a.txt&&rm" names a file that is not there
  EXPECT_FALSE(rowStartsWith(t, "pwned")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "Too many parameters - -rf")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "Bad command or file name")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "`rm -rf ~` $(touch pwned) ; rm -rf ~")) << t.dump();
  EXPECT_EQ(d.get('C', "OUT.TXT").substr(0, 19), "[~][$HOME][`id`]\r\nc");
  // Nothing new appeared beside the drives.
  for (auto& e : fs::directory_iterator(d.base))
    EXPECT_TRUE(e.path().filename() == "home" || e.path().filename().string().size() == 1)
        << e.path();
}

struct LineCase {
  const char* line;
  const char* expected;  // the first row of the screen afterwards
};

class InternalMessages : public testing::TestWithParam<LineCase> {};

TEST_P(InternalMessages, FirstRow) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "hello\r\nworld\x1ahidden");
  d.put('C', "SUB/B.TXT", "b");
  runCommand(GetParam().line);
  std::string want = GetParam().expected;
  EXPECT_EQ(t.text(1).substr(0, want.size()), want) << GetParam().line << "\n" << t.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InternalMessages,
    testing::Values(
        LineCase{"nosuch", "Bad command or file name"},
        LineCase{"a.txt", "Bad command or file name"}, LineCase{"type a.txt", "hello"},
        LineCase{"type nosuch.txt", "File not found - NOSUCH.TXT"},
        LineCase{"type", "Required parameter missing"},
        LineCase{"echo  two  blanks", " two  blanks"}, LineCase{"echo", "ECHO is on"},
        LineCase{"cd", "C:\\"}, LineCase{"cd nosuch", "Invalid directory"},
        LineCase{"cd q:", "Invalid drive   "}, LineCase{"q:", "Invalid drive   "},
        LineCase{"md sub", "Unable to create directory"},
        LineCase{"rd sub", "Invalid path, not directory,"},
        LineCase{"ren a.txt sub", "Duplicate file name or file not found"},
        LineCase{"ren a.txt c:\\x.txt", "Invalid parameter"}, LineCase{"path", "PATH=C:\\CRV310"},
        LineCase{"set", "PROMPT=$p$g"},
        LineCase{"type a.txt > nosuch\\out.txt", "File creation error"},
        LineCase{"type < nosuch.txt", "File not found"}, LineCase{"break", "BREAK is off"},
        LineCase{"verify", "VERIFY is off"}, LineCase{"break maybe", "Must specify ON or OFF"},
        LineCase{"verify on off", "Must specify ON or OFF"},
        LineCase{"help dir", "DIR      Lists the files of a directory"},
        LineCase{"help find", "FIND     Searches files for a text"},
        LineCase{"help nosuch", "Help not available for this command - NOSUCH"},
        LineCase{"dir /x", "Invalid switch - /x"},
        LineCase{"dir /a:q", "Parameter format not correct - Q"},
        LineCase{"dir /o:z", "Parameter format not correct - Z"},
        LineCase{"vol q:", "Invalid drive"}, LineCase{"vol c:\\sub", "Invalid parameter - c:\\sub"},
        LineCase{"if", "Syntax error"}, LineCase{"if errorlevel x echo", "Syntax error"},
        LineCase{"if a== echo", "Syntax error"}, LineCase{"if not exist a.txt", "Syntax error"},
        LineCase{"if exist a.txt echo here", "here"}, LineCase{"if not a==b echo differ", "differ"},
        LineCase{"if A==a echo same", ""}, LineCase{"for x in (a) do echo", "Syntax error"},
        LineCase{"for %x in (a b) echo %x", "Syntax error"},
        LineCase{"for %x in (*.txt sub) do echo [%x]", "[A.TXT]"},
        LineCase{"for %x in (sub\\*.*) do for %y in (1) do echo", "FOR cannot be nested"}));

// DATE and TIME move the DOS clock: the same clock the desktop shows and
// sets, never the host's.
TEST(Interpreter, DateAndTimeSetTheDosClock) {
  TestMachine t;
  TestDrives d(t);
  runCommand("date 12-25-2001");
  runCommand("time 1:05p");
  DateTime now = t.m.clock.now();
  EXPECT_EQ(now.year, 2001);
  EXPECT_EQ(now.month, 12);
  EXPECT_EQ(now.day, 25);
  EXPECT_EQ(now.hour, 13);
  EXPECT_EQ(now.minute, 5);
  t.m.console.cls();
  // Asked: a refused answer asks again, an empty one keeps the date.
  t.backend.keys("02-30-92\r").keys("\r");
  runCommand("date");
  EXPECT_EQ(t.text(1, 1, 30), "Current date is Tue 12-25-2001") << t.dump();
  EXPECT_EQ(t.text(2, 1, 36), "Enter new date (mm-dd-yy): 02-30-92 ");
  EXPECT_EQ(t.text(3, 1, 13), "Invalid date ");
  EXPECT_EQ(t.m.clock.now().month, 12);
  t.m.console.cls();
  t.backend.keys("7\r");
  runCommand("time");
  EXPECT_EQ(t.text(1, 1, 28), "Current time is  1:05:00.00p") << t.dump();
  EXPECT_EQ(t.m.clock.now().hour, 7);
  EXPECT_EQ(t.m.clock.now().minute, 0);
}

TEST(Interpreter, DateAndTimeForms) {
  // A form, whether DOS takes it, and the three numbers it gives
  // (month, day, year or hour, minute, second).
  struct FormCase {
    const char* text;
    bool ok;
    std::vector<int> parts;
  };
  using Parser = bool (*)(const std::string&, int&, int&, int&);
  auto check = [](Parser parse, const std::vector<FormCase>& cases) {
    for (const FormCase& c : cases) {
      std::vector<int> got(3);
      EXPECT_EQ(parse(c.text, got[0], got[1], got[2]), c.ok) << c.text;
      if (c.ok) {
        EXPECT_EQ(got, c.parts) << c.text;
      }
    }
  };
  check(cmd::parseDosDate, {{"12-25-92", true, {12, 25, 1992}},
                            {"1/2/2003", true, {1, 2, 2003}},
                            {"2.29.96", true, {2, 29, 1996}},
                            {"1-1-79", true, {1, 1, 2079}},
                            {"2-29-97", false, {}},
                            {"4-31-92", false, {}},
                            {"13-1-92", false, {}},
                            {"1-1-2100", false, {}},
                            {"1-1", false, {}},
                            {"1-1-92x", false, {}},
                            {"1--1-92", false, {}}});
  check(cmd::parseDosTime, {{"13:45", true, {13, 45, 0}},
                            {"9", true, {9, 0, 0}},
                            {"9:05:07.50", true, {9, 5, 7}},
                            {"12:00a", true, {0, 0, 0}},
                            {"12:30p", true, {12, 30, 0}},
                            {"1:15 pm", true, {13, 15, 0}},
                            {"13:00p", false, {}},
                            {"24:00", false, {}},
                            {"9:60", false, {}},
                            {"9:5x", false, {}}});
}

TEST(Interpreter, DirSwitchesSortFilterAndDescend) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "B.TXT", "12345");
  d.put('C', "A.DAT", "1");
  d.put('C', "SECRET.SYS", "xx");
  d.put('C', "SUB/C.TXT", "123");
  ASSERT_EQ(d.dos->setAttributes("C:\\SECRET.SYS", attr::kHidden), 0);
  auto listing = [&](const char* line) {
    t.m.console.cls();
    runCommand(line);
    std::string rows;
    for (int r = 1; r <= 25 && !t.text(r, 1, 1).empty() && t.text(r) != std::string(80, ' '); ++r)
      rows += t.text(r).substr(0, t.text(r).find_last_not_of(' ') + 1) + "|";
    return rows;
  };
  EXPECT_EQ(listing("dir /b /on"), "A.DAT|B.TXT|SUB|");
  EXPECT_EQ(listing("dir /b /o-s"), "B.TXT|A.DAT|SUB|");
  EXPECT_EQ(listing("dir /b /o:ge"), "SUB|A.DAT|B.TXT|");
  EXPECT_EQ(listing("dir /b /a /on"), "A.DAT|B.TXT|SECRET.SYS|SUB|");
  EXPECT_EQ(listing("dir /b /a:h"), "SECRET.SYS|");
  EXPECT_EQ(listing("dir /b /a-d /o"), "A.DAT|B.TXT|SECRET.SYS|");
  EXPECT_EQ(listing("dir /b /s *.txt"), "C:\\B.TXT|C:\\SUB\\C.TXT|");
  t.m.console.cls();
  runCommand("dir /s *.txt");
  EXPECT_TRUE(rowStartsWith(t, " Directory of C:\\SUB")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "Total files listed:")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "        2 file(s)              8 bytes")) << t.dump();
  t.m.console.cls();
  runCommand("dir /w /on");
  EXPECT_EQ(t.text(5, 1, 40), "A.DAT           B.TXT           [SUB]   ") << t.dump();
}

// DIR /P and HELP stop at each screenful; DIR says where it goes on.
TEST(Interpreter, DirPAndHelpPageTheScreen) {
  TestMachine t;
  TestDrives d(t);
  for (int i = 0; i < 30; ++i) d.put('C', "F" + std::to_string(i) + ".TXT", "x");
  t.backend.keys(" ");
  runCommand("dir /p");
  EXPECT_TRUE(t.backend.scriptEmpty());
  EXPECT_TRUE(rowStartsWith(t, "Press any key to continue . . .")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "(continuing C:\\)")) << t.dump();
  // HELP's list takes more than two screens.
  t.m.console.cls();
  t.backend.keys("  ");
  runCommand("help");
  EXPECT_TRUE(t.backend.scriptEmpty());
  EXPECT_TRUE(rowStartsWith(t, "Press any key to continue . . .")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "XCOPY    Copies files and directory trees")) << t.dump();
  runCommand("help > nul");  // no screen to stop for
}

// A batch file that names another without CALL goes on in it and never
// comes back, as DOS does; CALL comes back.
TEST(Batch, ChainWithoutCallAndReturnFromCall) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "FIRST.BAT", "@echo off\r\necho one\r\nsecond x y\r\necho never\r\n");
  d.put('C', "SECOND.BAT",
        "echo in second %1 %2\r\ncall third\r\ncall third > nul\r\necho back in second\r\n");
  d.put('C', "THIRD.BAT", "echo in third\r\n");
  runCommand("first");
  EXPECT_EQ(t.text(1, 1, 4), "one ") << t.dump();
  EXPECT_EQ(t.text(2, 1, 17), "in second x y    ");
  EXPECT_EQ(t.text(3, 1, 9), "in third ");
  // A redirection of a batch file is no redirection of what its commands
  // write, as in DOS; it nests all the same.
  EXPECT_EQ(t.text(4, 1, 9), "in third ");
  EXPECT_EQ(t.text(5, 1, 15), "back in second ");
  EXPECT_FALSE(rowStartsWith(t, "never")) << t.dump();
}

// A batch file running itself for ever is stopped by Ctrl+C: DOS asks, N
// goes on, Y ends every batch file.
TEST(Batch, CtrlCAsksToTerminateAndSelfChainingStops) {
  TestMachine t;
  TestDrives d(t);
  std::string loop = "@echo off\r\n";
  for (int i = 0; i < 10; ++i) loop += "loop\r\n";
  d.put('C', "LOOP.BAT", loop);
  t.backend.key(keys::ch(3)).keys("n").key(keys::ch(3)).keys("y");
  runCommand("loop");
  EXPECT_TRUE(t.backend.scriptEmpty());
  EXPECT_EQ(t.text(1, 1, 3), "^C ") << t.dump();
  EXPECT_EQ(t.text(2, 1, 27), "Terminate batch job (Y/N)?n");
  EXPECT_EQ(t.text(4, 1, 27), "Terminate batch job (Y/N)?y");
  // The same for a PAUSE answered with Ctrl+C, and for CALL nesting
  // without end, which stops at DOS's message.
  t.m.console.cls();
  d.put('C', "WAIT.BAT", "@pause\r\n@echo not shown\r\n");
  // The first event goes by before PAUSE waits; Ctrl+C comes while it does.
  t.backend.advance(1).key(keys::ch(3)).keys("Y");
  runCommand("wait");
  EXPECT_EQ(t.text(1, 1, 31), "Press any key to continue . . .") << t.dump();
  EXPECT_EQ(t.text(3, 1, 27), "Terminate batch job (Y/N)?Y") << t.dump();
  EXPECT_FALSE(rowStartsWith(t, "not shown")) << t.dump();
  t.m.console.cls();
  d.put('C', "SELF.BAT", "@echo off\r\ncall self\r\ncall self\r\necho unwound\r\n");
  runCommand("self");
  EXPECT_EQ(t.text(1, 1, 20), "Insufficient memory ") << t.dump();
  EXPECT_FALSE(rowStartsWith(t, "unwound")) << t.dump();
  EXPECT_FALSE(rowStartsWith(t, "Insufficient memory", 2)) << t.dump();
}

TEST(Batch, GotoIfShiftForAndErrorlevel) {
  TestMachine t;
  TestDrives d(t);
  installChild(d);
  d.put('C', "A.TXT", "a");
  d.put('C', "B.TXT", "b");
  d.put('C', "ARGS.BAT",
        "@echo off\r\n"
        "if \"%1\"==\"\" goto none\r\n"
        ":LOOP\r\n"
        "if \"%1\"==\"\" goto endoftheworld\r\n"
        "echo [%1]\r\n"
        "shift\r\n"
        "goto loop\r\n"
        ":none\r\n"
        "echo none given\r\n"
        ":endoftheline\r\n"  // labels count by eight characters: :ENDOFTHE
        "for %%f in (*.txt) do echo file %%f\r\n"
        "c:\\bin\\child exit 3\r\n"
        "if errorlevel 4 echo four\r\n"
        "if errorlevel 3 echo three\r\n"
        "if not errorlevel 3 echo below\r\n"
        "echo level %errorlevel%\r\n"
        "goto nowhere\r\n"
        "echo after\r\n");
  runCommand("args one two");
  std::vector<std::string> want = {"[one]", "[two]",   "file A.TXT",      "file B.TXT",
                                   "three", "level 3", "Label not found", ""};
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(t.text(static_cast<int>(i) + 1).substr(0, want[i].size() + 1), want[i] + " ")
        << i << "\n"
        << t.dump();
}

TEST(Interpreter, TypeStopsAtCtrlZAndRedirectionWritesAndAppends) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "hello\r\nworld\x1ahidden");
  runCommand("type a.txt");
  EXPECT_EQ(t.text(1, 1, 6), "hello ");
  EXPECT_EQ(t.text(2, 1, 6), "world ");
  EXPECT_EQ(t.text(3, 1, 6), std::string(6, ' '));
  runCommand("echo one > out.txt");
  runCommand("echo two>>OUT.TXT");
  runCommand("type a.txt >> out.txt");
  // The blank before ">" is part of ECHO's text, as DOS has it.
  EXPECT_EQ(d.get('C', "OUT.TXT"), "one \r\ntwo\r\nhello\r\nworld");
  runCommand("ver > nul:");
  runCommand("dir > NUL");
  EXPECT_EQ(t.text(4), std::string(80, ' ')) << t.dump();
}

TEST(Interpreter, DirCdMdRdRenAndDriveChange) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "12345");
  d.put('C', "LONG file name.text", "x");
  runCommand("md new");
  EXPECT_TRUE(fs::is_directory(d.host('C', "NEW")));
  runCommand("cd new");
  runCommand("cd");
  EXPECT_EQ(t.text(1, 1, 7), "C:\\NEW ") << t.dump();
  runCommand("cd..");
  runCommand("rd new");
  EXPECT_FALSE(fs::exists(d.host('C', "NEW")));
  runCommand("ren a.txt b.dat");
  EXPECT_EQ(d.get('C', "B.DAT"), "12345");
  t.m.console.cls();
  runCommand("dir");
  EXPECT_TRUE(rowStartsWith(t, " Directory of C:\\")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "B        DAT          5 ")) << t.dump();
  const std::string alias = naturalAlias("LONG file name.text");  // LONG~xxx.TEX
  EXPECT_TRUE(rowStartsWith(t, alias.substr(0, 8) + " TEX ")) << t.dump();
  // The long name in the column right of the time; B.DAT has none.
  for (int r = 1; r <= 25; ++r) {
    if (t.text(r, 1, 9) == alias.substr(0, 8) + " ") {
      EXPECT_EQ(t.text(r, 41, 21), " LONG file name.text ") << t.dump();
    }
    if (t.text(r, 1, 9) == "B        ") {
      EXPECT_EQ(t.text(r, 41, 2), "  ") << t.dump();
    }
  }
  EXPECT_TRUE(rowStartsWith(t, "        2 file(s)              6 bytes")) << t.dump();
  runCommand("d:");
  EXPECT_EQ(d.dos->currentDrive(), 3);
  t.m.console.cls();
  runCommand("dir/b c:\\");
  EXPECT_EQ(t.text(1, 1, 6), "B.DAT ") << t.dump();
  EXPECT_EQ(t.text(2, 1, 20), "LONG file name.text ");  // the long name, not the alias
}

// DIR shows a file of 4 GB and more at its size, and counts it in the total.
TEST(Interpreter, DirShowsSizesFrom4GbUp) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "12345");
  fs::resize_file(d.host('C', "A.TXT"), uintmax_t{5} << 30);  // sparse
  runCommand("dir");
  EXPECT_TRUE(rowStartsWith(t, "A        TXT 5368709120 ")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "        1 file(s)     5368709120 bytes")) << t.dump();
}

TEST(Interpreter, ProgramsAreFoundAndGetTheTailAsArguments) {
  TestMachine t;
  TestDrives d(t);
  installChild(d);
  d.put('C', "WORK/X.TXT", "x");
  runCommand("cd work");
  fs::create_symlink(kChild, d.host('C', "BIN/long program.exe"));
  for (const std::string& line :
       {std::string("c:\\bin\\child args 2- 4- 1992"),
        std::string("C:\\BIN\\CHILD.EXE args a;b /s/f"), std::string("c:\\bin\\Child.com args"),
        std::string("c:\\bin\\child.txt args"),
        "c:\\bin\\" + naturalAlias("long program.exe") + " args alias"})
    runCommand(line);
  EXPECT_EQ(t.text(1, 1, 17), "[2-][4-][1992]   ") << t.dump();
  EXPECT_EQ(t.text(2, 1, 4 + d.host('C', "WORK").size()), "cwd=" + d.host('C', "WORK"));
  EXPECT_EQ(t.text(3, 1, 14), "[a;b][/s/f]   ");
  EXPECT_EQ(t.text(5, 1, 24), "Bad command or file name");
  EXPECT_EQ(t.text(6, 1, 24), "Bad command or file name");
  EXPECT_EQ(t.text(7, 1, 8), "[alias] ");  // a long host name under its short alias
  // On the DOS PATH, and a host program in any case.
  t.m.console.cls();
  runCommand("path c:\\bin;c:\\nosuch");  // lost when the line ends, as in a child interpreter
  runCommand("child args x");
  EXPECT_EQ(t.text(1, 1, 24), "Bad command or file name") << t.dump();
  d.put('C', "WORK/GO.BAT", "@echo off\r\npath c:\\bin\r\nchild args %1 %2\r\necho done\r\n");
  runCommand("go one two");
  EXPECT_EQ(t.text(2, 1, 12), "[one][two]  ") << t.dump();
  EXPECT_EQ(t.text(4, 1, 5), "done ");
  runCommand("PRINTF hi");
  EXPECT_EQ(t.text(5, 1, 3), "hi ") << t.dump();
}

TEST(Interpreter, TheDefaultPathIsTheHomeDirectoryOfTheConfiguredDrive) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "CRV.CFG", "D\r\n");
  fs::create_directories(d.host('D', "CRV310"));
  fs::create_symlink(kChild, d.host('D', "CRV310/CHILD.EXE"));
  runCommand("path");
  runCommand("child args found");
  EXPECT_EQ(t.text(1, 1, 15), "PATH=D:\\CRV310 ") << t.dump();
  EXPECT_EQ(t.text(2, 1, 8), "[found] ");
}

TEST(Interpreter, PipesAndInputRedirectionFeedPrograms) {
  TestMachine t;
  TestDrives d(t);
  installChild(d);
  d.put('C', "IN.TXT", "from a file\r\n");
  runCommand("c:\\bin\\child cat < in.txt");
  EXPECT_EQ(t.text(1, 1, 12), "from a file ") << t.dump();
  // Pipes are for lines the user types at the prompt.
  t.backend.keys("echo through a pipe | c:\\bin\\child cat | c:\\bin\\child cat > out.txt\r")
      .waitText(4, 1, "C:\\>")
      .keys("exit\r");
  try {
    runCommand("");
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\n" << t.dump();
  }
  EXPECT_EQ(d.get('C', "OUT.TXT"), "through a pipe \r\n");
  EXPECT_EQ(runCommand("c:\\bin\\child exit 7"), 7);
}

TEST(Interpreter, BarInAProgramsLineIsTextForTheOneProgramNamed) {
  TestMachine t;
  TestDrives d(t);
  installChild(d);
  // As File Find builds it from a typed name: the finder alone runs, with the bar in its tail.
  runCommand("c:\\bin\\child args x|c:\\bin\\child args pwned > out.txt");
  std::string out = d.get('C', "OUT.TXT");
  EXPECT_EQ(out.substr(0, out.find("\r\n")), "[x|c:\\bin\\child][args][pwned]");
}

TEST(Interpreter, InteractivePromptRunsLinesUntilExit) {
  TestMachine t;
  TestDrives d(t);
  installChild(d);
  d.put('C', "SUB/S.TXT", "s");
  d.put('D', "D.TXT", "d");
  d.put('D', "QUIET.BAT", "@echo off\r\n");
  t.backend.keys("dir /b\r").keys("cd sub\r").keys("\r").keys("d:\r").keys("dir/b\r");
  // Keys typed while a program runs go to the program: wait for the prompt.
  t.backend.keys("c:\\bin\\child args hi\r").waitText(18, 1, "D:\\>").keys("quiet\r");
  t.backend.keys("exit\r");
  try {
    EXPECT_EQ(runCommand(""), 0);
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\n" << t.dump();
  }
  EXPECT_TRUE(t.backend.scriptEmpty());
  EXPECT_EQ(t.text(1, 1, 10), "C:\\>dir /b") << t.dump();
  EXPECT_EQ(t.text(2, 1, 4), "BIN ");
  EXPECT_EQ(t.text(3, 1, 4), "SUB ");
  EXPECT_EQ(t.text(5, 1, 10), "C:\\>cd sub");
  EXPECT_EQ(t.text(7, 1, 10), "C:\\SUB>   ");  // an empty line gives the prompt again
  EXPECT_EQ(t.text(8, 1, 10), "C:\\SUB>d: ");
  EXPECT_EQ(t.text(10, 1, 10), "D:\\>dir/b ");
  EXPECT_EQ(t.text(11, 1, 10), "D.TXT     ");
  EXPECT_EQ(t.text(12, 1, 10), "QUIET.BAT ");
  EXPECT_EQ(t.text(15, 1, 5), "[hi] ");
  EXPECT_EQ(t.text(18, 1, 9), "D:\\>quiet");
  EXPECT_EQ(t.text(20, 1, 8), "D:\\>exit");  // ECHO OFF ended with the batch file
  // The drive and directory chosen stay for the caller.
  EXPECT_EQ(d.dos->currentDrive(), 3);
}

TEST(ReplaceProgram, MissingFileOrDirectoryIsAnErrorReport) {
  TestMachine t;
  TestDrives d(t);
  fs::create_directories(d.host('C', "CRV310"));
  try {
    replaceProgram("C:\\crv310\\crvfm.EXE");
    FAIL() << "returned";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "File not found - C:\\CRV310\\CRVFM.EXE");
  }
  try {
    replaceProgram("D:\\crv310\\crvom");
    FAIL() << "returned";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Path not found - D:\\CRV310\\CRVOM");
  }
}

TEST(ReplaceProgram, RunsTheProgramInThisProcessWithItsArguments) {
  TestMachine t;
  TestDrives d(t);
  fs::create_directories(d.host('C', "CRV310"));
  fs::create_symlink(kChild, d.host('C', "CRV310/CRVOM.EXE"));
  fs::create_directories(d.host('D', "HERE"));
  ASSERT_EQ(d.dos->changeDir("D:\\HERE"), 0);
  d.dos->selectDrive(3);
  std::string out = d.base + "/out.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    (void)f;
    try {
      replaceProgram("C:\\CRV310\\crvom", {"args", "x y"});
    } catch (...) {
    }
    ::_exit(99);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream f(out);
  std::string first, second;
  std::getline(f, first);
  std::getline(f, second);
  EXPECT_EQ(first, "[x y]\r");
  EXPECT_EQ(second, "cwd=" + d.host('D', "HERE") + "\r");
}

// A host program gets the host path of each argument that names a file or
// directory of a drive by its DOS name; nothing else changes.
TEST(HostPrograms, ArgumentsNamingDosFilesBecomeHostPaths) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "WORK/notes.txt", "n");
  d.put('C', "WORK/Report for 1992.txt", "r");
  d.put('D', "X.TXT", "x");
  ASSERT_EQ(d.dos->changeDir("C:\\WORK"), 0);
  std::string work = d.host('C', "WORK");
  Resolved report;
  ASSERT_EQ(d.dos->resolve("Report for 1992.txt", report), 0);
  std::string alias = " " + report.dos.substr(report.dos.rfind('\\') + 1);
  struct Case {
    const char* tail;
    std::vector<std::string> host;  // what a host program gets
  };
  for (const Case& c : std::vector<Case>{
           {" C:\\WORK\\NOTES.TXT", {work + "/notes.txt"}},
           {alias.c_str(), {work + "/Report for 1992.txt"}},
           {" NOTES.TXT", {work + "/notes.txt"}},
           {" notes.txt", {"notes.txt"}},  // already the host's name here
           {" d:x.txt ..\\work", {d.host('D', "X.TXT"), work}},
           {" D:\\", {d.root('D')}},
           // Looks like a path, names nothing: unchanged.
           {" nosuch.txt a/b C:\\NOSUCH\\X", {"nosuch.txt", "a/b", "C:\\NOSUCH\\X"}},
           {" -o NOTES.TXT", {"-o", work + "/notes.txt"}},
           {" *.txt C: . ..", {"*.txt", "C:", ".", ".."}},
           {" / /work /tmp", {"/", "/work", "/tmp"}},
           {" /HOST NOTES.TXT d:x.txt", {"NOTES.TXT", "d:x.txt"}},
       }) {
    EXPECT_EQ(programArguments(c.tail, false), c.host) << c.tail;
    EXPECT_EQ(programArguments(c.tail, true), tailToArgv(c.tail)) << c.tail;
  }
}

// Bare host names and scripts with a "#!" line run as host programs, with
// DOS names turned into host paths; a NAME.EXE of a DOS directory is DOS's.
TEST(HostPrograms, HostProgramsAndScriptsRun) {
  TestMachine t;
  TestDrives d(t);
  installChild(d);
  fs::create_symlink(kChild, d.host('C', "BIN/hostprog"));
  d.put('C', "NOTES.TXT", "n");
  d.put('C', "MK.SH", "#!/bin/sh\necho made \"$1\"\n");
  d.put('C', "PLAIN.SH", "echo no interpreter line\n");
  fs::permissions(d.host('C', "MK.SH"), fs::perms::owner_all);
  fs::permissions(d.host('C', "PLAIN.SH"), fs::perms::owner_all);
  runCommand("c:\\bin\\hostprog args notes.txt");
  runCommand("c:\\bin\\child args notes.txt");
  runCommand("mk.sh notes.txt");
  runCommand("plain.sh");
  std::string notes = d.host('C', "NOTES.TXT");
  EXPECT_EQ(t.text(1, 1, notes.size() + 2), "[" + notes + "]") << t.dump();
  EXPECT_EQ(t.text(3, 1, 12), "[notes.txt] ");
  EXPECT_EQ(t.text(5, 1, 6 + notes.size()), "made " + notes + " ");
  EXPECT_EQ(t.text(6, 1, 24), "Bad command or file name");
}

// Only our own screen programs are handed the screen: a host program, even
// one found as NAME.EXE in a DOS directory, sees neither the variable (not
// even one this program was started with) nor the memory file.
TEST(HostPrograms, NoHostProgramSeesTheScreenHandover) {
  TestMachine t;
  TestDrives d(t, "C");
  d.put('C', "SHOW.SH", "#!/bin/sh\nenv\nls -l /proc/$$/fd\n");
  fs::permissions(d.host('C', "SHOW.SH"), fs::perms::owner_all);
  fs::create_directories(d.host('C', "BIN"));
  fs::create_symlink(d.host('C', "SHOW.SH"), d.host('C', "BIN/SHOW.EXE"));
  ::setenv(kHandoverVariable, "3", 1);
  runCommand("show.sh > script.txt");
  runCommand("c:\\bin\\show > dosdir.txt");
  ::unsetenv(kHandoverVariable);
  for (const char* out : {"SCRIPT.TXT", "DOSDIR.TXT"}) {
    const std::string seen = d.get('C', out);
    EXPECT_NE(seen.find("CORVELLE_PC_SCREEN=1"), std::string::npos) << out << ":\n" << seen;
    EXPECT_EQ(seen.find(kHandoverVariable), std::string::npos) << out << ":\n" << seen;
    EXPECT_EQ(seen.find("memfd:"), std::string::npos) << out << ":\n" << seen;
  }
}

}  // namespace
}  // namespace crv
