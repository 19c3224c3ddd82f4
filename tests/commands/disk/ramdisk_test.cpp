#include "commands/disk/ramdisk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/pc/errors.h"
#include "shell/crv10.h"
#include "tests/commands/disk/rig.h"
#include "tests/support/fixture.h"

namespace crv::test {
namespace {

const std::string kBefore = "FILES=30\r\nBUFFERS=20\r\n";
const std::string kNotice1 = "You will have to reboot the system after";
const std::string kNotice2 = "this operation in order to use the drive.";

struct RamCase {
  std::string keys;
  const char* added;      // the line appended, "" for none
  const char* shownSize;  // the size in the parameter box, nullptr for no box
};

// Each case: the warning's answer, the driver, then the typed lines. A
// question the command should not ask would run the script dry.
TEST(RamDrive, AppendsTheDriversDeviceLine) {
  const RamCase cases[] = {
      {"y1 360 \rN\rY\r", "DEVICE = VDISK.SYS 360 512 2 /E", "360"},
      {"Y1360\rY\r", "DEVICE = VDISK.SYS 360 512 2 /A", "360"},
      {"x1360\ry\r", "DEVICE = VDISK.SYS 360 512 2 /A", "360"},
      {"y1360\rn\rn\r", "DEVICE = VDISK.SYS 360 512 2 ", "360"},
      {"y1360\rn\rmaybe\r", "DEVICE = VDISK.SYS 360 512 2 ", "360"},
      {"y1lots\rperhaps\r", "DEVICE = VDISK.SYS lots 512 2 ", "lots"},
      {"y22048\r", "DEVICE = RAMDRIVE.SYS 2048", nullptr},
      {"y2  64 \r", "DEVICE = RAMDRIVE.SYS 64", nullptr},
      {"y3", "", nullptr},
      {"y\r", "", nullptr},
  };
  for (const RamCase& c : cases) {
    TestMachine t;
    TestDrives d(t);
    d.put('C', "CONFIG.SYS", kBefore);
    CRV10START();
    t.backend.keys(c.keys);
    if (c.shownSize) {
      const std::string params =
          std::string(c.shownSize) + " kilobytes; 512 sectors; 2 directory entries.";
      t.backend.waitText(4, centreCol("The RAM disk has the following parameters:"), "The RAM")
          .waitText(5, centreCol(params), params)
          .advance(2000);
    }
    t.backend.waitText(7, centreCol(kNotice1), kNotice1).waitText(8, centreCol(kNotice2), kNotice2);
    int64_t start = t.clock.monoMs();
    MAKERAMDRV();
    std::string added = *c.added ? std::string(c.added) + "\r\n" : "";
    EXPECT_EQ(d.get('C', "CONFIG.SYS"), kBefore + added) << c.keys;
    EXPECT_EQ(t.clock.monoMs() - start, c.shownSize ? 4000 : 2000) << c.keys;
    EXPECT_TRUE(t.backend.scriptEmpty()) << c.keys;
    EXPECT_TRUE(workAreaBlank(t)) << c.keys << t.dump();
    EXPECT_TRUE(t.m.mouse.visible());
  }
}

TEST(RamDrive, TheQuestionsWhereTheyAreAsked) {
  TestMachine t;
  TestDrives d(t);
  CRV10START();
  const std::string size = "What is the size of the RAM disk in KBytes? ";
  const std::string exp = "Will it utilize EXPanded memory? ";
  const std::string ext = "Will it utilize EXTended memory? ";
  t.backend.waitText(8, centreCol("Continue the operation? (Y/N)"), "Continue the operation? (Y/N)")
      .waitText(4, centreCol("The CONFIG.SYS file must be in the root directory of"), "The CONFIG")
      .key("y")
      .waitText(5, centreCol("<1> = VDISK.SYS or <2> = RAMDRIVE.SYS"), "<1> = VDISK.SYS")
      .waitText(6, 10, "\xd4")  // the driver box ends on row 6
      .key("1")
      .waitText(9, 10, "\xd4")
      .waitText(4, centreCol(size), size)
      .keys("720\r")
      // Typed right after the question.
      .waitText(4, centreCol(size) + static_cast<int>(size.size()), "720")
      .waitText(5, centreCol(exp), exp)
      .keys("n\r")
      .waitText(5, centreCol(ext), ext)
      .waitText(5, 11, std::string(static_cast<size_t>(centreCol(ext) - 11), ' '))
      .keys("y\r");
  MAKERAMDRV();
  EXPECT_EQ(d.get('C', "CONFIG.SYS"), "DEVICE = VDISK.SYS 720 512 2 /E\r\n");
}

TEST(RamDrive, NoAtTheWarningLeavesTheFileAlone) {
  for (const char* key : {"n", "N"}) {
    TestMachine t;
    TestDrives d(t);
    CRV10START();
    t.backend.keys(key);
    int64_t start = t.clock.monoMs();
    MAKERAMDRV();
    EXPECT_FALSE(d.exists('C', "CONFIG.SYS"));
    EXPECT_EQ(t.clock.monoMs(), start);
    EXPECT_TRUE(workAreaBlank(t));
  }
}

TEST(RamDrive, EveryRunAddsOneLine) {
  TestMachine t;
  TestDrives d(t);
  CRV10START();
  t.backend.keys("y2512\ry21024\r");
  MAKERAMDRV();
  MAKERAMDRV();
  EXPECT_EQ(d.get('C', "CONFIG.SYS"),
            "DEVICE = RAMDRIVE.SYS 512\r\nDEVICE = RAMDRIVE.SYS 1024\r\n");
}

// The line must be one DOS reads: never glued to a last line without a line
// end, never after the end-of-file mark.
TEST(AppendTextLine, TheLineGoesWhereDosReadsIt) {
  struct Case {
    const char* before;
    std::string after;
  };
  const Case cases[] = {
      {"", "LINE\r\n"},
      {"FILES=30\r\n", "FILES=30\r\nLINE\r\n"},
      {"FILES=30", "FILES=30\r\nLINE\r\n"},
      {"FILES=30\n", "FILES=30\nLINE\r\n"},
      {"FILES=30\r\n\x1a", "FILES=30\r\nLINE\r\n\x1a"},
      {"FILES=30\x1a\x1a", "FILES=30\r\nLINE\r\n\x1a\x1a"},
      {"\x1a", "LINE\r\n\x1a"},
  };
  for (const Case& c : cases) {
    TestMachine t;
    TestDrives d(t);
    d.put('C', "CONFIG.SYS", c.before);
    appendTextLine("C:\\CONFIG.SYS", "LINE");
    EXPECT_EQ(d.get('C', "CONFIG.SYS"), c.after) << c.before;
  }
  TestMachine t;
  TestDrives d(t);
  appendTextLine("c:\\config.sys", "LINE");
  EXPECT_EQ(d.get('C', "CONFIG.SYS"), "LINE\r\n");
}

// The error report that adding the line to C:\CONFIG.SYS ends with, "" for none.
std::string errorReportOf(const std::string& line) {
  try {
    appendTextLine("C:\\CONFIG.SYS", line);
  } catch (const FatalError& e) {
    return e.what();
  }
  return "";
}

TEST(AppendTextLine, AReadOnlyFileEndsTheProgramUnchanged) {
  TestMachine t;
  TestDrives d(t);
  d.put('C', "CONFIG.SYS", kBefore);
  ASSERT_EQ(::chmod(d.host('C', "CONFIG.SYS").c_str(), 0444), 0);
  EXPECT_EQ(errorReportOf("LINE"), "Permission denied");
  EXPECT_EQ(d.get('C', "CONFIG.SYS"), kBefore);
}

// Take every free page of C: (a small file system of its own).
void fillDriveC(TestDrives& d) {
  {
    std::ofstream fill(d.host('C', "FILL.DAT"), std::ios::binary);
    std::string block(4096, 'f');
    for (int i = 0; i < 64 && fill; ++i) fill.write(block.data(), block.size());
  }
  d.dos->dropCaches();
}

TEST(AppendTextLine, AFullDiskLeavesNoHalfLine) {
  TestMachine t;
  TestDrives d(t);
  TempMount mnt(d.root('C'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  // The file ends a few bytes before a page boundary, and every page after
  // it is taken, so only part of the line fits.
  const std::string before = std::string(4090, '#') + "\r\n";
  d.put('C', "CONFIG.SYS", before);
  fillDriveC(d);
  EXPECT_EQ(errorReportOf("DEVICE = RAMDRIVE.SYS 2048"), "Disk full");
  EXPECT_EQ(d.get('C', "CONFIG.SYS"), before);
}

TEST(AppendTextLine, ACreatedFileIsRemovedAgainWhenTheLineFails) {
  TestMachine t;
  TestDrives d(t);
  TempMount mnt(d.root('C'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  fillDriveC(d);
  EXPECT_EQ(errorReportOf("LINE"), "Disk full");
  EXPECT_FALSE(d.exists('C', "CONFIG.SYS"));
}

}  // namespace
}  // namespace crv::test
