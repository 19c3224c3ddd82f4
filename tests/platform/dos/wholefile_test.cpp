#include "platform/dos/wholefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

long entriesIn(const std::filesystem::path& dir) {
  return std::distance(std::filesystem::directory_iterator(dir), {});
}

TEST(WholeFile, SaveKeepsTheAttributesAndLeavesNoTemporaryFile) {
  test::TestMachine t;
  test::TestDrives d(t, "CD");
  Dos& dos = *t.m.dos;
  d.put('D', "NOTE.TXT", "old");
  ASSERT_EQ(dos.setAttributes("D:\\NOTE.TXT", attr::kHidden | attr::kArchive), doserr::kOk);
  ASSERT_EQ(saveWholeFile(dos, "D:\\NOTE.TXT", "new text"), doserr::kOk);
  EXPECT_EQ(d.get('D', "NOTE.TXT"), "new text");
  uint8_t a = 0;
  ASSERT_EQ(dos.getAttributes("D:\\NOTE.TXT", a), doserr::kOk);
  EXPECT_TRUE(a & attr::kHidden);
  EXPECT_EQ(entriesIn(d.root('D')), 1);  // no temporary file left
}

TEST(WholeFile, AFullDiskLeavesTheOldFile) {
  test::TestMachine t;
  test::TestDrives d(t, "CD");
  test::TempMount mnt(d.root('D'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  d.put('D', "NOTE.TXT", "old");
  EXPECT_EQ(saveWholeFile(*t.m.dos, "D:\\NOTE.TXT", std::string(256 * 1024, 'x')),
            doserr::kDiskFull);
  EXPECT_EQ(d.get('D', "NOTE.TXT"), "old");
  EXPECT_EQ(entriesIn(d.root('D')), 1);  // no temporary file left
}

TEST(WholeFile, ReadStopsAtTheLimitAndLeavesTheBytesOnAFailure) {
  test::TestMachine t;
  test::TestDrives d(t, "CD");
  Dos& dos = *t.m.dos;
  d.put('D', "BIG.DAT", std::string(200 * 1024, 'b'));
  std::string bytes = "kept";
  EXPECT_EQ(readWholeFile(dos, "D:\\MISSING.DAT", bytes), doserr::kFileNotFound);
  EXPECT_EQ(bytes, "kept");
  ASSERT_EQ(readWholeFile(dos, "D:\\BIG.DAT", bytes), doserr::kOk);
  EXPECT_EQ(bytes.size(), 200u * 1024);
  ASSERT_EQ(readWholeFile(dos, "D:\\BIG.DAT", bytes, openmode::kRead, 70000), doserr::kOk);
  EXPECT_EQ(bytes.size(), 70000u);
}

}  // namespace
}  // namespace crv
