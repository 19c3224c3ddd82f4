/*
 * Checks the drive, directory and file calls against host folders standing in for drives A:, C:
 * and D:. The calls report through output parameters, and several tests build on the current drive
 * or directory left by the step before, so the order of steps and table rows matters.
 */
#include "util/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/fixture.h"

namespace crv {
namespace {

class DrivesTest : public ::testing::Test {
 protected:
  // The machine comes before the drives because members are built in this order and the drives
  // take it as argument.
  test::TestMachine t;
  test::TestDrives drives{t};  // A: (floppy), C:, D:
  std::string current() {
    std::string d;
    CURDRIVE(d);
    return d;
  }
};

TEST_F(DrivesTest, ValidDrivesLeaveTheCurrentDriveAlone) {
  int ok = 0;
  SELDRIVE("D", ok);
  std::string list;
  VALDDRIV(list);
  EXPECT_EQ(list, "ACD");
  EXPECT_EQ(current(), "D:");
  drives.eject('A');
  VALDDRIV(list);
  EXPECT_EQ(list, "ACD") << "selecting touches no medium";
  // B: is missing and A: is there; asking about either must not move the current drive.
  int valid = -1;
  DRVVALID("b", valid);
  EXPECT_EQ(valid, 0);
  DRVVALID("a", valid);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(current(), "D:");
}

// A refused text leaves the drive the last successful row selected, so "d:", "" and "Q" still show
// C:.
TEST_F(DrivesTest, SelectDrive) {
  struct Case {
    const char* text;
    int ok;
    const char* after;
  } cases[] = {
      {"d", 1, "D:"}, {"C", 1, "C:"}, {"d:", 0, "C:"},  // the letter alone, nothing else
      {"", 0, "C:"},  {"Q", 0, "C:"}, {"A", 1, "A:"},
  };
  for (auto& c : cases) {
    int ok = -1;
    SELDRIVE(c.text, ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(current(), c.after) << c.text;
  }
}

// Empty text means the current drive, otherwise the first letter picks it and the rest is ignored.
// A drive that does not exist gives an empty text.
TEST_F(DrivesTest, CurrentDirectoryTexts) {
  struct Case {
    const char* in;
    const char* out;
  } before[] = {{"", "C:\\"}, {"d", "D:\\"}, {"D:\\ANY", "D:\\"}, {"q", ""}, {"#", ""}};
  for (auto& c : before) {
    std::string d = c.in;
    CURDIR(d);
    EXPECT_EQ(d, c.out) << c.in;
  }
  drives.put('C', "WORK/SUB/x");
  int ok = 0;
  DIRCHANGE("c:\\work\\sub", ok);
  ASSERT_EQ(ok, 1);
  std::string d;
  CURDIR(d);
  EXPECT_EQ(d, "C:\\WORK\\SUB");
  d = "c";
  CURDIR(d);
  EXPECT_EQ(d, "C:\\WORK\\SUB");
}

TEST_F(DrivesTest, FreeSpace) {
  std::string d;
  uint64_t total = 0, free = 0, used = 0;
  DRVFREE(d, total, free, used);
  // DRVFREE also writes the drive it used back into the empty argument.
  EXPECT_EQ(d, "C:");
  EXPECT_GT(total, 0u);
  EXPECT_EQ(used, total - free);
  uint64_t tc = 0, spc = 0, bps = 0, fc = 0;
  DISKINFO(d, tc, spc, bps, fc);
  EXPECT_GT(tc, 32767u) << "a host file system has many clusters";
  EXPECT_EQ(total, tc * spc * bps);
  // For a missing drive DRVFREE gives zeros, while DISKINFO signals it with FFFFh sectors per
  // cluster.
  d = "Q";
  DRVFREE(d, total, free, used);
  EXPECT_EQ(total + free + used, 0u);
  DISKINFO(d, tc, spc, bps, fc);
  EXPECT_EQ(spc, 0xFFFFu);
}

TEST_F(DrivesTest, DirectoryAndFileCalls) {
  drives.put('C', "GONE.TXT");
  // Made read-only on the host just below. The host's own unlink goes by the folder's permissions,
  // so the refusal expected later has to come from FILEDELETE.
  drives.put('C', "RO.TXT");
  ::chmod(drives.host('C', "RO.TXT").c_str(), 0444);
  using Call = void (*)(const std::string&, int&);
  // The rows form one sequence: C:\NEW cannot be removed while it is the current directory, goes
  // once "\" is current, and a second removal fails.
  struct Case {
    Call call;
    const char* text;
    int ok;
  } cases[] = {
      {DIRMAKE, "c:\\new", 1},
      {DIRMAKE, "C:\\NEW", 0},
      {DIRMAKE, "", 0},
      {DIRCHANGE, "c:\\new", 1},
      {DIRREMOVE, "C:\\NEW", 0},
      {DIRCHANGE, "\\", 1},
      {DIRREMOVE, "c:\\new", 1},
      {DIRREMOVE, "c:\\new", 0},
      {DIRCHANGE, "c:\\none", 0},
      {FILEDELETE, "c:\\gone.txt", 1},
      {FILEDELETE, "C:\\GONE.TXT", 0},
      {FILEDELETE, "c:\\ro.txt", 0},
      {FILEDELETE, "", 0},
      {DIRCHANGE, "", 0},
  };
  int i = 0;
  for (auto& c : cases) {
    int ok = -1;
    c.call(c.text, ok);
    EXPECT_EQ(ok, c.ok) << "case " << i << " " << c.text;
    ++i;
  }
  EXPECT_FALSE(drives.exists('C', "NEW"));
  EXPECT_TRUE(drives.exists('C', "RO.TXT"));
  int ok = 0;
  DIRMAKE("c:\\made", ok);
  EXPECT_TRUE(drives.exists('C', "MADE")) << "names are upper-cased";
}

}  // namespace
}  // namespace crv
