/*
 * Feeds DOS command lines to runCommand and checks the screen, the files on the test drives and
 * the current drive; a second group covers replaceProgram. Each test builds a TestMachine for
 * screen and keys, then a TestDrives on top of it, and tests that start the helper program link it
 * into a drive first. Interactive tests queue their keys before they call runCommand with an empty
 * line, because that call returns only after exit is typed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/command.h"
#include "platform/dosnames.h"
#include "platform/errors.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestDrives;
using test::TestMachine;
namespace fs = std::filesystem;

// The helper's first argument picks what it does: args prints the other arguments in brackets and
// then its working directory, cat copies input to output, and exit ends with the given code.
const std::string kChild = std::string(CRV_BIN_DIR) + "/crvtestchild";

// True when some row of the screen starts with the text.
bool rowStartsWith(const TestMachine& t, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (t.text(r).compare(0, text.size(), text) == 0) return true;
  return false;
}

// The test program on the DOS PATH as C:\BIN\CHILD.EXE, as a product's program
// is linked into its home directory.
void installChild(TestDrives& d) {
  fs::create_directories(d.host('C', "BIN"));
  fs::create_symlink(kChild, d.host('C', "BIN/CHILD.EXE"));
}

// Runs lines that a host shell would split, expand or redirect. The sentinel shows whether
// anything outside the drives was deleted or overwritten, and the screen and OUT.TXT show that the
// special characters arrived as plain text.
TEST(Interpreter, UserTextNeverReachesAHostShellNorLeavesTheDrives) {
  TestMachine t;
  TestDrives d(t);
  installChild(d);
  // A sentinel outside every drive, standing for the user's home.
  std::string home = d.base + "/home";
  fs::create_directories(home);
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before the first command runs.
  std::ofstream(home + "/sentinel") << "keep";
  const char* oldHome = std::getenv("HOME");
  // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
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
  // In "copy x;rm -rf ~ y" the semicolon separates parameters as a blank does: x is the source, rm
  // the target, and -rf is the one too many.
  EXPECT_TRUE(rowStartsWith(t, "Too many parameters - -rf")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "Bad command or file name")) << t.dump();
  EXPECT_TRUE(rowStartsWith(t, "`rm -rf ~` $(touch pwned) ; rm -rf ~")) << t.dump();
  // The bracketed arguments take 16 characters and the line end 2; the nineteenth is the c of
  // "cwd=", whose path depends on where the drives lie and is left out.
  EXPECT_EQ(d.get('C', "OUT.TXT").substr(0, 19), "[~][$HOME][`id`]\r\nc");
  // Nothing new appeared beside the drives.
  for (auto& e : fs::directory_iterator(d.base))
    EXPECT_TRUE(e.path().filename() == "home" || e.path().filename().string().size() == 1)
        << e.path();
}

// The expected text is compared as a prefix of row 1, so blanks at its end count: they prove that
// the message stops there.
struct LineCase {
  const char* line;
  const char* expected;  // the first row of the screen afterwards
};

class InternalMessages : public testing::TestWithParam<LineCase> {};

// Every case starts from a fresh machine, so a line cannot affect the next one. SUB/B.TXT gives MD
// and REN a name already taken and RD a directory that is not empty.
TEST_P(InternalMessages, FirstRow) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "hello\r\nworld\x1ahidden");
  d.put('C', "SUB/B.TXT", "b");
  runCommand(GetParam().line);
  std::string want = GetParam().expected;
  EXPECT_EQ(t.text(1).substr(0, want.size()), want) << GetParam().line << "\n" << t.dump();
}

// ECHO drops just the one separator after its name: of the two blanks before "two", the second is
// still printed.
INSTANTIATE_TEST_SUITE_P(
    Lines, InternalMessages,
    testing::Values(LineCase{"nosuch", "Bad command or file name"},
                    LineCase{"a.txt", "Bad command or file name"}, LineCase{"type a.txt", "hello"},
                    LineCase{"type nosuch.txt", "File not found - NOSUCH.TXT"},
                    LineCase{"type", "Required parameter missing"},
                    LineCase{"echo  two  blanks", " two  blanks"}, LineCase{"echo", "ECHO is on"},
                    LineCase{"cd", "C:\\"}, LineCase{"cd nosuch", "Invalid directory"},
                    LineCase{"cd q:", "Invalid drive   "}, LineCase{"q:", "Invalid drive   "},
                    LineCase{"md sub", "Unable to create directory"},
                    LineCase{"rd sub", "Invalid path, not directory,"},
                    LineCase{"ren a.txt sub", "Duplicate file name or file not found"},
                    LineCase{"ren a.txt c:\\x.txt", "Invalid parameter"},
                    LineCase{"path", "PATH=C:\\CRV310"}, LineCase{"set", "PROMPT=$p$g"},
                    LineCase{"type a.txt > nosuch\\out.txt", "File creation error"},
                    LineCase{"type < nosuch.txt", "File not found"}));

TEST(Interpreter, TypeStopsAtCtrlZAndRedirectionWritesAndAppends) {
  TestMachine t;
  TestDrives d(t);
  // The escape \x1a ends before the h, which is no hex digit, so the file holds Ctrl+Z followed by
  // "hidden". That tail must be missing on the screen and in the redirected copy.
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
  // The null device is taken with or without its colon and in either case; a blank row 4 shows
  // that neither command printed anything.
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
  // The current directory outlives a runCommand call, so the bare cd on the next line reports the
  // one chosen here.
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
  // DIR prints a blank where the alias has its dot, so only the eight characters before the dot
  // are compared, followed by the extension.
  EXPECT_TRUE(rowStartsWith(t, alias.substr(0, 8) + " TEX ")) << t.dump();
  // Five bytes in B.DAT and one in the long-named file make 6.
  EXPECT_TRUE(rowStartsWith(t, "        2 file(s)              6 bytes")) << t.dump();
  runCommand("d:");
  EXPECT_EQ(d.dos->currentDrive(), 3);
  t.m.console.cls();
  runCommand("dir/b c:\\");
  EXPECT_EQ(t.text(1, 1, 6), "B.DAT ") << t.dump();
  EXPECT_EQ(t.text(2, 1, 13), alias + " ");
}

// DIR shows a file of 4 GB and more at its size, and counts it in the total.
TEST(Interpreter, DirShowsSizesFrom4GbUp) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "12345");
  // The 5 is widened before the shift, as 5 << 30 is 5368709120 and does not fit in 32 bits. Its
  // ten digits leave a single blank after the extension in the listing.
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
  // A helper run fills two rows, arguments and working directory, and a refused line one, so the
  // five lines start in rows 1, 3, 5, 6 and 7. The refused ones are Child.com and child.txt:
  // CHILD.EXE does not stand in for another typed extension.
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
  // A PATH set inside a batch file holds for its later lines, so child is found here, though the
  // same change made by a runCommand of its own was lost. %1 and %2 become one and two.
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
  // The file lies on C: but names D, so both the printed path and the search for child must lead
  // to D:\CRV310 while C: is the current drive.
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
  // An exception is turned into a failure with the screen dump, which shows how far the typed
  // lines got.
  try {
    runCommand("");
  } catch (const std::exception& e) {
    FAIL() << e.what() << "\n" << t.dump();
  }
  // The blank before the first bar belongs to ECHO's text and passes through both copies of cat.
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
  // The ">" still redirects, but the bar stays inside the first argument. Had it started a second
  // program, the file would begin with [pwned].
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
  // After a command comes a blank row before the next prompt, after an empty line none: "cd sub"
  // stands in row 5 and the next prompts in rows 7 and 8. Any added output moves the row numbers
  // after it, including the 18 that waitText looks at.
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
  // C: gets the directory and D: does not, which decides between "File not found" and "Path not
  // found". Both reports give the path in upper case.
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
  // Changing the directory of D: does not make D: current, so the drive is selected separately;
  // drives count from A: as 0, which makes D: 3.
  ASSERT_EQ(d.dos->changeDir("D:\\HERE"), 0);
  d.dos->selectDrive(3);
  std::string out = d.base + "/out.txt";
  // On success replaceProgram does not come back, so it runs in a forked child. The child has to
  // leave by _exit, or it would go on to run the remaining tests a second time.
  pid_t pid = ::fork();
  if (pid == 0) {
    // Output is sent to a file before the program is replaced, because the new program inherits
    // the open descriptor.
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
  // Zero comes from the helper itself; 99 would mean that replaceProgram returned or threw.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream f(out);
  std::string first, second;
  std::getline(f, first);
  std::getline(f, second);
  // The argument with a blank arrives whole, in one pair of brackets. getline removes the newline
  // and leaves the carriage return.
  EXPECT_EQ(first, "[x y]\r");
  EXPECT_EQ(second, "cwd=" + d.host('D', "HERE") + "\r");
}

}  // namespace
}  // namespace crv
