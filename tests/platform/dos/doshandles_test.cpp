// The drive layer's handles and whole files: buffered handles that share a
// file, open modes, sharing and locks, directories and the current ones,
// renames, drives that are full, missing or read-only, and files put in
// place whole through temporaries.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/dos/dos.h"
#include "platform/dos/dosnames.h"
#include "tests/platform/dos/rig.h"

namespace crv {
namespace {

using namespace doserr;
using test::DosTest;
using test::listedAs;
namespace fs = std::filesystem;

TEST_F(DosTest, HandlesBufferAndStillSeeEachOther) {
  std::string data;
  // The pattern repeats every 26 bytes, so a block of 1024 that lands at the wrong offset shows up
  // in the comparison.
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<char>('a' + i % 26));
  int h = 0;
  ASSERT_EQ(dos.create("C:\\OUT.DAT", 0, h), kOk);
  for (size_t at = 0; at < data.size(); at += 1024) {
    // 5000 bytes make four full blocks and a last one of 904.
    size_t n = std::min<size_t>(1024, data.size() - at), done = 0;
    ASSERT_EQ(dos.write(h, data.data() + at, n, done), kOk);
    ASSERT_EQ(done, n);
  }
  // Another handle sees what is still in the write-behind buffer.
  EXPECT_EQ(readAll("C:\\OUT.DAT"), data);
  int64_t pos = 0;
  ASSERT_EQ(dos.seek(h, 0, Seek::End, pos), kOk);
  EXPECT_EQ(pos, 5000);
  // The handle has to switch from writing to reading with no commit between. XYZ fills offsets 100
  // to 102 and leaves the position at 103; going back 3 and reading 5 gives XYZ and then the old
  // bytes 103 and 104, "za".
  ASSERT_EQ(dos.seek(h, 100, Seek::Set, pos), kOk);
  size_t done = 0;
  ASSERT_EQ(dos.write(h, "XYZ", 3, done), kOk);
  ASSERT_EQ(dos.seek(h, -3, Seek::Current, pos), kOk);
  char buf[8] = {};
  size_t got = 0;
  ASSERT_EQ(dos.read(h, buf, 5, got), kOk);
  EXPECT_EQ(std::string(buf, got), "XYZ" + data.substr(103, 2));
  // As in DOS, a write of zero bytes cuts the file at the current position, here from 5000 bytes
  // to the first 10.
  ASSERT_EQ(dos.seek(h, 10, Seek::Set, pos), kOk);
  ASSERT_EQ(dos.write(h, "", 0, done), kOk) << "a write of nothing sets the length";
  ASSERT_EQ(dos.close(h), kOk);
  EXPECT_EQ(drives.get('C', "OUT.DAT"), data.substr(0, 10));
  // The number is dead once closed: no open has taken it again, so both a second close and a seek
  // must refuse it.
  EXPECT_EQ(dos.close(h), kInvalidHandle);
  EXPECT_EQ(dos.seek(h, 0, Seek::Set, pos), kInvalidHandle);
}

// Handles that share a file keep each other in step however many of them
// come and go: a write drops the others' read-ahead and sends out their
// write-behind.
TEST_F(DosTest, HandlesSharingAFileStayInStep) {
  // All dots, so that any letter read later must have come from one of the writes below.
  drives.put('C', "S.DAT", std::string(3000, '.'));
  const uint8_t reading = openmode::kRead | openmode::kDenyNone;
  const uint8_t writing = openmode::kReadWrite | openmode::kDenyNone;
  int r1 = 0, r2 = 0, w = 0, rw = 0, extra = 0;
  char buf[8] = {};
  size_t got = 0, done = 0;
  int64_t pos = 0;
  // Each handle has its own position, so both helpers seek before they transfer. buf, got, done
  // and pos are shared by all the calls, which is why the text is copied out at once.
  auto readAt = [&](int h, int64_t at, size_t n) {
    EXPECT_EQ(dos.seek(h, at, Seek::Set, pos), kOk);
    EXPECT_EQ(dos.read(h, buf, n, got), kOk);
    return std::string(buf, got);
  };
  auto writeAt = [&](int h, int64_t at, const char* text) {
    EXPECT_EQ(dos.seek(h, at, Seek::Set, pos), kOk);
    EXPECT_EQ(dos.write(h, text, std::strlen(text), done), kOk);
  };
  ASSERT_EQ(dos.open("C:\\S.DAT", reading, r1), kOk);
  // Opened between r1 and r2 and closed again before any reading, so the handles that remain must
  // still be linked to each other after one has gone from among them.
  ASSERT_EQ(dos.open("C:\\S.DAT", reading, extra), kOk);
  ASSERT_EQ(dos.open("C:\\S.DAT", reading, r2), kOk);
  ASSERT_EQ(dos.close(extra), kOk);
  EXPECT_EQ(readAt(r1, 0, 2), "..");  // both now hold read-ahead
  EXPECT_EQ(readAt(r2, 0, 2), "..");
  ASSERT_EQ(dos.open("C:\\S.DAT", writing, w), kOk);
  writeAt(w, 0, "AB");
  ASSERT_EQ(dos.commit(w), kOk);
  // Read-ahead kept from the earlier read would still give two dots here.
  EXPECT_EQ(readAt(r1, 0, 2), "AB");
  ASSERT_EQ(dos.close(r1), kOk);
  // r2 has not read since before the write, so it still has to lose its old read-ahead after r1,
  // which shared the file, is closed.
  EXPECT_EQ(readAt(r2, 0, 2), "AB");
  writeAt(w, 2, "CD");
  ASSERT_EQ(dos.commit(w), kOk);
  EXPECT_EQ(readAt(r2, 0, 4), "ABCD") << "the last reader's read-ahead went with the write";
  // A write sends out what another handle still holds back, first.
  ASSERT_EQ(dos.open("C:\\S.DAT", writing, rw), kOk);
  // This write is not committed, and neither is w later on: only rw is. That the X still shows up
  // at offset 4 proves that the write through rw pushed it out.
  writeAt(w, 4, "X");
  writeAt(rw, 0, "E");
  ASSERT_EQ(dos.commit(rw), kOk);
  EXPECT_EQ(readAt(r2, 0, 6), "EBCDX.");
  for (int h : {r2, w, rw}) EXPECT_EQ(dos.close(h), kOk);
  EXPECT_EQ(drives.get('C', "S.DAT").substr(0, 6), "EBCDX.");
}

TEST_F(DosTest, OpenModesAndSharing) {
  drives.put('C', "F.TXT", "data");
  int r = 0, w = 0;
  // Deny-write binds every later open, even by the same program: create and a write open fail,
  // while a plain read open passes. This handle must be closed before the deny-all open further
  // down can succeed.
  ASSERT_EQ(dos.open("C:\\F.TXT", openmode::kRead | openmode::kDenyWrite, r), kOk);
  EXPECT_EQ(dos.create("C:\\F.TXT", 0, w), kSharingViolation) << "a copy onto itself fails";
  EXPECT_EQ(dos.open("C:\\F.TXT", openmode::kWrite, w), kSharingViolation);
  int r2 = 0;
  EXPECT_EQ(dos.open("C:\\F.TXT", openmode::kRead, r2), kOk);
  dos.close(r2);
  size_t done = 0;
  // The access mode is checked at the write itself, and the file's content is compared after the
  // close to show that nothing got through.
  EXPECT_EQ(dos.write(r, "x", 1, done), kAccessDenied) << "read-only handle";
  dos.close(r);
  EXPECT_EQ(drives.get('C', "F.TXT"), "data");
  ASSERT_EQ(dos.open("C:\\F.TXT", openmode::kReadWrite | openmode::kDenyAll, w), kOk);
  EXPECT_EQ(dos.open("C:\\F.TXT", openmode::kRead, r), kSharingViolation);
  dos.close(w);
  // The file exists, so the refusal comes from the access value 7, which is neither read, write
  // nor both.
  EXPECT_EQ(dos.open("C:\\F.TXT", 7, r), kInvalidAccess);
  EXPECT_EQ(dos.open("C:\\MISSING.TXT", openmode::kRead, r), kFileNotFound);
  // A missing last part is kFileNotFound, but a missing directory before it is kPathNotFound.
  EXPECT_EQ(dos.open("C:\\NODIR\\F.TXT", openmode::kRead, r), kPathNotFound);
  EXPECT_EQ(dos.createNew("C:\\F.TXT", 0, w), kFileExists);
  ASSERT_EQ(dos.createNew("C:\\G.TXT", 0, w), kOk);
  dos.close(w);
  // NUL is a device in whatever directory it is named; it reports all bytes as written, though
  // nothing is stored.
  ASSERT_EQ(dos.open("C:\\NUL", openmode::kWrite, w), kOk);
  EXPECT_EQ(dos.write(w, "gone", 4, done), kOk);
  EXPECT_EQ(done, 4u);
  dos.close(w);
  // Until a conOut receiver is set, CON cannot be opened for writing. Afterwards the same device
  // opens even through a path with a dot-dot step, and what is written goes to the receiver.
  EXPECT_EQ(dos.open("C:\\CON", openmode::kWrite, w), kAccessDenied);
  std::string shown;
  dos.conOut = [&](const char* p, size_t n) { shown.append(p, n); };
  ASSERT_EQ(dos.open("C:\\SUB\\..\\CON", openmode::kWrite, w), kOk);
  dos.write(w, "hi", 2, done);
  dos.close(w);
  EXPECT_EQ(shown, "hi");
}

TEST_F(DosTest, LocksAreSeenByOtherHandles) {
  drives.put('C', "DB.DAT", std::string(1200, '\0'));
  int a = 0, b = 0;
  ASSERT_EQ(dos.open("C:\\DB.DAT", openmode::kReadWrite | openmode::kDenyNone, a), kOk);
  ASSERT_EQ(dos.open("C:\\DB.DAT", openmode::kReadWrite | openmode::kDenyNone, b), kOk);
  // The arguments are offset and length, so this holds bytes 600 to 1199. A lock on 900 to 909
  // falls inside it and fails; one on 0 to 599 ends just before it and is granted.
  ASSERT_EQ(dos.lock(a, 600, 600), kOk);
  EXPECT_EQ(dos.lock(b, 900, 10), kLockViolation);
  EXPECT_EQ(dos.lock(b, 0, 600), kOk);
  // The lock is released with the same offset and length it was taken with, after which the range
  // refused before is free for b.
  ASSERT_EQ(dos.unlock(a, 600, 600), kOk);
  EXPECT_EQ(dos.lock(b, 900, 10), kOk);
  EXPECT_EQ(dos.commit(a), kOk);
  dos.close(a);
  dos.close(b);
}

TEST_F(DosTest, DirectoriesAndCurrentDirectories) {
  ASSERT_EQ(dos.makeDir("C:\\WORK"), kOk);
  EXPECT_TRUE(fs::is_directory(drives.host('C', "WORK")));
  EXPECT_EQ(dos.makeDir("C:\\WORK"), kAccessDenied);
  EXPECT_EQ(dos.makeDir("C:\\NO\\WORK"), kPathNotFound);
  ASSERT_EQ(dos.makeDir("D:\\DATA"), kOk);
  ASSERT_EQ(dos.changeDir("C:\\WORK"), kOk);
  // No backslash follows the colon, so DATA is looked up from the current directory of D, which
  // each drive keeps for itself.
  ASSERT_EQ(dos.changeDir("D:DATA"), kOk);
  EXPECT_EQ(dos.currentDrive(), 2) << "CD on another drive leaves the current drive";
  std::string p;
  // Two ways of counting drives meet in this test. getCurrentDir takes 0 for the current drive and
  // counts from 1, so 4 is D; currentDrive, selectDrive and hostCurrentDir count from 0, so 3 is
  // D. The path comes back without drive or leading backslash.
  ASSERT_EQ(dos.getCurrentDir(0, p), kOk);
  EXPECT_EQ(p, "WORK");
  ASSERT_EQ(dos.getCurrentDir(4, p), kOk);
  EXPECT_EQ(p, "DATA");
  EXPECT_EQ(dos.getCurrentDir(26, p), kInvalidDrive);
  // Relative names start in the drive's current directory.
  EXPECT_EQ(writeFile("REL.TXT", "r"), kOk);
  EXPECT_EQ(drives.get('C', "WORK/REL.TXT"), "r");
  EXPECT_EQ(writeFile("D:REL.TXT", "d"), kOk);
  EXPECT_EQ(drives.get('D', "DATA/REL.TXT"), "d");
  EXPECT_EQ(dos.hostCurrentDir(3), drives.host('D', "DATA"));
  // WORK also holds REL.TXT at this point, but being the current directory is what gets reported.
  EXPECT_EQ(dos.removeDir("C:\\WORK"), kCurrentDirectory);
  EXPECT_EQ(dos.changeDir("C:\\NOPE"), kPathNotFound);
  EXPECT_EQ(dos.changeDir("C:\\WORK\\REL.TXT"), kPathNotFound);
  // Leaving WORK is needed for the next check: only when it is no longer current does its content
  // become the reason for the refusal.
  ASSERT_EQ(dos.changeDir("\\"), kOk);
  EXPECT_EQ(dos.removeDir("C:\\WORK"), kAccessDenied) << "not empty";
  EXPECT_EQ(dos.remove("C:\\WORK"), kAccessDenied) << "a directory is no file";
  // The file has to go first, since removeDir takes only empty directories. The second remove
  // shows that the name is really gone.
  ASSERT_EQ(dos.remove("C:\\WORK\\REL.TXT"), kOk);
  EXPECT_EQ(dos.remove("C:\\WORK\\REL.TXT"), kFileNotFound);
  ASSERT_EQ(dos.removeDir("C:\\WORK"), kOk);
  EXPECT_EQ(dos.removeDir("C:\\"), kAccessDenied);
  // The result is 26 and not the drive selected, so success can only be learned by asking
  // currentDrive afterwards, as is done for the invalid drive 17 too.
  EXPECT_EQ(dos.selectDrive(3), 26);
  EXPECT_EQ(dos.currentDrive(), 3);
  dos.selectDrive(17);
  EXPECT_EQ(dos.currentDrive(), 3) << "an invalid drive changes nothing";
}

TEST_F(DosTest, EnterHostDirMakesThatDriveAndDirectoryCurrent) {
  drives.put('D', "long directory/SUB/x");
  // The way runs from host path to DOS path: the drive whose root holds the directory is found,
  // and each part gets its DOS name. The first part does not fit 8.3 and shows as its alias; SUB
  // stays as it is.
  ASSERT_TRUE(dos.enterHostDir(drives.host('D', "long directory/SUB")));
  EXPECT_EQ(dos.currentDrive(), 3);
  std::string p;
  dos.getCurrentDir(0, p);
  EXPECT_EQ(p, naturalAlias("long directory") + "\\SUB");
  // A refused directory must leave the drive chosen before as it was.
  EXPECT_FALSE(dos.enterHostDir("/"));
  EXPECT_EQ(dos.currentDrive(), 3);
}

TEST_F(DosTest, RenameRules) {
  drives.put('C', "A.TXT", "a");
  drives.put('C', "B.TXT", "b");
  // These two files are there for their directories, SUB as a target to move into and DIR as a
  // directory to rename.
  drives.put('C', "SUB/X");
  drives.put('C', "DIR/Y");
  EXPECT_EQ(dos.rename("C:\\A.TXT", "C:\\B.TXT"), kAccessDenied) << "the new name exists";
  EXPECT_EQ(dos.rename("C:\\A.TXT", "D:\\A.TXT"), kNotSameDevice);
  EXPECT_EQ(dos.rename("C:\\NONE.TXT", "C:\\N.TXT"), kFileNotFound);
  EXPECT_EQ(dos.rename("C:\\A.TXT", "C:\\NODIR\\A.TXT"), kPathNotFound);
  // A file may move to another directory of its drive, unlike a directory, which the check on
  // NEWDIR below refuses.
  ASSERT_EQ(dos.rename("C:\\A.TXT", "C:\\SUB\\MOVED.TXT"), kOk);
  EXPECT_EQ(drives.get('C', "SUB/MOVED.TXT"), "a");
  ASSERT_EQ(dos.rename("C:\\DIR", "C:\\NEWDIR"), kOk);
  EXPECT_EQ(dos.rename("C:\\NEWDIR", "C:\\SUB\\NEWDIR"), kAccessDenied)
      << "directories rename in place";
  // The mask 0x10 adds directories to the listing. Comparing as sets leaves the order of the
  // entries open.
  auto listed = names("C:\\*.*", 0x10);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{"B.TXT", "SUB", "NEWDIR"}));
  // A finished file replaces another in one step.
  drives.put('C', "NEW.TMP", "fresh");
  // rename refuses a name that exists, as the first check shows; replace is the call that takes
  // its place. The source name must be gone afterwards.
  ASSERT_EQ(dos.replace("C:\\NEW.TMP", "C:\\B.TXT"), kOk);
  EXPECT_EQ(drives.get('C', "B.TXT"), "fresh");
  EXPECT_FALSE(drives.exists('C', "NEW.TMP"));
}

