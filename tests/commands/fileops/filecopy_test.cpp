/*
 * Runs FILECOPY and FILERENAME on a simulated machine whose drives are host directories, and
 * checks the code that each hands back through its last argument. That code is seeded with -1, so
 * a call that never sets it cannot pass for a success. A test puts files on a drive, runs the
 * command, then looks at the result through DOS calls or straight in the drive's directory.
 * Refused copies are checked for their code and for the files they must not create or change.
 */
#include "commands/fileops/filecopy.h"

#include <gtest/gtest.h>

#include "commands/fileops/crittrap.h"
#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using namespace doserr;

class FileCopyTest : public ::testing::Test {
 protected:
  // Members are built in this order: the drives need the machine, and dos refers into the drives.
  test::TestMachine t;
  test::TestDrives d{t};
  Dos& dos = *d.dos;

  // EXPECT, not ASSERT: gtest's ASSERT returns without a value, which a function returning
  // DosStamp cannot do.
  DosStamp stampOf(const std::string& path) {
    int h = 0;
    DosStamp s;
    EXPECT_EQ(dos.open(path, openmode::kRead, h), kOk) << path;
    dos.getFileTime(h, s);
    dos.close(h);
    return s;
  }
  void setStamp(const std::string& path, DosStamp s) {
    int h = 0;
    ASSERT_EQ(dos.open(path, openmode::kReadWrite, h), kOk) << path;
    dos.setFileTime(h, s);
    dos.close(h);
  }
  int copy(const std::string& from, const std::string& to) {
    int code = -1;
    FILECOPY(from, to, code);
    return code;
  }
};

TEST_F(FileCopyTest, CopiesEveryLengthWithTheSourcesDateAndTime) {
  // Packed as DOS keeps it, with seconds halved: 10:15:06 on 14 July 1991.
  const DosStamp old{(10 << 11) | (15 << 5) | 3, ((1991 - 1980) << 9) | (7 << 5) | 14};
  for (size_t len :
       {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{2048}, size_t{2500}}) {
    SCOPED_TRACE(len);
    std::string content;
    // Since 7 is odd, 256 steps run through all byte values, so the data holds zeros and, at index
    // 223, a 0x1A (223 * 7 + 1 = 1562 = 6 * 256 + 26). A copy that stopped at an end-of-file mark
    // would show.
    for (size_t i = 0; i < len; ++i) content += static_cast<char>(i * 7 + 1);
    d.put('C', "SRC.BIN", content);
    setStamp("C:\\SRC.BIN", old);
    // At lengths 0 and 1 this is longer than the source, so bytes left from the old target would
    // show.
    d.put('D', "DST.BIN", "an older, longer file that the copy replaces entirely...");
    EXPECT_EQ(copy("C:\\SRC.BIN", "D:\\DST.BIN"), 0);
    EXPECT_EQ(d.get('D', "DST.BIN"), content);
    DosStamp got = stampOf("D:\\DST.BIN");
    EXPECT_EQ(got.time, old.time);
    EXPECT_EQ(got.date, old.date);
  }
}

TEST_F(FileCopyTest, ReadOnlyHiddenSourceGivesAPlainCopy) {
  d.put('C', "RO.TXT", "keep");
  ASSERT_EQ(dos.setAttributes("C:\\RO.TXT", attr::kReadOnly | attr::kHidden), kOk);
  EXPECT_EQ(copy("C:\\RO.TXT", "C:\\COPY.TXT"), 0);
  uint8_t a = 0xFF;
  ASSERT_EQ(dos.getAttributes("C:\\COPY.TXT", a), kOk);
  EXPECT_EQ(a & (attr::kReadOnly | attr::kHidden | attr::kSystem), 0);
  EXPECT_EQ(d.get('C', "COPY.TXT"), "keep");
}

