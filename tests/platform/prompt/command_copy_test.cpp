#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/dos/dosnames.h"
#include "platform/prompt/command.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestDrives;
using test::TestMachine;
namespace fs = std::filesystem;

const std::string kBlankRow(80, ' ');

bool screenBlank(const TestMachine& t) {
  for (int r = 1; r <= 25; ++r)
    if (t.text(r) != kBlankRow) return false;
  return true;
}

struct JoinCase {
  const char* what;
  const char* a;
  const char* b;
  const char* line;
  const char* file;      // the file to look at afterwards
  const char* expected;  // its contents; nullptr = it must not exist
};

class CopyJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(CopyJoin, BytesOfTheResult) {
  const JoinCase& c = GetParam();
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", c.a);
  d.put('C', "B.TXT", c.b);
  d.put('C', "OLD.TXT", "OLD");
  runCommand(c.line);
  if (c.expected)
    EXPECT_EQ(d.get('C', c.file), c.expected) << c.what;
  else
    EXPECT_FALSE(d.exists('C', c.file)) << c.what;
  EXPECT_TRUE(screenBlank(t)) << c.what << "\n" << t.dump();  // all output went to NUL
  // No temporary file is left behind.
  EXPECT_FALSE(d.exists('C', "CRVCP000.$$$")) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyJoin,
    testing::Values(JoinCase{"text sources end at Ctrl-Z, one Ctrl-Z at the end", "AAA\x1aXX",
                             "BB\x1aYY", "copy a.txt+b.txt c.txt > nul", "C.TXT", "AAABB\x1a"},
                    JoinCase{"text sources without Ctrl-Z", "AAA", "BB",
                             "copy a.txt+b.txt c.txt > nul", "C.TXT", "AAABB\x1a"},
                    JoinCase{"blanks around the plus", "AAA", "BB", "copy a.txt + b.txt c.txt >nul",
                             "C.TXT", "AAABB\x1a"},
                    JoinCase{"/B joins the bytes as they are", "AAA\x1aXX", "BB",
                             "copy /b a.txt+b.txt c.txt > nul", "C.TXT", "AAA\x1aXXBB"},
                    JoinCase{"/B after a name applies to the names after it", "AAA\x1aXX",
                             "BB\x1aYY", "copy a.txt/b+b.txt c.txt > nul", "C.TXT",
                             "AAA\x1aXXBB\x1aYY"},
                    JoinCase{"a missing second source leaves no destination", "AAA", "BB",
                             "copy a.txt+nosuch.txt c.txt > nul", "C.TXT", nullptr},
                    JoinCase{"a missing source leaves an old destination alone", "AAA", "BB",
                             "copy a.txt+nosuch.txt old.txt > nul", "OLD.TXT", "OLD"},
                    JoinCase{"the destination as first source appends", "AAA\x1aXX", "BB",
                             "copy a.txt+b.txt a.txt > nul", "A.TXT", "AAABB\x1a"},
                    JoinCase{"the destination as a later source is refused", "AAA", "BB",
                             "copy a.txt+b.txt b.txt > nul", "B.TXT", "BB"},
                    JoinCase{"no destination: into the first source", "AAA", "BB",
                             "copy a.txt+b.txt > nul", "A.TXT", "AAABB\x1a"},
                    JoinCase{"a plain copy is binary", "AAA\x1aXX", "", "copy a.txt c.txt > nul",
                             "C.TXT", "AAA\x1aXX"},
                    JoinCase{"/A on a plain copy reads text and ends with Ctrl-Z", "AAA\x1aXX", "",
                             "copy /a a.txt c.txt > nul", "C.TXT", "AAA\x1a"},
                    JoinCase{"a wildcard into one file joins", "AAA", "BB",
                             "copy ?.txt c.dat > nul", "C.DAT", "AAABB\x1a"},
                    JoinCase{"a copy onto itself changes nothing", "AAA", "",
                             "copy a.txt a.txt > nul", "A.TXT", "AAA"}));

struct MessageCase {
  const char* line;
  const char* row1;
  const char* row2;
};

class CopyMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(CopyMessages, OnTheScreen) {
  const MessageCase& c = GetParam();
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "AAA");
  d.put('C', "B.TXT", "BB");
  d.put('C', "SUB/X.TXT", "X");
  runCommand(c.line);
  EXPECT_EQ(t.text(1).substr(0, strlen(c.row1)), c.row1) << t.dump();
  EXPECT_EQ(t.text(2).substr(0, strlen(c.row2)), c.row2) << t.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyMessages,
    testing::Values(
        MessageCase{"copy a.txt d:", "        1 file(s) copied", ""},
        MessageCase{"copy a.txt+b.txt c.txt", "A.TXT", "B.TXT"},
        MessageCase{"copy nosuch.txt d:", "File not found - NOSUCH.TXT",
                    "        0 file(s) copied"},
        MessageCase{"copy a.txt+b.txt b.txt", "File cannot be copied onto itself",
                    "        0 file(s) copied"},
        MessageCase{"copy a.txt", "File cannot be copied onto itself", "        0 file(s) copied"},
        MessageCase{"copy a.txt nodir\\x.txt", "Path not found", "        0 file(s) copied"},
        MessageCase{"copy", "Required parameter missing", ""},
        MessageCase{"copy a.txt b.txt c.txt", "Too many parameters - c.txt", ""},
        MessageCase{"copy /q a.txt d:", "Invalid switch - /q", ""}));

TEST(Copy, WildcardsCopyEachFileIntoADirectoryOrAPattern) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "OLD/ONE.TXT", "1\x1a");
  d.put('C', "OLD/TWO.TXT", "2");
  d.put('C', "OLD/SKIP.DAT", "s");
  runCommand("copy c:\\old\\*.txt d:\\ > nul");
  EXPECT_EQ(d.get('D', "ONE.TXT"), "1\x1a");  // each copy is binary
  EXPECT_EQ(d.get('D', "TWO.TXT"), "2");
  EXPECT_FALSE(d.exists('D', "SKIP.DAT"));
  runCommand("copy c:\\old\\*.txt d:\\*.bak");
  EXPECT_EQ(d.get('D', "ONE.BAK"), "1\x1a");
  EXPECT_EQ(d.get('D', "TWO.BAK"), "2");
  EXPECT_EQ(t.text(1, 1, 14), "C:\\OLD\\ONE.TXT") << t.dump();
  EXPECT_EQ(t.text(3, 1, 24), "        2 file(s) copied");
}

// What COPY tells of the copies it finished whole, for Move Directory.
TEST(Copy, TellsWhichCopiesArrivedWhole) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "OLD/ONE.TXT", std::string(70000, '1'));
  d.put('C', "OLD/TWO.TXT",
        "2\x1a"
        "after");
  d.put('C', "OLD/SAME.TXT", "s");
  auto whole = [&](const char* source, const char* copy) {
    return copiedWhole(d.host('C', source), d.host('D', copy));
  };
  runCommand("copy c:\\old\\*.txt d:\\ > nul");
  EXPECT_TRUE(whole("OLD/ONE.TXT", "ONE.TXT"));
  EXPECT_TRUE(whole("OLD/TWO.TXT", "TWO.TXT"));
  EXPECT_FALSE(whole("OLD/ONE.TXT", "TWO.TXT")) << "another file's copy";
  // A copy or a source that changed since is not known to be whole any more.
  d.put('D', "TWO.TXT",
        "2\x1a"
        "late");
  EXPECT_FALSE(whole("OLD/TWO.TXT", "TWO.TXT"));
  d.put('C', "OLD/SAME.TXT", "st");
  EXPECT_FALSE(whole("OLD/SAME.TXT", "SAME.TXT"));
  // A text copy ends at the Ctrl-Z: not the whole source. And each COPY
  // speaks for its own copies only.
  runCommand("copy c:\\old\\two.txt+c:\\old\\same.txt d:\\joined.txt > nul");
  EXPECT_FALSE(copiedWhole(d.host('C', "OLD/TWO.TXT"), d.host('D', "JOINED.TXT")));
  EXPECT_FALSE(whole("OLD/ONE.TXT", "ONE.TXT"));
  runCommand("copy /b c:\\old\\two.txt d:\\bin.txt > nul");
  EXPECT_TRUE(whole("OLD/TWO.TXT", "BIN.TXT"));
}

TEST(Copy, ReadOnlyDestinationIsRefusedAndKept) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "new");
  d.put('C', "RO.TXT", "old");
  ASSERT_EQ(d.dos->setAttributes("C:\\RO.TXT", 0x01), 0);
  runCommand("copy a.txt ro.txt");
  EXPECT_EQ(d.get('C', "RO.TXT"), "old");
  EXPECT_EQ(t.text(1, 1, 13), "Access denied") << t.dump();
}