TEST_F(DosTest, FreeSpaceHasNoTwoGigabyteLimit) {
  DiskFree f;
  ASSERT_EQ(dos.freeSpace(2, f), kOk);
  struct statvfs vs;
  ::statvfs(drives.root('C').c_str(), &vs);
  // The product has to match the host's size exactly, so the split into clusters and sectors may
  // not round. The total is a steady figure, while free space can change between the two calls.
  EXPECT_EQ(f.totalClusters * f.sectorsPerCluster * f.bytesPerSector,
            uint64_t(vs.f_blocks) * vs.f_frsize);
  EXPECT_EQ(dos.freeSpace(17, f), kInvalidDrive);
}

TEST_F(DosTest, FloppyWithoutItsDirectoryIsNotReady) {
  std::vector<int> caught;
  // The handler only notes the numbers it gets. Each of the three calls that fail below must reach
  // it exactly once, while asking driveReady or driveValid must not reach it at all.
  dos.setCriticalHandler([&](int n) { caught.push_back(n); });
  EXPECT_TRUE(dos.driveReady(0));
  EXPECT_TRUE(dos.mediaReadable(0));
  drives.eject('A');
  EXPECT_FALSE(dos.driveReady(0));
  EXPECT_TRUE(dos.driveValid(0)) << "an empty floppy drive is still a drive";
  int h = 0;
  EXPECT_EQ(dos.open("A:\\F.TXT", openmode::kRead, h), kDriveNotReady);
  std::string rec;
  EXPECT_EQ(dos.findFirst("A:\\*.*", 0x3F, rec), kDriveNotReady);
  DiskFree f;
  EXPECT_EQ(dos.freeSpace(0, f), kDriveNotReady);
  EXPECT_EQ(caught,
            (std::vector<int>{critical::kNotReady, critical::kNotReady, critical::kNotReady}));
  // No new Dos object is needed after the disk is back: the drive's state is looked at again on
  // the next access.
  drives.insert('A');
  EXPECT_EQ(writeFile("A:\\F.TXT", "ok"), kOk);
}