TEST_F(FileCopyTest, RefusedCopiesGiveTheirCodesAndLeaveNoFile) {
  d.put('C', "SUB/A.TXT", "data");
  // A source that cannot be opened gives DOS's own code, a target that cannot be created gives 2:
  // the missing NODIR is kPathNotFound as the source but 2 as the target.
  struct Case {
    std::string from, to;
    int code;
  } cases[] = {
      {"", "C:\\B.TXT", 2},
      {"C:\\SUB\\A.TXT", "", 2},
      {"C:\\NONE.TXT", "C:\\B.TXT", kFileNotFound},
      {"C:\\NODIR\\A.TXT", "C:\\B.TXT", kPathNotFound},
      {"C:\\SUB\\A.TXT", "C:\\NODIR\\A.TXT", 2},
      // A name longer than the 79 characters a buffer holds is not cut down
      // to some other path.
      {"C:\\SUB\\A.TXT", "C:\\SUB\\" + std::string(80, 'X'), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    EXPECT_EQ(copy(c.from, c.to), c.code);
  }
  EXPECT_FALSE(d.exists('C', "B.TXT"));
  EXPECT_EQ(d.get('C', "SUB/A.TXT"), "data");
}

TEST_F(FileCopyTest, CopyOntoItselfFailsAndKeepsTheFile) {
  d.put('C', "SUB/SELF.TXT", "precious");
  // The second spelling differs in case and goes through "..", so comparing the two strings does
  // not reveal that both name one file. Creating the target would empty the source before it is
  // read.
  for (const char* target : {"C:\\SUB\\SELF.TXT", "c:\\sub\\..\\sub\\self.txt"}) {
    SCOPED_TRACE(target);
    EXPECT_NE(copy("C:\\SUB\\SELF.TXT", target), 0);
    EXPECT_EQ(d.get('C', "SUB/SELF.TXT"), "precious");
  }
}

TEST_F(FileCopyTest, DriveNotReadyIsACodeNotAQuestion) {
  d.put('C', "A.TXT", "x");
  d.put('A', "F.TXT", "y");
  d.eject('A');
  EXPECT_EQ(copy("C:\\A.TXT", "A:\\A.TXT"), 2) << "create on the missing diskette";
  EXPECT_EQ(copy("A:\\F.TXT", "C:\\F.TXT"), kDriveNotReady) << "open of the source";
  EXPECT_FALSE(d.exists('C', "F.TXT"));
  // The trap is off again: the earlier handler is back.
  int seen = -1;
  dos.setCriticalHandler([&](int n) { seen = n; });
  DiskFree f;
  dos.freeSpace(0, f);
  EXPECT_EQ(seen, critical::kNotReady);
}

TEST_F(FileCopyTest, FullDiskLeavesNoPartialCopy) {
  // 256 KB cannot fit in 64 KB, so the write runs short after the target has been created, and the
  // part already written has to be deleted.
  test::TempMount mnt(d.root('D'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  d.put('C', "BIG.BIN", std::string(256 * 1024, 'b'));
  EXPECT_NE(copy("C:\\BIG.BIN", "D:\\BIG.BIN"), 0);
  EXPECT_FALSE(d.exists('D', "BIG.BIN"));
}

TEST_F(FileCopyTest, WriteProtectedTargetFails) {
  d.put('C', "A.TXT", "x");
  test::TempMount mnt(d.root('A'), "tmpfs", "ro");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  EXPECT_EQ(copy("C:\\A.TXT", "A:\\A.TXT"), 2);
}

TEST(FileRenameTest, RenamesOrGivesTheDosCode) {
  test::TestMachine t;
  test::TestDrives d{t};
  d.put('C', "OLD.TXT", "1");
  d.put('C', "TAKEN.TXT", "2");
  d.put('D', "X.TXT", "3");
  struct Case {
    std::string from, to;
    int code;
  } cases[] = {
      {"", "C:\\NEW.TXT", 2},
      {"C:\\OLD.TXT", "", 2},
      {"C:\\NONE.TXT", "C:\\NEW.TXT", kFileNotFound},
      {"C:\\OLD.TXT", "C:\\TAKEN.TXT", kAccessDenied},
      {"C:\\OLD.TXT", "D:\\OLD.TXT", kNotSameDevice},
      {"C:\\OLD.TXT", "C:\\NEW.TXT", 0},
  };
  // The rows share one set of files. The successful rename must stay last, because it takes away
  // the OLD.TXT that the refused rows name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    int code = -1;
    FILERENAME(c.from, c.to, code);
    EXPECT_EQ(code, c.code);
  }
  EXPECT_EQ(d.get('C', "NEW.TXT"), "1");
  EXPECT_EQ(d.get('C', "TAKEN.TXT"), "2");
  EXPECT_FALSE(d.exists('C', "OLD.TXT"));
  d.eject('A');
  int code = -1;
  FILERENAME("A:\\F.TXT", "A:\\G.TXT", code);
  EXPECT_EQ(code, kDriveNotReady);
}

}  // namespace
}  // namespace crv