TEST(Copy, AFullDiskLeavesNoPartialFileAndKeepsTheOldOne) {
  TestMachine t;
  TestDrives d(t);
  test::TempMount mnt(d.root('D'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  d.put('C', "BIG.DAT", std::string(200 * 1024, 'b'));
  d.put('D', "OLD.DAT", "old");
  d.dos->dropCaches();
  runCommand("copy big.dat d:\\old.dat");
  runCommand("copy big.dat d:\\new.dat");
  EXPECT_EQ(t.text(1, 1, 23), "Insufficient disk space") << t.dump();
  EXPECT_EQ(t.text(2, 1, 24), "        0 file(s) copied");
  EXPECT_EQ(d.get('D', "OLD.DAT"), "old");
  EXPECT_FALSE(d.exists('D', "NEW.DAT"));
  EXPECT_FALSE(d.exists('D', "CRVCP000.$$$"));
  // A redirection that the disk cannot take in full says so too.
  runCommand("type big.dat >> d:\\old.dat");
  EXPECT_EQ(t.text(5, 1, 23), "Insufficient disk space") << t.dump();
}

TEST(Copy, DriveFailuresAreReportedInDosWords) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "a");
  d.eject('A');
  runCommand("copy a.txt a:");
  runCommand("dir a:");
  runCommand("del a:*.txt");
  EXPECT_EQ(t.text(1, 1, 25), "Not ready reading drive A") << t.dump();
  EXPECT_EQ(t.text(2, 1, 24), "        0 file(s) copied");
  EXPECT_EQ(t.text(3, 1, 25), "Not ready reading drive A");
  EXPECT_EQ(t.text(4, 1, 25), "Not ready reading drive A");
  test::TempMount mnt(d.root('D'), "tmpfs", "ro");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  d.dos->dropCaches();
  runCommand("copy a.txt d:");
  runCommand("md d:\\new");
  EXPECT_EQ(t.text(5, 1, 35), "Write protect error writing drive D") << t.dump();
  EXPECT_EQ(t.text(7, 1, 35), "Write protect error writing drive D");
}

struct DelCase {
  const char* line;
  const char* answer;
  bool deleted;
};

class DelAll : public testing::TestWithParam<DelCase> {};

TEST_P(DelAll, AsksOnTheScreenEvenWhenOutputGoesToNul) {
  const DelCase& c = GetParam();
  TestMachine t;
  TestDrives d(t);
  d.put('C', "OLD/A.TXT", "a");
  d.put('C', "OLD/B.DAT", "b");
  d.put('C', "OLD/HIDDEN.SYS", "h");
  d.put('C', "OLD/SUB/KEEP.TXT", "k");
  ASSERT_EQ(d.dos->setAttributes("C:\\OLD\\HIDDEN.SYS", 0x02), 0);
  t.backend.keys(c.answer);
  runCommand(c.line);
  EXPECT_EQ(t.text(1, 1, 39), "All files in directory will be deleted!") << t.dump();
  EXPECT_EQ(t.text(2, 1, 20), std::string("Are you sure (Y/N)?") + std::string(c.answer).back());
  EXPECT_EQ(d.exists('C', "OLD/A.TXT"), !c.deleted);
  EXPECT_EQ(d.exists('C', "OLD/B.DAT"), !c.deleted);
  EXPECT_TRUE(d.exists('C', "OLD/HIDDEN.SYS"));  // hidden files are left alone
  EXPECT_TRUE(d.exists('C', "OLD/SUB/KEEP.TXT"));
  EXPECT_TRUE(t.backend.scriptEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DelAll,
                         testing::Values(DelCase{"del c:\\old\\*.* > nul", "Y", true},
                                         DelCase{"del c:\\old\\*.* > nul", "y", true},
                                         DelCase{"del c:\\old\\*.* > nul", "N", false},
                                         DelCase{"del old > nul", "x\rn", false},
                                         DelCase{"erase old\\????????.??? > NUL:", "Y", true}));

TEST(Del, PatternsReadOnlyFilesAndMissingFiles) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "A.TXT", "a");
  d.put('C', "B.TXT", "b");
  d.put('C', "C.DAT", "c");
  d.put('C', "RO.TXT", "r");
  ASSERT_EQ(d.dos->setAttributes("C:\\RO.TXT", 0x01), 0);
  runCommand("del *.txt");
  EXPECT_FALSE(d.exists('C', "A.TXT"));
  EXPECT_FALSE(d.exists('C', "B.TXT"));
  EXPECT_TRUE(d.exists('C', "C.DAT"));
  EXPECT_TRUE(d.exists('C', "RO.TXT"));
  EXPECT_EQ(t.text(1, 1, 22), "Access denied - RO.TXT") << t.dump();
  runCommand("del nosuch.txt");
  EXPECT_EQ(t.text(2, 1, 14), "File not found") << t.dump();
  EXPECT_TRUE(t.backend.scriptEmpty());
}

