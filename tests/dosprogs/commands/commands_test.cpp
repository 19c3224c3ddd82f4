// The external commands of our DOS, run as a user runs them: through the
// command interpreter, as real programs in the PC screen, on test drives.
#include "dosprogs/commands/commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/prompt/command.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestDrives;
using test::TestMachine;
namespace fs = std::filesystem;

// The test's drives, also for the programs the interpreter starts (they
// read the drive map from the environment as any of our programs does).
struct Drives {
  explicit Drives(TestMachine& t) : d(t) {
    std::string map = "A=" + d.root('A') + ":floppy;C=" + d.root('C') + ";D=" + d.root('D');
    ::setenv("CORVELLE_DRIVES", map.c_str(), 1);
    ::setenv("CORVELLE_STATE", (d.base + "/state").c_str(), 1);
  }
  ~Drives() {
    ::unsetenv("CORVELLE_DRIVES");
    ::unsetenv("CORVELLE_STATE");
  }
  TestDrives d;
};

// The DOS name the drive layer lists a host file under ("C:\\WORK\\REPO~VPW.TXT").
std::string dosName(Drives& w, const std::string& path) {
  Resolved r;
  EXPECT_EQ(w.d.dos->resolve(path, r), 0) << path;
  return r.dos;
}

// What a command line wrote, redirected into a file on A: (out of the way
// of the listings) and read back.
std::string output(Drives& w, const std::string& line) {
  runCommand(line + " > A:\\OUT.TXT");
  std::string out = w.d.get('A', "OUT.TXT");
  w.d.dos->remove("A:\\OUT.TXT");
  return out;
}

struct OutCase {
  const char* line;
  const char* out;
};

class Outputs : public testing::TestWithParam<OutCase> {};

