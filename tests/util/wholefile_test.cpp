#include "util/wholefile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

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
  // The mount has to cover the directory before the old file is put there; the 256 KB save then
  // cannot fit into 64 KB.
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

// Each way another program may change a file shows as another version; the
// file left alone, or saved here and looked at again, does not.
TEST(WholeFile, AVersionTellsAChangedFileFromAnUntouchedOne) {
  namespace fs = std::filesystem;
  test::TestMachine t;
  test::TestDrives d(t, "CD");
  Dos& dos = *t.m.dos;
  const std::string name = "D:\\NOTE.TXT";
  const fs::path host = d.host('D', "NOTE.TXT");
  // The file's old time, so that a change within the file system's clock
  // tick still gives another time where the case means to.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool changed;
  } cases[] = {
      {"left alone", [] {}, false},
      {"read again", [&] { d.get('D', "NOTE.TXT"); }, false},
      {"rewritten in place, longer", [&] { d.put('D', "NOTE.TXT", "other text"); }, true},
      {"rewritten in place, as long",
       [&] {
         d.put('D', "NOTE.TXT", "one");
         fs::last_write_time(host, old + std::chrono::seconds(1));
       },
       true},
      {"replaced by a rename, as long and as old",
       [&] {
         d.put('D', "NEW.TXT", "one");
         fs::last_write_time(d.host('D', "NEW.TXT"), old);
         fs::rename(d.host('D', "NEW.TXT"), host);
       },
       true},
      {"deleted", [&] { fs::remove(host); }, true},
  };
  for (const Case& c : cases) {
    d.put('D', "NOTE.TXT", "one");
    fs::last_write_time(host, old);
    FileVersion before = fileVersion(dos, name);
    EXPECT_TRUE(before.present) << c.what;
    c.change();
    EXPECT_EQ(!sameVersion(fileVersion(dos, name), before), c.changed) << c.what;
  }

  // A name with nothing behind it, then a file made there.
  fs::remove(host);
  FileVersion none = fileVersion(dos, name);
  EXPECT_FALSE(none.present);
  EXPECT_TRUE(sameVersion(fileVersion(dos, name), none));
  d.put('D', "NOTE.TXT", "new");
  EXPECT_FALSE(sameVersion(fileVersion(dos, name), none));

  // This program's own save makes another version too (a new entry put in
  // place), which a program that saves again takes once it is done.
  FileVersion made = fileVersion(dos, name);
  std::string error;
  ASSERT_TRUE(saveWholeFile(dos, name, "new", error)) << error;
  EXPECT_FALSE(sameVersion(fileVersion(dos, name), made));
}

}  // namespace
}  // namespace crv