// A name typed at the prompt means one file, and the copy goes there: an
// alias, a case twin, the destination a source.
TEST(Copy, ANameNeverComesToMeanAnotherFile) {
  const std::string a = naturalAlias("Long File Name A.txt");
  struct Case {
    std::string line;
    const char* file;  // host name
    const char* expected;
  } cases[] = {
      {"copy " + a + "+y.txt " + a + " > nul", "Long File Name A.txt", "AY\x1a"},
      {"copy y.txt " + a + " > nul", "Long File Name A.txt", "Y"},
      {"copy abc.txt+y.txt abc.txt > nul", "ABC.TXT", "upperY\x1a"},
      {"copy y.txt+" + a + " " + a + " > nul", "Long File Name A.txt", "A"},  // refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TestMachine t;
    TestDrives d(t);
    d.put('C', "WORK/Long File Name A.txt", "A");
    d.put('C', "WORK/Long File Name B.txt", "B");
    d.put('C', "WORK/Y.TXT", "Y");
    d.put('C', "WORK/ABC.TXT", "upper");
    d.put('C', "WORK/abc.txt", "lower");
    runCommand("cd work");
    runCommand(c.line);
    EXPECT_EQ(d.get('C', std::string("WORK/") + c.file), c.expected);
    EXPECT_EQ(d.get('C', "WORK/Long File Name B.txt"), "B");
    EXPECT_EQ(d.get('C', "WORK/abc.txt"), "lower");
    EXPECT_EQ(d.get('C', "WORK/Y.TXT"), "Y");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.host('C', "WORK")), {}), 5);
  }
}

// Copies into a directory, and under "*.*", keep the sources' host names;
// a dot file is Hidden and left out, as DOS leaves hidden files.
TEST(Copy, CopiesIntoADirectoryKeepTheirHostNames) {
  for (const char* line : {"copy c:\\old\\*.* d:\\ > nul", "copy c:\\old\\*.* d:\\*.* > nul",
                           "copy c:\\old d: > nul"}) {
    SCOPED_TRACE(line);
    TestMachine t;
    TestDrives d(t);
    d.put('C', "OLD/this is a long name.text", "long");
    d.put('C', "OLD/.dotfile", "dot");
    d.put('C', "OLD/PLAIN.TXT", "plain");
    d.put('D', "this is a long name.txt", "other");
    runCommand(line);
    EXPECT_EQ(d.get('D', "this is a long name.text"), "long");
    EXPECT_FALSE(d.exists('D', ".dotfile"));
    EXPECT_EQ(d.get('D', "PLAIN.TXT"), "plain");
    EXPECT_EQ(d.get('D', "this is a long name.txt"), "other");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.root('D')), {}), 3);
  }
}

TEST(Ren, AWildcardRenamesEveryFileItMatched) {
  TestMachine t;
  TestDrives d(t);
  for (const char* n :
       {"long name one.txt", "long name two.txt", "long name three.txt", "long name four.txt"})
    d.put('C', std::string("W/") + n, n);
  runCommand("ren c:\\w\\*.txt *.bak");
  EXPECT_EQ(t.text(1), kBlankRow) << t.dump();
  int bak = 0;
  for (auto& e : fs::directory_iterator(d.host('C', "W"))) {
    EXPECT_EQ(e.path().extension(), ".BAK") << e.path();
    ++bak;
  }
  EXPECT_EQ(bak, 4);
}

TEST(Del, AWriteProtectedDriveSaysSo) {
  TestMachine t;
  TestDrives d(t);
  d.put('D', "RO/A.TXT", "a");
  test::TempMount mnt(d.host('D', "RO"), "bind");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  runCommand("del d:\\ro\\*.txt");
  EXPECT_EQ(t.text(1, 1, 35), "Write protect error writing drive D") << t.dump();
  EXPECT_TRUE(d.exists('D', "RO/A.TXT"));
}

TEST(Redirection, AHardLinkOutOfAnInsideDriveIsNotWritten) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "OUTSIDE.TXT", "outside");
  d.put('C', "A.TXT", "new");
  ASSERT_EQ(::link(d.host('C', "OUTSIDE.TXT").c_str(), d.host('A', "IN.TXT").c_str()), 0);
  runCommand("type a.txt > a:\\in.txt");
  runCommand("type a.txt >> a:\\in.txt");
  EXPECT_EQ(t.text(1, 1, 13), "Access denied") << t.dump();
  EXPECT_EQ(t.text(2, 1, 13), "Access denied");
  runCommand("copy a.txt a:\\in.txt > nul");
  EXPECT_EQ(d.get('C', "OUTSIDE.TXT"), "outside");
  EXPECT_EQ(d.get('A', "IN.TXT"), "new") << "COPY writes a new file in its place";
}

}  // namespace
}  // namespace crv
