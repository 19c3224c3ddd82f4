#include "util/wholefile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(WholeFile, SaveKeepsTheAttributesAndLeavesNoTemporaryFile) {
  test::TestMachine t;
  test::TestDrives d(t, "CD");
  Dos& dos = *t.m.dos;
  d.put('D', "NOTE.TXT", "old");
  ASSERT_EQ(dos.setAttributes("D:\\NOTE.TXT", attr::kHidden | attr::kArchive), doserr::kOk);
  std::string error;
  ASSERT_TRUE(saveWholeFile(dos, "D:\\NOTE.TXT", "new text", error)) << error;
  EXPECT_EQ(d.get('D', "NOTE.TXT"), "new text");
  uint8_t a = 0;
  ASSERT_EQ(dos.getAttributes("D:\\NOTE.TXT", a), doserr::kOk);
  EXPECT_TRUE(a & attr::kHidden);
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(d.root('D'))) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(WholeFile, AFullDiskLeavesTheOldFile) {
  test::TestMachine t;
  test::TestDrives d(t, "CD");
  test::TempMount mnt(d.root('D'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  d.put('D', "NOTE.TXT", "old");
  std::string error;
  EXPECT_FALSE(saveWholeFile(*t.m.dos, "D:\\NOTE.TXT", std::string(256 * 1024, 'x'), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(d.get('D', "NOTE.TXT"), "old");
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(d.root('D'))) ++entries;
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace crv
