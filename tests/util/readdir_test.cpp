/*
 * Checks directory listing from the raw 43-byte search record up to the text rows a pick list
 * shows. The fixture tests put files on drives backed by host directories, change their attributes
 * or times through DOS calls, and read the outcome back through READDIR and its companion
 * routines. The record decoder is tested apart, on bytes built by hand. Table rows count from 1,
 * and results come back through reference arguments, so several tests preset these to impossible
 * values to prove that they were written.
 */
#include "util/readdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/dos.h"
#include "platform/pc/clock.h"
#include "tests/support/fixture.h"
#include "util/drives.h"
#include "util/filelist.h"

namespace crv {
namespace {

class ReadDirTest : public ::testing::Test {
 protected:
  // The order of these members matters: drives is built on t, and dos is a reference taken from
  // drives, so each must exist before the next.
  test::TestMachine t;
  test::TestDrives drives{t};
  Dos& dos = *drives.dos;

  // Sets the time through an open handle, so the file must exist already. A failed ASSERT leaves
  // only this helper; the calling test runs on.
  void stamp(const std::string& path, const DateTime& when) {
    int h = 0;
    ASSERT_EQ(dos.open(path, openmode::kReadWrite, h), doserr::kOk);
    ASSERT_EQ(dos.setFileTime(h, stampFromEpoch(localToEpoch(when))), doserr::kOk);
    dos.close(h);
  }
};

// Builds the record with attribute at offset 21, time at 22, date at 24, size at 26 and name at
// 30, low bytes first. The name overwrites as many bytes as it has, so the record stays 43 bytes
// long, and a name of up to 12 characters is still followed by a zero byte.
std::string record(uint16_t time, uint16_t date, uint32_t size, int attr, const std::string& name) {
  std::string r(43, '\0');
  r[21] = static_cast<char>(attr);
  r[22] = static_cast<char>(time & 0xFF);
  r[23] = static_cast<char>(time >> 8);
  r[24] = static_cast<char>(date & 0xFF);
  r[25] = static_cast<char>(date >> 8);
  for (int i = 0; i < 4; ++i) r[26 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  r.replace(30, name.size(), name);
  return r;
}

TEST(DirEntry, DecodesTheSearchRecord) {
  // A record of no search: the size field is all there is to read.
  test::TestMachine t;
  test::TestDrives drives(t);
  struct Case {
    int h, m, s, year, month, day;
    const char *time, *date;
  } cases[] = {
      {23, 59, 58, 2015, 12, 31, "11:59:58pm", "12-31-2015"},
      {0, 0, 0, 1980, 1, 1, "12:00:00am", " 1-01-1980"},
      {21, 5, 32, 1992, 1, 5, " 9:05:32pm", " 1-05-1992"},
      {12, 0, 0, 2099, 10, 9, "12:00:00pm", "10-09-2099"},
      {5, 0, 0, 1991, 12, 24, " 5:00:00am", "12-24-1991"},
  };
  // Seconds are packed in units of two, so the cases use even ones. 23:59:58 becomes 23 << 11 | 59
  // << 5 | 29 = BF7Dh, and 12-31-2015 becomes 35 << 9 | 12 << 5 | 31 = 479Fh.
  for (auto& c : cases) {
    auto time = static_cast<uint16_t>(c.h << 11 | c.m << 5 | c.s / 2);
    auto date = static_cast<uint16_t>((c.year - 1980) << 9 | c.month << 5 | c.day);
    DirEntry e;
    DIRENTRY(record(time, date, 512, 0x20, "README.TXT"), e);
    EXPECT_EQ(e.time, c.time);
    EXPECT_EQ(e.date, c.date);
    EXPECT_EQ(e.name, "README.TXT  ");
    EXPECT_EQ(e.size, 512u);
    EXPECT_EQ(e.attr, 0x20);
  }
  DirEntry e;
  // All four size bytes are FFh here, which catches a decoder that sign-extends a char or keeps
  // the size in a signed number.
  DIRENTRY(record(0, 0, 0xFFFFFFFFu, 0x10, "A"), e);
  EXPECT_EQ(e.size, 0xFFFFFFFFu);
  EXPECT_EQ(e.name, "A           ");
  // Each attribute bit has a fixed place in the text, lowest bit first: 22h is 20h + 02h, so A and
  // H show and the other places hold underscores.
  EXPECT_EQ(attrText(0x22), "_H___A");
  EXPECT_EQ(attrText(0x3F), "RHSVDA");
}

TEST_F(ReadDirTest, FillsTheTableAndCountsBeyondIt) {
  // 255 files fill the table exactly and 256 are one too many: the count must go on to 256 while
  // the rows stop at 255.
  for (int n : {255, 256}) {
    std::string dir = "MANY" + std::to_string(n);
    for (int i = 0; i < n; ++i) drives.put('C', dir + "/F" + std::to_string(i) + ".TXT", "xx");
    DirTable table = makeDirTable(255);
    std::string spec = "C:\\" + dir + "\\*.*";
    int count = 0;
    READDIR(spec, table, "A", count);
    EXPECT_EQ(count, n);
    for (int r = 1; r <= 255; ++r) EXPECT_FALSE(table[r][kDirName].empty()) << n << " row " << r;
    EXPECT_EQ(table[255][kDirSize], " 2");
  }
}

TEST_F(ReadDirTest, RowsAndFilter) {
  drives.put('C', "WORK/README.TXT", std::string(512, 'r'));
  drives.put('C', "WORK/HIDDEN.DAT", "h");
  drives.put('C', "WORK/SUB/x");
  stamp("C:\\WORK\\README.TXT", {1991, 12, 24, 5, 0, 0});
  int ok = 0;
  // Setting H alone also takes the archive bit away, which is why HIDDEN.DAT is missing under
  // filter A below.
  SETATTR("C:\\WORK\\HIDDEN.DAT", "H", ok);
  ASSERT_EQ(ok, 1);
  struct Case {
    const char* filter;
    std::vector<std::string> names;
  } cases[] = {
      {"A", {"README.TXT  "}},
      {"H", {"HIDDEN.DAT  "}},
      {"D", {".           ", "..          ", "SUB         "}},
      {"N", {}},
      {"a", {}},  // letters are taken as written
      {"RHSVDA", {".           ", "..          ", "HIDDEN.DAT  ", "README.TXT  ", "SUB         "}},
  };
  for (auto& c : cases) {
    DirTable table = makeDirTable(255);
    std::string spec = "C:\\WORK\\*.*";
    // Starts at -1 so that a filter matching nothing has to store the 0 itself.
    int count = -1;
    READDIR(spec, table, c.filter, count);
    ASSERT_EQ(count, static_cast<int>(c.names.size())) << c.filter;
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(table[i + 1][kDirName], c.names[i]);
    // The row after the last entry must have an empty name, since FILELIST takes that as the end
    // of the table.
    EXPECT_TRUE(table[c.names.size() + 1][kDirName].empty());
  }
  DirTable table = makeDirTable(255);
  std::string spec = "C:\\WORK\\README.TXT";
  int count = 0;
  READDIR(spec, table, "A", count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(table[1][kDirDate], "12-24-1991");
  EXPECT_EQ(table[1][kDirTime], " 5:00:00am");
  EXPECT_EQ(table[1][kDirSize], " 512");
  EXPECT_EQ(table[1][kDirAttr], "_____A");
  // With the archive bit cleared too, the file has no attribute left and can match N.
  SETATTR("C:\\WORK\\README.TXT", "", ok);
  READDIR(spec, table, "N", count);
  EXPECT_EQ(count, 1) << "no attribute bit set: N";
}

// Past a full table READDIR only counts, reading an entry's attributes only
// where the filter needs them: the count must be the one a table with room
// for every entry gives, for every kind of filter.
TEST_F(ReadDirTest, CountsPastAFullTableAsIfEveryEntryWereStored) {
  for (int i = 0; i < 6; ++i) drives.put('C', "MIX/F" + std::to_string(i) + ".TXT");
  for (const char* n : {"HID.TXT", "SYS.TXT", "RO.TXT", "HIDDIR/X", "PLAIN/X", "ARCDIR/X"})
    drives.put('C', std::string("MIX/") + n);
  ASSERT_EQ(dos.setAttributes("C:\\MIX\\HID.TXT", attr::kHidden), doserr::kOk);
  ASSERT_EQ(dos.setAttributes("C:\\MIX\\SYS.TXT", attr::kSystem), doserr::kOk);
  ASSERT_EQ(dos.setAttributes("C:\\MIX\\RO.TXT", attr::kReadOnly), doserr::kOk);
  // Gives the filters with N an entry that has no attribute bit at all.
  ASSERT_EQ(dos.setAttributes("C:\\MIX\\F0.TXT", 0), doserr::kOk);
  ASSERT_EQ(dos.setAttributes("C:\\MIX\\HIDDIR", attr::kHidden), doserr::kOk);
  ASSERT_EQ(dos.setAttributes("C:\\MIX\\ARCDIR", attr::kArchive), doserr::kOk);
  // The links are made on the host side, one to a directory and one to a file, so the counting
  // path also meets entries that are reached through a link.
  std::filesystem::create_directory_symlink(drives.host('C', "MIX/PLAIN"),
                                            drives.host('C', "MIX/TODIR"));
  std::filesystem::create_symlink(drives.host('C', "MIX/F1.TXT"), drives.host('C', "MIX/TOFILE"));
  for (const char* filter : {"RHSAN", "DRHSAN", "D", "A", "N", "H", "HD", "RHSVDA", "V", "x"}) {
    SCOPED_TRACE(filter);
    // Two rows are fewer than the entries of most filters, so few overflows where all has room to
    // spare.
    DirTable all = makeDirTable(255), few = makeDirTable(2);
    std::string spec = "C:\\MIX\\*.*";
    int everything = -1, counted = -1;
    READDIR(spec, all, filter, everything);
    READDIR(spec, few, filter, counted);
    EXPECT_EQ(counted, everything);
    // Rows are compared only as far as both tables can hold them; a filter may match fewer than
    // two entries.
    for (int r = 1; r <= 2 && r <= everything; ++r) EXPECT_EQ(few[r][kDirName], all[r][kDirName]);
  }
}

TEST_F(ReadDirTest, EmptySpecIsTheCurrentDirectory) {
  drives.put('C', "A.TXT");
  drives.put('C', "WORK/B.TXT");
  DirTable table = makeDirTable(255);
  std::string spec;
  int count = 0;
  READDIR(spec, table, "A", count);
  EXPECT_EQ(spec, "C:\\*.*");
  EXPECT_EQ(count, 1);
  int ok = 0;
  DIRCHANGE("C:\\WORK", ok);
  // READDIR wrote the full pattern back into spec, so it must be emptied again to ask for the new
  // current directory.
  spec.clear();
  READDIR(spec, table, "A", count);
  EXPECT_EQ(spec, "C:\\WORK\\*.*");
  EXPECT_EQ(table[1][kDirName], "B.TXT       ");
  // The table still holds B.TXT from the call before, so this failing search shows whether old
  // rows are cleared.
  spec = "C:\\NOPE\\*.*";
  READDIR(spec, table, "A", count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(table[1][kDirName].empty()) << "a table read before shows nothing now";
}

TEST_F(ReadDirTest, FindAndExistence) {
  drives.put('C', "A.TXT");
  drives.put('C', "DIR/x");
  std::string rec;
  int failed = -1;
  FINDFIRST("C:\\*.TXT", rec, failed, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(rec.size(), 43u);
  // FINDNEXT goes on from the state in rec: 1 means no further match, while the one-byte text
  // below is no usable record and gives 2.
  FINDNEXT("", rec, failed, 0);
  EXPECT_EQ(failed, 1);
  std::string bad = "x";
  FINDNEXT("", bad, failed, 0);
  EXPECT_EQ(failed, 2);
  // 63 is 3Fh, all six attribute bits, so the miss is not due to a narrow attribute mask.
  FINDFIRST("C:\\*.DOC", rec, failed, 63);
  EXPECT_EQ(failed, 1);
  struct Case {
    const char* name;
    int exists;
  } cases[] = {{"C:\\A.TXT", 1}, {"c:\\*.txt", 1}, {"C:\\DIR", 1},
               {"C:\\B.TXT", 0}, {"", 0},          {"Q:\\A.TXT", 0}};
  // Wildcards, lower case and directories count as existing; an empty name and a drive that is not
  // there give 0, not an error.
  for (auto& c : cases) {
    int exists = -1;
    FILEEXIST(c.name, exists);
    EXPECT_EQ(exists, c.exists) << c.name;
  }
}

TEST_F(ReadDirTest, GetAndSetAttributes) {
  drives.put('C', "F.TXT");
  drives.put('C', "DIR/x");
  std::string a;
  int ok = -1;
  GETATTR("C:\\F.TXT", a, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(a, "_____A");
  // The letters replace the whole set instead of adding to it, so the A seen above is gone
  // afterwards.
  SETATTR("C:\\F.TXT", "HS", ok);
  ASSERT_EQ(ok, 1);
  GETATTR("C:\\F.TXT", a, ok);
  EXPECT_EQ(a, "_HS___");
  SETATTR("C:\\F.TXT", "xRyA", ok);  // R and A anywhere; H and S go
  ASSERT_EQ(ok, 1);
  GETATTR("C:\\F.TXT", a, ok);
  EXPECT_EQ(a, "R____A");
  SETATTR("C:\\F.TXT", "rhsa", ok);  // lower case letters set nothing
  GETATTR("C:\\F.TXT", a, ok);
  EXPECT_EQ(a, "______");
  // A directory refuses the change, and the text read back shows D alone.
  SETATTR("C:\\DIR", "H", ok);
  EXPECT_EQ(ok, 0);
  GETATTR("C:\\DIR", a, ok);
  EXPECT_EQ(a, "____D_");
  // The preset text proves that a failing GETATTR empties its result.
  a = "junk";
  GETATTR("C:\\NONE.TXT", a, ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(a, "");
  SETATTR("C:\\NONE.TXT", "R", ok);
  EXPECT_EQ(ok, 0);
}

// The search record's size field stops at FFFFFFFFh; the listing shows a
// file of 4 GB and more at its real size (the pick list scales it to fit).
TEST_F(ReadDirTest, FilesFrom4GbUpShowTheirRealSize) {
  drives.put('C', "BIG/SMALL.TXT", "abc");
  for (auto [name, size] :
       {std::pair{"FOUR.DAT", int64_t{4} << 30}, {"FIVE.DAT", int64_t{5} << 30}}) {
    int fd = ::open(drives.host('C', std::string("BIG/") + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Extending the file this way sets its length without writing the data, so gigabytes need not
    // be stored where the file system supports holes.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
  DirTable table = makeDirTable(255);
  std::string spec = "C:\\BIG\\*.*";
  int count = 0;
  READDIR(spec, table, "A", count);
  ASSERT_EQ(count, 3);
  // Rows are expected in name order: FIVE.DAT comes first although FOUR.DAT was made before it.
  EXPECT_EQ(table[1][kDirName], "FIVE.DAT    ");
  EXPECT_EQ(table[1][kDirSize], " 5368709120");
  // 5368709120 / 1024 = 5242880 is still above 999999, so it is divided again to 5120 and gets the
  // unit M.
  EXPECT_EQ(sizeField(table[1][kDirSize], table[1][kDirAttr]), "  5120M");
  EXPECT_EQ(table[2][kDirSize], " 4294967296");
  EXPECT_EQ(table[3][kDirSize], " 3");
}

}  // namespace
}  // namespace crv
