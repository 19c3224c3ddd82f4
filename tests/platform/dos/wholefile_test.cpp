/*
 * Checks saving and reading a file in one piece through the drive layer, and telling by a version
 * whether a file has changed. Each test builds a machine, then drives over temporary host
 * directories, and only then uses the machine's Dos. Files are mostly prepared and inspected on
 * the host side with put and get, while the calls under test use DOS paths, so the two views check
 * each other.
 */
#include "platform/dos/wholefile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>

#include "platform/dos/dos.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

// Counts the direct entries of a host directory, without "." and "..". A result of 1 after a save
// means that the file itself is all there is.
long entriesIn(const std::filesystem::path& dir) {
  return std::distance(std::filesystem::directory_iterator(dir), {});
}

TEST(WholeFile, SaveKeepsTheAttributesAndLeavesNoTemporaryFile) {
  test::TestMachine t;
  test::TestDrives d(t, "CD");
  Dos& dos = *t.m.dos;
  d.put('D', "NOTE.TXT", "old");
  // A save puts a new entry in the old one's place, so the hidden bit survives only if the save
  // carries it over.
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
  // The small file system has to be mounted before the old file is put there, or the mount would
  // cover it. 256 KB cannot fit into 64 KB, so the save must fail partway and still leave "old"
  // readable.
  test::TempMount mnt(d.root('D'), "tmpfs", "size=64k");
  // Mounting usually needs privileges the test may not have.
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
  // Text that a failed read must leave alone. A successful one replaces it: the size is then
  // exactly 204800, without these four bytes in front.
  std::string bytes = "kept";
  EXPECT_EQ(readWholeFile(dos, "D:\\MISSING.DAT", bytes), doserr::kFileNotFound);
  EXPECT_EQ(bytes, "kept");
  ASSERT_EQ(readWholeFile(dos, "D:\\BIG.DAT", bytes), doserr::kOk);
  EXPECT_EQ(bytes.size(), 200u * 1024);
  // Reaching the limit is no error: the first 70000 of the 204800 bytes come back with kOk, and
  // the longer content from the read before is gone.
  ASSERT_EQ(readWholeFile(dos, "D:\\BIG.DAT", bytes, openmode::kRead, 70000), doserr::kOk);
  EXPECT_EQ(bytes.size(), 70000u);
}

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
         // The size is three bytes as before, so the time, moved by one second, is what gives the
         // change away.
         fs::last_write_time(host, old + std::chrono::seconds(1));
       },
       true},
      {"replaced by a rename, as long and as old",
       [&] {
         d.put('D', "NEW.TXT", "one");
         // Size and time both equal those of the old file, so a version must also depend on which
         // file stands behind the name.
         fs::last_write_time(d.host('D', "NEW.TXT"), old);
         fs::rename(d.host('D', "NEW.TXT"), host);
       },
       true},
      {"deleted", [&] { fs::remove(host); }, true},
  };
  for (const Case& c : cases) {
    // Every case starts from the same three bytes and the same time, whatever the case before it
    // did, including replacing the file.
    d.put('D', "NOTE.TXT", "one");
    fs::last_write_time(host, old);
    FileVersion before = fileVersion(dos, name);
    EXPECT_TRUE(before.present) << c.what;
    c.change();
    EXPECT_EQ(!sameVersion(fileVersion(dos, name), before), c.changed) << c.what;
  }

  // A name with nothing behind it, then a file made there.
  fs::remove(host);
  // Two versions of an absent file are equal, so a name that stays empty counts as unchanged,
  // while a file appearing there counts as a change.
  FileVersion none = fileVersion(dos, name);
  EXPECT_FALSE(none.present);
  EXPECT_TRUE(sameVersion(fileVersion(dos, name), none));
  d.put('D', "NOTE.TXT", "new");
  EXPECT_FALSE(sameVersion(fileVersion(dos, name), none));

  // This program's own save makes another version too (a new entry put in
  // place), which a program that saves again takes once it is done.
  FileVersion made = fileVersion(dos, name);
  // Saves the very bytes the file already holds, so equal content does not make equal versions.
  ASSERT_EQ(saveWholeFile(dos, name, "new"), doserr::kOk);
  EXPECT_FALSE(sameVersion(fileVersion(dos, name), made));
}

}  // namespace
}  // namespace crv