TEST_F(DosTest, ReadOnlyMountIsWriteProtected) {
  // Put in place before the mount, because afterwards the directory takes no new files.
  drives.put('D', "KEEP.TXT", "kept");
  test::TempMount mnt(drives.root('D'), "bind", "ro");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  std::vector<int> caught;
  // Four calls try to change the drive and each raises one critical error. Reading KEEP.TXT raises
  // none, which the count of 4 also proves.
  dos.setCriticalHandler([&](int n) { caught.push_back(n); });
  int h = 0;
  EXPECT_EQ(dos.create("D:\\NEW.TXT", 0, h), kWriteProtect);
  EXPECT_EQ(dos.remove("D:\\KEEP.TXT"), kWriteProtect);
  EXPECT_EQ(dos.makeDir("D:\\SUB"), kWriteProtect);
  EXPECT_EQ(dos.open("D:\\KEEP.TXT", openmode::kWrite, h), kWriteProtect);
  EXPECT_EQ(readAll("D:\\KEEP.TXT"), "kept");
  EXPECT_EQ(caught.size(), 4u);
  for (int n : caught) EXPECT_EQ(n, critical::kWriteProtect);
}

TEST_F(DosTest, FullDiskGivesAShortWrite) {
  test::TempMount mnt(drives.root('D'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  int h = 0;
  ASSERT_EQ(dos.create("D:\\FILL.DAT", 0, h), kOk);
  std::string block(1024, 'x');
  // Starts at a full block so that the loop is entered. The limit of 1000 blocks ends the loop
  // even if the disk never fills; a disk of 64k holds at most 64 of them.
  size_t done = 1024;
  int rc = kOk, blocks = 0;
  while (done == 1024 && blocks < 1000) {
    rc = dos.write(h, block.data(), block.size(), done);
    if (rc != kOk) break;
    ++blocks;
  }
  EXPECT_EQ(rc, kOk);
  EXPECT_LT(done, 1024u) << "the write that met the full disk says so";
  EXPECT_LT(blocks, 1000);
  // The short write came with kOk, and the close still reports the full disk, so a caller has to
  // check the count of each write and the result of the close.
  EXPECT_EQ(dos.close(h), kDiskFull);
  EXPECT_EQ(std::string(dosErrorText(kDiskFull)), "Disk full");
}

// ---- Whole files put in place

// The temporary files in a host directory.
std::vector<std::string> temps(const std::string& dir) {
  // Reads the host directory directly, past the drive layer and its cached listings. It goes by
  // the extension alone, so a file of that extension counts whoever made it.
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".$$$") out.push_back(e.path().filename());
  return out;
}

// Makes a temporary file in the directory of beside and fills it. A short write with kOk becomes
// kDiskFull. The handle stays open either way: the caller must pass it to finishTemp, or to
// discardTemp after a failed write.
int writeTemp(Dos& dos, const std::string& beside, const std::string& content, int& h) {
  int rc = dos.createTemp(beside, h);
  if (rc) return rc;
  size_t done = 0;
  rc = dos.write(h, content.data(), content.size(), done);
  return rc ? rc : done == content.size() ? kOk : kDiskFull;
}

TEST_F(DosTest, ACopyIntoADirectoryAppearsWholeUnderItsHostNameOrNotAtAll) {
  drives.put('C', "SRC/Long Source Name.txt", "payload");
  const std::string src = drives.host('C', "SRC/Long Source Name.txt");
  // A fixed time other than the present, so a copy stamped with the moment of copying would fail
  // the comparison below.
  fs::last_write_time(src, fs::file_time_type(std::chrono::seconds(1'700'000'000)));
  ASSERT_EQ(dos.makeDir("D:\\OUT"), kOk);
  // Listed before the copy, so that the copy must keep the listing in step.
  EXPECT_TRUE(names("D:\\OUT\\*.*", 0).empty());
  ASSERT_EQ(dos.copyNew(src, "D:\\OUT", "Long Source Name.txt"), kOk);
  EXPECT_EQ(drives.get('D', "OUT/Long Source Name.txt"), "payload");
  EXPECT_EQ(fs::last_write_time(drives.host('D', "OUT/Long Source Name.txt")),
            fs::last_write_time(src));
  const std::string alias = listedAs(dos, "D:\\OUT", "Long Source Name.txt");
  // Exactly one entry: the listing read while the directory was empty has gained the copy, and no
  // temporary name stays in it.
  EXPECT_EQ(names("D:\\OUT\\*.*", 0), std::vector<std::string>{alias});
  EXPECT_EQ(readAll("D:\\OUT\\" + alias), "payload");
  EXPECT_TRUE(temps(drives.host('D', "OUT")).empty());
  // A name that is taken is left as it is, for the caller to replace.
  drives.put('C', "SRC/other.txt", "other");
  EXPECT_EQ(dos.copyNew(drives.host('C', "SRC/other.txt"), "D:\\OUT", "Long Source Name.txt"),
            kFileExists);
  EXPECT_EQ(drives.get('D', "OUT/Long Source Name.txt"), "payload");
  // Nothing is made from a source that cannot be read, nor outside the
  // directory.
  EXPECT_EQ(dos.copyNew(drives.host('C', "SRC/none.txt"), "D:\\OUT", "none.txt"), kFileNotFound);
  EXPECT_FALSE(drives.exists('D', "OUT/none.txt"));
  // The last argument must be a plain name; one that climbs out of the directory is refused.
  EXPECT_EQ(dos.copyNew(src, "D:\\OUT", "../escape.txt"), kAccessDenied);
  EXPECT_EQ(dos.copyNew(src, "D:\\NOSUCH", "x.txt"), kPathNotFound);
  // Counts all host entries, so neither the refused copies nor temporary files of theirs are left.
  EXPECT_EQ(std::distance(fs::directory_iterator(drives.host('D', "OUT")), {}), 1);
}

TEST_F(DosTest, ATemporaryFileReplacesItsTargetInOneStep) {
  drives.put('C', "W/Long File Name A.txt", "old");
  const std::string alias = "C:\\W\\" + listedAs(dos, "C:\\W", "Long File Name A.txt");
  int h = 0;
  ASSERT_EQ(writeTemp(dos, alias, "new", h), kOk);
  EXPECT_EQ(temps(drives.host('C', "W")).size(), 1u);
  EXPECT_EQ(drives.get('C', "W/Long File Name A.txt"), "old") << "untouched until finished";
  // The alias leads to the existing long-named file, so the new content takes over that host name
  // and not the alias as a name of its own.
  ASSERT_EQ(dos.finishTemp(h, alias), kOk);
  EXPECT_EQ(drives.get('C', "W/Long File Name A.txt"), "new");
  EXPECT_TRUE(temps(drives.host('C', "W")).empty());
  // A host name kept: a new long-named file, whatever the alias meant here.
  ASSERT_EQ(writeTemp(dos, "C:\\W\\X", "copy", h), kOk);
  // With a host name given, the DOS path only tells the directory: the file appears under the long
  // name, and no X is made.
  ASSERT_EQ(dos.finishTemp(h, "C:\\W\\X", "Long File Name B.txt"), kOk);
  EXPECT_EQ(drives.get('C', "W/Long File Name B.txt"), "copy");
  EXPECT_EQ(drives.get('C', "W/Long File Name A.txt"), "new");
  EXPECT_FALSE(drives.exists('C', "W/X"));
  // A destination that changed since it was pinned is not replaced.
  Pin p;
  // The pin notes which file the alias means now. Removing that file and putting another under the
  // same name keeps the path valid but not the pin, so finishTemp must fail, leave the stranger's
  // file alone and take its own temporary file away.
  ASSERT_EQ(dos.pin(alias, p), kOk);
  fs::remove(drives.host('C', "W/Long File Name A.txt"));
  drives.put('C', "W/Long File Name A.txt", "someone else's");
  ASSERT_EQ(writeTemp(dos, alias, "late", h), kOk);
  EXPECT_NE(dos.finishTemp(h, alias, {}, &p), kOk);
  EXPECT_EQ(drives.get('C', "W/Long File Name A.txt"), "someone else's");
  EXPECT_TRUE(temps(drives.host('C', "W")).empty());
}

// Long names whose aliases meet, found by their hashes: two pairs that
// meet on level 1 whose level-2 aliases meet as well (p q and r s), a third
// name on the level-1 alias of another pair (u v w), and a name with p's
// level-2 alias (t).
struct MeetingNames {
  std::string p, q, r, s, t, u, v, w;
};
// Tries numbered names in turn until both the two pairs and the group of three are found, then
// searches for t on its own. Nothing here is random, so each run finds the same names.
MeetingNames meetingNames() {
  std::unordered_map<std::string, std::vector<std::string>> byNatural;
  std::unordered_map<std::string, std::pair<std::string, std::string>> pairBySecond;
  MeetingNames m;
  std::vector<std::string> hosts;
  for (int i = 0; m.p.empty() || m.u.empty(); ++i) {
    hosts.push_back("long name " + std::to_string(i) + ".txt");
    // Groups the names by their level-1 alias. The second name of a group makes a pair, the third
    // gives u, v and w.
    auto& same = byNatural[hashedAlias(hosts.back(), 1)];
    same.push_back(hosts.back());
    if (same.size() == 3 && m.u.empty())
      std::tie(m.u, m.v, m.w) = std::tie(same[0], same[1], same[2]);
    if (same.size() != 2 || !m.p.empty()) continue;
    // The pair is entered under the level-2 alias of both its members, since either of them may be
    // the one that meets another pair.
    for (auto& [one, other] : {std::pair(same[0], same[1]), std::pair(same[1], same[0])}) {
      // emplace leaves an entry that is already there. When it adds nothing, an earlier pair holds
      // the same level-2 alias: that pair becomes p and q, the present one r and s, with p and r
      // as the two that meet.
      auto [it, fresh] = pairBySecond.emplace(hashedAlias(one, 2), std::pair(one, other));
      if (!fresh && m.p.empty())
        std::tie(m.p, m.q, m.r, m.s) = std::tie(it->second.first, it->second.second, one, other);
    }
  }
  const std::string second = hashedAlias(m.p, 2);
  for (int i = 0; m.t.empty(); ++i) {
    std::string host = "long name t" + std::to_string(i) + ".txt";
    if (hashedAlias(host, 2) == second && host != m.p && host != m.r) m.t = host;
  }
  return m;
}

// Names added through the drive layer, one by one, take the aliases a
// fresh read of the directory gives, and so do the names they meet: down
// several levels, on an alias two names met on at the second level, against
// an 8.3 name that holds a long name's alias (added before it or after),
// and after names that met nothing have gone. Once
// on a listing patched all along, once read afresh before every step.
TEST_F(DosTest, NamesThatMeetOnAnAliasTakeTheAliasesOfAFreshRead) {
  // The two checks after this make sure that the search found what the steps rely on; without
  // these meetings the test would pass without trying the deeper levels.
  const MeetingNames m = meetingNames();
  ASSERT_EQ(hashedAlias(m.p, 2), hashedAlias(m.r, 2));
  ASSERT_EQ(hashedAlias(m.p, 2), hashedAlias(m.t, 2));
  // Two long names whose level-1 alias is also used as a real 8.3 name: for held the 8.3 name is
  // added first, for later the long name is.
  const std::string held = "held by an 8.3 name.txt", later = "an 8.3 name comes later.txt";
  struct Step {
    bool add;
    std::string host;
  };
  // The order matters. p and q meet on level 1, then r and s bring the meeting on level 2. Before
  // t comes, an 8.3 name takes its level-1 alias, which forces t down to level 2, where p and r
  // already meet. At the end two names that met nothing go and come back.
  const std::vector<Step> steps = {
      {true, "Short.txt"},
      {true, m.p},
      {true, m.q},
      {true, m.r},
      {true, m.s},
      {true, m.u},
      {true, m.v},
      {true, m.w},
      {true, hashedAlias(held, 1)},
      {true, held},
      {true, later},
      {true, hashedAlias(later, 1)},
      {true, hashedAlias(m.t, 1)},
      {true, m.t},
      {true, "a lone name.txt"},
      {false, "a lone name.txt"},
      {false, "Short.txt"},
      {true, "a lone name.txt"},
      {true, "Short.txt"},
  };
  for (const std::string dir : {"C:\\P", "C:\\F"}) {
    const bool fresh = dir == "C:\\F";
    // Cutting off the first three characters turns C:\P into P for the host side. The seed file
    // brings the directory into being.
    drives.put('C', dir.substr(3) + "/seed file with a long name", "seed");
    std::vector<std::string> live = {"seed file with a long name"};
    // Looks the seed up so that the directory P is listed before the first step; later changes
    // then have to be patched into that listing.
    ASSERT_FALSE(listedAs(dos, dir, live[0]).empty());
    for (const Step& s : steps) {
      if (fresh) dos.dropCaches();
      if (s.add) {
        int h = 0;
        // The content of each file is its own host name, so opening an alias later tells which
        // file it really leads to.
        ASSERT_EQ(writeTemp(dos, dir + "\\X", s.host, h), kOk);
        ASSERT_EQ(dos.finishTemp(h, dir + "\\X", s.host), kOk) << s.host;
        live.push_back(s.host);
      } else {
        // The alias is looked up anew at each removal, because names added since may have changed
        // it.
        ASSERT_EQ(dos.remove(dir + "\\" + listedAs(dos, dir, s.host)), kOk) << s.host;
        live.erase(std::find(live.begin(), live.end(), s.host));
      }
      // Works out the aliases of all live names at once, with no knowledge of the order of the
      // steps. The results stand in the order of live, so index i belongs to the same name in
      // both.
      const std::vector<std::string> expect = makeAliases(live);
      for (size_t i = 0; i < live.size(); ++i) {
        // All names are checked after each step, not just the one added, since an addition can
        // move others off an alias they held alone.
        EXPECT_EQ(listedAs(dos, dir, live[i]), expect[i])
            << dir << " after " << s.host << ": " << live[i];
        // The seed at index 0 is left out because it contains "seed" and not its own name.
        if (i > 0) {
          EXPECT_EQ(readAll(dir + "\\" + expect[i]), live[i]) << expect[i];
        }
      }
    }
    // What the names met on names nothing.
    for (const std::string& met : {hashedAlias(m.p, 1), hashedAlias(m.p, 2), hashedAlias(m.u, 1)})
      EXPECT_EQ(readAll(dir + "\\" + met), "<no open>") << met;
  }
}

TEST_F(DosTest, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  test::TempMount mnt(drives.root('D'), "tmpfs", "size=64k");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  drives.put('D', "BIG.BIN", std::string(20 * 1024, 'o'));
  int h = 0;
  int rc = writeTemp(dos, "D:\\BIG.BIN", std::string(200 * 1024, 'n'), h);
  // The full disk may show while writing or only on finishing. A failed write leaves the handle to
  // be discarded here, while finishTemp cleans up after itself, so it must not be followed by
  // discardTemp.
  if (rc == kOk)
    rc = dos.finishTemp(h, "D:\\BIG.BIN");
  else
    dos.discardTemp(h);
  EXPECT_EQ(rc, kDiskFull);
  // The old 20 KB are still there because 200 KB were written beside them and never over them.
  EXPECT_EQ(drives.get('D', "BIG.BIN"), std::string(20 * 1024, 'o'));
  EXPECT_TRUE(temps(drives.root('D')).empty());
}

TEST_F(DosTest, TemporaryFilesLeftByAKilledProgramAreCleanedUp) {
  // One that a running program holds stays.
  Dos other({*dos.drive(2)}, 2);
  int held = 0;
  drives.put('C', "W/A.TXT", "a");
  ASSERT_EQ(writeTemp(other, "C:\\W\\A.TXT", "busy", held), kOk);
  drives.put('C', "W/CRVCP001.$$$", "left by a kill");
  drives.put('C', "W/CRVCP002.$$$", "also");
  drives.put('C', "W/CRVCPX.$$$", "not ours");
  const std::vector<std::string> before = temps(drives.host('C', "W"));
  // The three files put there by hand and the one held by other.
  ASSERT_EQ(before.size(), 4u);
  int h = 0;
  // Work on an unrelated file in the same directory is enough to clear the leftovers. 001 and 002
  // go, as nobody holds them; 000 is still held by other, and CRVCPX has no number after the
  // prefix.
  ASSERT_EQ(writeTemp(dos, "C:\\W\\B.TXT", "b", h), kOk);
  ASSERT_EQ(dos.finishTemp(h, "C:\\W\\B.TXT"), kOk);
  auto after = temps(drives.host('C', "W"));
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<std::string>{"CRVCP000.$$$", "CRVCPX.$$$"}));
  // The file that survived must still be usable by its owner.
  ASSERT_EQ(other.finishTemp(held, "C:\\W\\A.TXT"), kOk);
  EXPECT_EQ(drives.get('C', "W/A.TXT"), "busy");
}

TEST_F(DosTest, AHardLinkOnAnInsideDriveIsNotWrittenThrough) {
  drives.put('C', "OUTSIDE.TXT", "outside");
  // Both names now mean one file on the host, so a write through A would change the file on C.
  ASSERT_EQ(::link(drives.host('C', "OUTSIDE.TXT").c_str(), drives.host('A', "IN.TXT").c_str()), 0);
  int h = 0;
  EXPECT_EQ(dos.open("A:\\IN.TXT", openmode::kWrite, h), kAccessDenied);
  EXPECT_EQ(dos.create("A:\\IN.TXT", 0, h), kAccessDenied);
  EXPECT_EQ(readAll("A:\\IN.TXT"), "outside") << "reading it is fine";
  // The temporary file is a new one that takes over only the name IN.TXT; OUTSIDE.TXT keeps the
  // old file and its content.
  ASSERT_EQ(writeTemp(dos, "A:\\IN.TXT", "new", h), kOk);
  ASSERT_EQ(dos.finishTemp(h, "A:\\IN.TXT"), kOk) << "a whole new file breaks the link";
  EXPECT_EQ(drives.get('A', "IN.TXT"), "new");
  EXPECT_EQ(drives.get('C', "OUTSIDE.TXT"), "outside");
}

}  // namespace
}  // namespace crv