TEST_P(Outputs, AsDosWritesThem) {
  TestMachine t;
  Drives w(t);
  w.d.put('C', "NOTES.TXT",
          "one\r\ntwo\r\nThree TWO\r\n\x1a"
          "after the end");
  w.d.put('C', "OTHER.TXT", "no\r\n");
  w.d.put('C', "SUB/B.TXT", "one\r\n2\r\nThree TWO\r\n");
  w.d.put('C', "SUB/DEEP/C.DAT", "c");
  EXPECT_EQ(output(w, GetParam().line), GetParam().out) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Outputs,
    testing::Values(
        OutCase{"find \"two\" notes.txt", "\r\n---------- NOTES.TXT\r\ntwo\r\n"},
        OutCase{"find /c \"two\" notes.txt", "\r\n---------- NOTES.TXT: 1\r\n"},
        OutCase{"find /c /i \"two\" notes.txt other.txt",
                "\r\n---------- NOTES.TXT: 2\r\n\r\n---------- OTHER.TXT: 0\r\n"},
        OutCase{"find /v /n \"two\" notes.txt",
                "\r\n---------- NOTES.TXT\r\n[1]one\r\n[3]Three TWO\r\n"},
        OutCase{"find \"a \"\"quote\"\"\" notes.txt", "\r\n---------- NOTES.TXT\r\n"},
        OutCase{"find two notes.txt", "FIND: Parameter format not correct\r\n"},
        OutCase{"find /q \"two\" notes.txt", "FIND: Invalid switch\r\n"},
        OutCase{"find \"two\" nosuch.txt", "File not found - NOSUCH.TXT\r\n"},
        OutCase{"find /c \"e\" < notes.txt", "2\r\n"},
        OutCase{"sort < notes.txt", "one\r\nThree TWO\r\ntwo\r\n"},
        OutCase{"sort /r notes.txt", "two\r\nThree TWO\r\none\r\n"},
        OutCase{"sort /+2 < notes.txt", "Three TWO\r\none\r\ntwo\r\n"},
        OutCase{"sort /x < notes.txt", "Invalid switch - /X\r\n"},
        OutCase{"attrib notes.txt", "A          C:\\NOTES.TXT\r\n"},
        OutCase{"attrib +q notes.txt", "Parameter format not correct - +q\r\n"},
        OutCase{"attrib /s *.dat", "A          C:\\SUB\\DEEP\\C.DAT\r\n"},
        OutCase{"attrib nosuch.txt", "File not found - NOSUCH.TXT\r\n"},
        OutCase{"tree /a", "Directory PATH listing\r\nC:\\\r\n\\---SUB\r\n    \\---DEEP\r\n"},
        OutCase{"tree sub /f /a",
                "Directory PATH listing\r\nC:\\SUB\r\n|   B.TXT\r\n|\r\n\\---DEEP\r\n"
                "        C.DAT\r\n    \r\n"},
        OutCase{"tree sub\\deep",
                "Directory PATH listing\r\nC:\\SUB\\DEEP\r\nNo subdirectories exist\r\n"},
        OutCase{"tree nosuch", "Invalid path - NOSUCH\r\n"},
        OutCase{
            "fc notes.txt notes.txt",
            "Comparing files NOTES.TXT and NOTES.TXT\r\nFC: no differences encountered\r\n\r\n"},
        OutCase{"fc notes.txt sub\\b.txt",
                "Comparing files NOTES.TXT and SUB\\B.TXT\r\n***** NOTES.TXT\r\none\r\ntwo\r\n"
                "Three TWO\r\n***** SUB\\B.TXT\r\none\r\n2\r\nThree TWO\r\n*****\r\n\r\n"},
        OutCase{"fc /n notes.txt other.txt",
                "Comparing files NOTES.TXT and OTHER.TXT\r\n***** NOTES.TXT\r\n1:  one\r\n"
                "2:  two\r\n3:  Three TWO\r\n***** OTHER.TXT\r\n1:  no\r\n*****\r\n\r\n"},
        OutCase{"fc /b notes.txt sub\\b.txt",
                "Comparing files NOTES.TXT and SUB\\B.TXT\r\n00000005: 74 32\r\n00000006: 77 0D\r\n"
                "00000007: 6F 0A\r\n00000008: 0D 54\r\n00000009: 0A 68\r\n0000000A: 54 72\r\n"
                "0000000B: 68 65\r\n0000000C: 72 65\r\n0000000D: 65 20\r\n0000000E: 65 54\r\n"
                "0000000F: 20 57\r\n00000010: 54 4F\r\n00000011: 57 0D\r\n00000012: 4F 0A\r\n"
                "FC: NOTES.TXT longer than SUB\\B.TXT\r\n\r\n"},
        OutCase{"fc notes.txt", "FC: Insufficient number of file specifications\r\n"},
        OutCase{"fc notes.txt nosuch.txt",
                "FC: cannot open NOSUCH.TXT - No such file or directory\r\n"}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

TEST(Attrib, ChangesWhatDirAndTheDriveLayerSee) {
  TestMachine t;
  Drives w(t);
  w.d.put('C', "X.TXT", "x");
  w.d.put('C', "H.TXT", "h");
  runCommand("attrib +h h.txt");
  runCommand("attrib +r -a x.txt");
  uint8_t a = 0;
  ASSERT_EQ(w.d.dos->getAttributes("C:\\X.TXT", a), 0);
  EXPECT_EQ(a, attr::kReadOnly);
  ASSERT_EQ(w.d.dos->getAttributes("C:\\H.TXT", a), 0);
  EXPECT_EQ(a, attr::kHidden | attr::kArchive);
  EXPECT_EQ(output(w, "dir /b"), "X.TXT\r\n");
  // A hidden file keeps its attributes unless H is named.
  EXPECT_EQ(output(w, "attrib +r h.txt"), "Not resetting hidden file C:\\H.TXT\r\n");
  EXPECT_EQ(output(w, "attrib -h h.txt"), "");
  EXPECT_EQ(output(w, "dir /b /on"), "H.TXT\r\nX.TXT\r\n");
  EXPECT_EQ(output(w, "attrib"), "A          C:\\H.TXT\r\n     R     C:\\X.TXT\r\n");
}

TEST(Xcopy, CopiesATreeKeepingLongNames) {
  TestMachine t;
  Drives w(t);
  w.d.put('C', "WORK/Report for 1992.txt", "report");
  w.d.put('C', "WORK/A.TXT", "a");
  w.d.put('C', "WORK/Sub Dir/deep name.txt", "deep");
  fs::create_directories(w.d.host('C', "WORK/EMPTY"));
  std::string report = dosName(w, "C:\\WORK\\Report for 1992.txt");
  std::string deep = dosName(w, "C:\\WORK\\Sub Dir\\deep name.txt");
  std::string out = output(w, "xcopy c:\\work d:\\work\\ /s");
  EXPECT_EQ(out, "Reading source file(s)...\r\nC:\\WORK\\A.TXT\r\n" + report + "\r\n" + deep +
                     "\r\n        3 File(s) copied\r\n");
  EXPECT_EQ(w.d.get('D', "WORK/Report for 1992.txt"), "report");
  EXPECT_EQ(w.d.get('D', "WORK/Sub Dir/deep name.txt"), "deep");
  EXPECT_FALSE(fs::exists(w.d.host('D', "WORK/EMPTY")));  // /S leaves empty ones out
  output(w, "xcopy c:\\work d:\\work /s /e");
  EXPECT_TRUE(fs::is_directory(w.d.host('D', "WORK/EMPTY")));
  // /D:date: only what changed on or after the date.
  w.d.put('C', "WORK/A.TXT", "changed");
  fs::last_write_time(w.d.host('C', "WORK/A.TXT"),
                      std::chrono::file_clock::from_sys(std::chrono::sys_seconds{
                          std::chrono::sys_days{std::chrono::year{1995} / 6 / 1}}));
  out = output(w, "xcopy c:\\work\\*.txt d:\\work /d:01-01-2000");
  EXPECT_EQ(out.substr(out.find("\r\n") + 2, report.size() + 5), report + "\r\n   ");
  EXPECT_EQ(w.d.get('D', "WORK/A.TXT"), "a");
  EXPECT_EQ(output(w, "xcopy c:\\work c:\\work\\sub /s"), "Cannot perform a cyclic copy\r\n");
  EXPECT_EQ(output(w, "xcopy c:\\nosuch\\x d:\\"), "Path not found - C:\\NOSUCH\\X\r\n");
}

// /P asks for each file; /V reads each copy back.
TEST(Xcopy, AsksForEachFileAndVerifies) {
  TestMachine t;
  Drives w(t);
  w.d.put('C', "WORK/A.TXT", "a");
  w.d.put('C', "WORK/B.TXT", "b");
  fs::create_directories(w.d.host('D', "X"));
  t.backend.keys("xcopy c:\\work d:\\x /p /v\r").waitText(3, 1, "C:\\WORK\\A.TXT (Y/N)?");
  t.backend.keys("y").waitText(5, 1, "C:\\WORK\\B.TXT (Y/N)?").keys("n");
  t.backend.waitText(6, 1, "        1 File(s) copied").waitText(8, 1, "C:\\>").keys("exit\r");
  runCommand("");
  EXPECT_EQ(t.text(4, 1, 14), "C:\\WORK\\A.TXT ") << t.dump();
  EXPECT_EQ(w.d.get('D', "X/A.TXT"), "a");
  EXPECT_FALSE(w.d.exists('D', "X/B.TXT"));
}

TEST(MoveAndDeltree, MoveKeepsNamesDeltreeAsksFirst) {
  TestMachine t;
  Drives w(t);
  w.d.put('C', "Long name.txt", "l");
  w.d.put('C', "B.TXT", "b");
  fs::create_directories(w.d.host('D', "IN"));
  std::string alias = dosName(w, "C:\\Long name.txt");
  EXPECT_EQ(output(w, "move " + alias + " d:\\in"),
            alias + " => D:\\IN\\" + alias.substr(3) + " [ok]\r\n");
  EXPECT_EQ(w.d.get('D', "IN/Long name.txt"), "l");
  EXPECT_FALSE(w.d.exists('C', "Long name.txt"));
  EXPECT_EQ(output(w, "move b.txt c.txt"), "C:\\B.TXT => C:\\C.TXT [ok]\r\n");
  EXPECT_EQ(w.d.get('C', "C.TXT"), "b");
  EXPECT_EQ(output(w, "move x.txt y.txt z"), "Cannot move multiple files to a single file\r\n");
  // DELTREE removes hidden and read-only files too, after the question.
  w.d.put('D', "IN/SUB/RO.TXT", "r");
  ASSERT_EQ(w.d.dos->setAttributes("D:\\IN\\SUB\\RO.TXT", attr::kReadOnly | attr::kHidden), 0);
  t.backend.keys("deltree d:\\in\r").waitText(2, 1, "Delete directory").keys("n");
  t.backend.waitText(4, 1, "C:\\>").keys("deltree d:\\in\r").waitText(5, 1, "Delete");
  t.backend.keys("y").waitText(6, 1, "Deleting D:\\IN...").waitText(8, 1, "C:\\>").keys("exit\r");
  runCommand("");
  EXPECT_EQ(t.text(2, 1, 59), "Delete directory \"D:\\IN\" and all its subdirectories? [yn] n")
      << t.dump();
  EXPECT_FALSE(fs::exists(w.d.host('D', "IN")));
  EXPECT_EQ(output(w, "deltree c:\\"), "Invalid path - C:\\\r\n");
}

// A linked directory inside the tree goes as the link: what it leads to,
// here a directory of another drive, keeps every file.
TEST(MoveAndDeltree, DeltreeRemovesALinkedDirectoryAsTheLinkOnly) {
  TestMachine t;
  Drives w(t);
  w.d.put('D', "KEEP/PRECIOUS.TXT", "p");
  w.d.put('C', "TREE/A.TXT", "a");
  fs::create_directory_symlink(w.d.host('D', "KEEP"), w.d.host('C', "TREE/LINK"));
  EXPECT_EQ(output(w, "deltree /y c:\\tree"), "Deleting C:\\TREE...\r\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(w.d.host('C', "TREE"))));
  EXPECT_EQ(w.d.get('D', "KEEP/PRECIOUS.TXT"), "p");
  // The link named itself: the same.
  fs::create_directory_symlink(w.d.host('D', "KEEP"), w.d.host('C', "LINK2"));
  EXPECT_EQ(output(w, "deltree /y c:\\link2"), "Deleting C:\\LINK2...\r\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(w.d.host('C', "LINK2"))));
  EXPECT_EQ(w.d.get('D', "KEEP/PRECIOUS.TXT"), "p");
}

// Long names at the prompt: a name in double quotes is one argument of
// every command, internal or a program of ours, and a new name typed in
// quotes is made as typed; a long name without blanks is found unquoted;
// a typed name in either case of code page 437 finds its file.
struct QuotedCase {
  const char* line;
  const char* check;  // a line run after it whose output holds `shows`
  const char* shows;
  const char* made;  // a host entry there afterwards (with `content` if a file)
  const char* gone;  // a host entry no longer there
  const char* content;
  QuotedCase(const char* l, const char* c, const char* s, const char* m = nullptr,
             const char* g = nullptr, const char* text = nullptr)
      : line(l), check(c), shows(s), made(m), gone(g), content(text) {}
};

class QuotedNames : public testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedNames, OneArgumentEachAndNewNamesAsTyped) {
  const QuotedCase& c = GetParam();
  TestMachine t;
  Drives w(t);
  w.d.put('C', "My Long Name.txt", "long\r\n");
  w.d.put('C', "old notes.txt", "notes of old\r\n");
  w.d.put('C', "other notes.txt", "other notes\r\n");
  w.d.put('C', "readme.markdown", "# read me\r\n");
  w.d.put('C', "caf\xc3\xa9.txt", "au lait\r\n");
  w.d.put('C', "Program Files/read me.txt", "inside\r\n");
  fs::create_directories(w.d.host('C', "PROJ"));
  fs::create_directories(w.d.host('C', "Empty Dir"));
  // A line with its own redirection is run as it is.
  std::string out;
  if (std::string_view(c.line).find('>') != std::string_view::npos)
    runCommand(c.line);
  else
    out = output(w, c.line);
  if (c.check) {
    const std::string then = output(w, c.check);
    EXPECT_NE(then.find(c.shows), std::string::npos) << c.line << "\n" << then;
  } else if (c.shows) {
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.line << "\n" << out;
  }
  if (c.made) {
    EXPECT_TRUE(fs::exists(w.d.host('C', c.made))) << c.line << "\n" << out;
    if (c.content) {
      EXPECT_EQ(w.d.get('C', c.made), c.content) << c.line;
    }
  }
  if (c.gone) {
    EXPECT_FALSE(fs::exists(w.d.host('C', c.gone))) << c.line << "\n" << out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, QuotedNames,
    testing::Values(
        QuotedCase{"copy \"My Long Name.txt\" PROJ", nullptr, "1 file(s) copied",
                   "PROJ/My Long Name.txt", nullptr, "long\r\n"},
        QuotedCase{"copy \"My Long Name.txt\" \"Second Copy.txt\"", nullptr, nullptr,
                   "Second Copy.txt", nullptr, "long\r\n"},
        QuotedCase{"copy \"My Long Name.txt\"+\"old notes.txt\" \"Both Of Them.txt\"", nullptr,
                   nullptr, "Both Of Them.txt", nullptr, "long\r\nnotes of old\r\n\x1a"},
        QuotedCase{"cd \"Program Files\"", "type \"read me.txt\"", "inside"},
        QuotedCase{"cd \"C:\\Program Files\"", "cd", "C:\\PROG~"},
        QuotedCase{"type \"Program Files\\read me.txt\"", nullptr, "inside"},
        QuotedCase{"del \"old notes.txt\"", nullptr, nullptr, nullptr, "old notes.txt"},
        QuotedCase{"ren \"old notes.txt\" \"New Notes.txt\"", nullptr, nullptr, "New Notes.txt",
                   "old notes.txt", "notes of old\r\n"},
        QuotedCase{"ren \"old*.txt\" \"*.bak\"", "dir /b \"old*.bak\"", "OLDN~4KM.BAK"},
        QuotedCase{"md \"New Folder\"", nullptr, nullptr, "New Folder"},
        QuotedCase{"rd \"Empty Dir\"", nullptr, nullptr, nullptr, "Empty Dir"},
        QuotedCase{"echo made > \"Echo Out.txt\"", nullptr, nullptr, "Echo Out.txt", nullptr,
                   "made \r\n"},
        QuotedCase{"attrib +r \"old notes.txt\"", "attrib \"old notes.txt\"", "R     C:\\OLDN~"},
        QuotedCase{"xcopy \"Program Files\" \"PROJ\"", nullptr, nullptr, "PROJ/read me.txt"},
        QuotedCase{"move \"old notes.txt\" PROJ", nullptr, nullptr, "PROJ/old notes.txt",
                   "old notes.txt"},
        QuotedCase{"find \"old\" \"old notes.txt\"", nullptr, "notes of old"},
        QuotedCase{"fc \"old notes.txt\" \"other notes.txt\"", nullptr, "other notes"},
        // Unquoted, a long name without blanks is found by its host name.
        QuotedCase{"type readme.markdown", nullptr, "# read me"},
        QuotedCase{"copy readme.markdown proj", nullptr, nullptr, "PROJ/readme.markdown"},
        // The typed bytes are code page 437: e acute is 82h, its capital 90h.
        QuotedCase{"type caf\x82.txt", nullptr, "au lait"},
        QuotedCase{"TYPE CAF\x90.TXT", nullptr, "au lait"},
        QuotedCase{"type \"caf\x82.txt\"", nullptr, "au lait"},
        // DIR /B lists the long name.
        QuotedCase{"dir /b \"My Long Name.txt\"", nullptr, "My Long Name.txt\r\n"}));

// TYPE into MORE: a screen at a time, a key for the next.
TEST(More, PagesItsInputInThePcScreen) {
  TestMachine t;
  Drives w(t);
  std::string big;
  for (int i = 1; i <= 30; ++i) big += "line " + std::to_string(i) + "\r\n";
  w.d.put('C', "BIG.TXT", big);
  t.backend.keys("type big.txt | more\r").waitText(25, 1, "-- More --").keys(" ");
  t.backend.waitText(25, 1, "C:\\>").keys("exit\r");
  runCommand("");
  int more = 1;
  while (more < 25 && t.text(more, 1, 10) != "-- More --") ++more;
  ASSERT_LT(more, 25) << t.dump();
  EXPECT_EQ(t.text(more - 1, 1, 8), "line 24 ") << t.dump();
  EXPECT_EQ(t.text(more + 1, 1, 8), "line 25 ") << t.dump();
  EXPECT_EQ(t.text(more + 6, 1, 8), "line 30 ") << t.dump();
}

// TYPE and MORE show a UTF-8 text on the PC screen in the code page (a
// stand-in where it has no character), a code page 437 text as it is; into
// a file every byte goes on unchanged.
TEST(TypeAndMore, ShowUtf8OnTheScreenAndPassTheBytesOn) {
  struct {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x82\xac \xc3\xbc\r\n", "caf\x82 ? \x81"},
      {"caf\x82 \x81\r\n", "caf\x82 \x81"},
      {"\xef\xbb\xbfna\xc3\xafve\r\n", "na\x8bve"},
  };
  for (const char* command : {"type", "more"}) {
    for (auto& c : cases) {
      TestMachine t;
      Drives w(t);
      w.d.put('C', "X.TXT", c.bytes);
      runCommand(std::string(command) + " x.txt");
      const std::string shown = c.shown;
      EXPECT_EQ(t.text(1, 1, static_cast<int>(shown.size()) + 1), shown + " ")
          << command << " " << c.bytes << "\n"
          << t.dump();
      EXPECT_EQ(output(w, std::string(command) + " x.txt"), c.bytes) << command;
    }
  }
}

TEST(Mem, ShowsDosTable) {
  TestMachine t;
  Drives w(t);
  std::string out = output(w, "mem");
  EXPECT_EQ(out.substr(0, 13), "\r\nMemory Type") << out;
  EXPECT_NE(out.find("Largest executable program size       640K (655,360 bytes)"),
            std::string::npos)
      << out;
}

// The table's columns line up whatever the host's memory: DOS's nine
// characters up to 9,999,999K (about 9.5 GB), all of them wider beyond.
TEST(Mem, ColumnsFitTheHostsMemory) {
  struct Case {
    uint64_t totalK, availK;
    const char* xms;  // the Extended (XMS) row
  } cases[] = {
      {4u << 20, 3u << 20, "Extended (XMS)   4,193,280K 1,047,552K 3,145,728K"},
      {24677036 + 1024, 17336356, "Extended (XMS)   24,677,036K  7,340,680K 17,336,356K"},
      {2ull << 30, 1ull << 30, "Extended (XMS)   2,147,482,624K 1,073,740,800K 1,073,741,824K"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = doscmd::memTable(c.totalK, c.availK);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[6], c.xms);
    if (c.totalK < 10000000) {  // nine characters are enough
      EXPECT_EQ(lines[1], "Memory Type          Total  =    Used  +    Free");
      EXPECT_EQ(lines[3], "Conventional           640K         0K       640K");
    }
    // Every figure's K under the end of a divider's dashes, the headings'
    // last letters one before.
    const std::string& divider = lines[2];
    std::vector<size_t> ends;
    for (size_t i = 0; i < divider.size(); ++i)
      if (divider[i] == '-' && (i + 1 == divider.size() || divider[i + 1] == ' '))
        ends.push_back(i);
    ASSERT_EQ(ends.size(), 4u) << divider;
    const size_t width = ends[1] - ends[0] - 2;  // of each figure
    EXPECT_EQ(lines[7], divider);
    for (size_t col = 1; col < 4; ++col) {
      EXPECT_EQ(lines[1][ends[col] - 1], col == 1 ? 'l' : col == 2 ? 'd' : 'e') << lines[1];
      for (size_t row : {3, 4, 5, 6, 8, 10}) {
        ASSERT_GT(lines[row].size(), ends[col]) << lines[row];
        EXPECT_EQ(lines[row][ends[col]], 'K') << lines[row];
        EXPECT_NE(lines[row][ends[col] - 1], ' ') << lines[row];
        EXPECT_EQ(lines[row][ends[col] - width - 1], ' ') << lines[row];
      }
    }
  }
}

}  // namespace
}  // namespace crv
