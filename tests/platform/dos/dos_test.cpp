// The drive layer's paths, names and listings: what a path may reach, the
// names a directory is listed under and how they follow changes, searches,
// attributes, and scans of a whole directory.
#include "platform/dos/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/dos/dosnames.h"
#include "tests/platform/dos/rig.h"

namespace crv {
namespace {

using namespace doserr;
using test::DosTest;
using test::listedAs;
namespace fs = std::filesystem;

// Asks the file system itself by setting one attribute on a probe file, which is removed again on
// either result so that it shows in no listing. A directory that cannot be written gives false
// too, as setxattr then finds no file.
bool xattrsWork(const std::string& dir) {
  std::string f = dir + "/.xattr-probe";
  ::close(::open(f.c_str(), O_CREAT | O_WRONLY, 0644));
  bool ok = ::setxattr(f.c_str(), "user.probe", "1", 1, 0) == 0;
  ::unlink(f.c_str());
  return ok;
}

TEST_F(DosTest, NoPathLeavesItsDrive) {
  drives.put('C', "SUB/INNER/F.TXT", "x");
  fs::create_directory_symlink(drives.root('C') + "/SUB/INNER", drives.root('C') + "/LINK");
  // Two hundred steps up from the root, 604 characters in all, to show that surplus ".." steps are
  // dropped however many there are.
  const std::string longUp = [] {
    std::string s = "C:";
    for (int i = 0; i < 200; ++i) s += "\\..";
    return s + "\\X";
  }();
  struct Case {
    std::string path, dos;
  } cases[] = {
      {"C:\\..\\..\\..\\passwd", "C:\\PASSWD"},
      {"C:/../../SUB/INNER/F.TXT", "C:\\SUB\\INNER\\F.TXT"},
      {"C:\\SUB\\..\\..\\X", "C:\\X"},
      {"C:\\SUB/./INNER\\\\F.TXT", "C:\\SUB\\INNER\\F.TXT"},
      {"C:..\\X", "C:\\X"},
      {"\\..\\X", "C:\\X"},
      {"C:\\LINK\\..\\..\\X", "C:\\X"},  // ".." after a linked directory stays on the DOS side
      {longUp, "C:\\X"},
      {"C:\\SUB\\NUL", "NUL"},
      {"C:\\..\\NUL.TXT", "NUL"},
      {"c:\\sub\\inner\\f.txt", "C:\\SUB\\INNER\\F.TXT"},
  };
  // The last name need not exist: there is no X or PASSWD on C:, yet those paths resolve because
  // their directory does. The calls after the loop show what a missing directory on the way gives
  // instead.
  for (auto& c : cases) {
    Resolved r;
    ASSERT_EQ(dos.resolve(c.path, r), kOk) << c.path;
    EXPECT_EQ(r.dos, c.dos) << c.path;
    // NUL means the device even below a directory or with an extension. It maps to /dev/null, the
    // one host path outside the drive's root that these cases accept.
    if (r.device.empty()) {
      // The slash is part of the compared prefix; without it a sibling directory whose name merely
      // begins like the root's would pass.
      EXPECT_EQ(r.host.compare(0, drives.root('C').size() + 1, drives.root('C') + "/"), 0)
          << c.path << " -> " << r.host;
      EXPECT_EQ(r.host.find("/.."), std::string::npos) << r.host;
    } else {
      EXPECT_EQ(r.host, "/dev/null");
    }
  }
  Resolved r;
  EXPECT_EQ(dos.resolve("C:\\..\\..\\etc\\passwd", r), kPathNotFound) << "no ETC on C:";
  EXPECT_EQ(dos.resolve("C:\\NOPE\\X", r), kPathNotFound);
  // A file used as a directory is reported like a missing directory, and so is a name of three
  // dots below; only the unknown drive has an error of its own.
  EXPECT_EQ(dos.resolve("C:\\SUB\\INNER\\F.TXT\\X", r), kPathNotFound);
  EXPECT_EQ(dos.resolve("Q:\\X", r), kInvalidDrive);
  EXPECT_EQ(dos.resolve("C:\\...\\X", r), kPathNotFound);
}

TEST_F(DosTest, LinksOutOfAFloppyAreRefusedOnFixedDrivesFollowed) {
  drives.put('D', "OUT.TXT", "outside");
  fs::create_symlink(drives.host('D', "OUT.TXT"), drives.host('A', "LINK.TXT"));
  fs::create_symlink(drives.host('D', "OUT.TXT"), drives.host('C', "LINK.TXT"));
  drives.put('A', "IN.TXT", "inside");
  fs::create_symlink(drives.host('A', "IN.TXT"), drives.host('A', "INLINK.TXT"));
  EXPECT_EQ(readAll("C:\\LINK.TXT"), "outside");
  int h = 0;
  EXPECT_EQ(dos.open("A:\\LINK.TXT", openmode::kRead, h), kAccessDenied);
  // LINK.TXT leads from A: to D:, so it is left out of the listing as well as refused by open.
  // INLINK.TXT is a link too, but its target lies on A:, so it is listed and can be read.
  EXPECT_EQ(names("A:\\*.*"), (std::vector<std::string>{"IN.TXT", "INLINK.TXT"}));
  EXPECT_EQ(readAll("A:\\INLINK.TXT"), "inside");
}

TEST_F(DosTest, AwkwardHostNamesOpenThroughTheirListedNames) {
  // Names that break the 8.3 form, differ only in case, or hold characters DOS gives a meaning of
  // its own. Each must be listed under a valid name that opens that very file.
  const std::vector<std::string> hosts = {"a.b.c",
                                          "test [x]",
                                          "a+b.txt",
                                          ".hidden",
                                          "trail.",
                                          "trail ",
                                          "\xf0\x9f\x98\x80.txt",
                                          "nul.txt",
                                          "Case.TXT",
                                          "case.txt",
                                          "CASE.txt",
                                          "x;y=z,w.dat",
                                          "back\\slash"};
  for (auto& h : hosts) drives.put('C', h, "content of " + h);
  auto listed = names("C:\\*.*");
  ASSERT_EQ(listed.size(), hosts.size());
  // Each file holds its own host name, so if two listed names opened the same file, another file's
  // content would be missing from this set.
  std::set<std::string> contents;
  for (auto& n : listed) {
    EXPECT_TRUE(isValid83(n)) << n;
    contents.insert(readAll("C:\\" + n));
  }
  for (auto& h : hosts) EXPECT_EQ(contents.count("content of " + h), 1u) << h;
  // A fresh drive layer (another run) lists the same names.
  Dos again({*dos.drive(2)}, 2);
  // The new layer is given a copy of drive C: alone, so the names it lists have to follow from the
  // directory and not from what the first layer did.
  std::vector<std::string> second;
  std::string rec;
  // Mask 0x37 is 0x3F without 0x08, the volume label. The found name starts at byte 30 of the
  // record and ends with a zero, so c_str() + 30 reads just the name.
  for (int rc = again.findFirst("C:\\*.*", 0x37, rec); rc == kOk; rc = again.findNext(rec))
    second.push_back(rec.c_str() + 30);
  EXPECT_EQ(second, listed);
}

TEST_F(DosTest, LookUpIgnoresCaseAndTakesLongNamesTypedInFull) {
  drives.put('C', "Report.Txt", "r");
  drives.put('C', "longfilename.txt", "long");
  EXPECT_EQ(readAll("c:\\REPORT.txt"), "r");
  EXPECT_EQ(readAll("C:\\" + naturalAlias("longfilename.txt")), "long");
  EXPECT_EQ(readAll("C:\\longfilename.txt"), "long");
  // A name nothing matches becomes an upper-case 8.3 host name.
  EXPECT_EQ(writeFile("C:\\newfile.txt", "n"), kOk);
  EXPECT_EQ(writeFile("C:\\anotherlongname.text", "m"), kOk);
  EXPECT_EQ(drives.get('C', "NEWFILE.TXT"), "n");
  // The name is cut to eight characters and the extension to three. A file created this way really
  // has the short name on the host; no alias is involved.
  EXPECT_EQ(drives.get('C', "ANOTHERL.TEX"), "m");
  // A plus sign is refused in a new name, although an existing host file such as a+b.txt can be
  // reached through its listed name.
  EXPECT_EQ(writeFile("C:\\BAD+NAME.TXT", "m"), kPathNotFound);
}

TEST_F(DosTest, ListingFollowsChangesMadeBehindItsBack) {
  drives.put('C', "ONE.TXT");
  EXPECT_EQ(names("C:\\*.*"), (std::vector<std::string>{"ONE.TXT"}));
  // put and fs::remove work on the host directly, so the drive layer gets no call that would tell
  // it of the change.
  drives.put('C', "TWO.TXT");
  EXPECT_EQ(names("C:\\*.*"), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
  fs::remove(drives.host('C', "ONE.TXT"));
  EXPECT_EQ(names("C:\\*.*"), (std::vector<std::string>{"TWO.TXT"}));
  drives.put('C', "three.txt", "3");
  EXPECT_EQ(readAll("C:\\THREE.TXT"), "3");
}

// The program's own changes patch the listing; a change behind its back
// right after one of them still shows, by the directory's stamp.
TEST_F(DosTest, OwnChangesKeepTheListingAndOthersStillShow) {
  drives.put('C', "D/long file name.txt", "long");
  // Mask 0 leaves out directories and the dot entries, so the long-named file is the only one
  // listed.
  const std::vector<std::string> first = names("C:\\D\\*.*", 0);
  ASSERT_EQ(first.size(), 1u);
  const std::string alias = "C:\\D\\" + first[0];
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(writeFile("C:\\D\\N" + std::to_string(i) + ".TXT", std::to_string(i)), kOk);
  ASSERT_EQ(dos.remove("C:\\D\\N7.TXT"), kOk);
  ASSERT_EQ(dos.rename("C:\\D\\N8.TXT", "C:\\D\\M8.TXT"), kOk);
  EXPECT_EQ(readAll("C:\\D\\N49.TXT"), "49");
  EXPECT_EQ(readAll("C:\\D\\M8.TXT"), "8");
  EXPECT_EQ(readAll("C:\\D\\N7.TXT"), "<no open>");
  EXPECT_EQ(readAll("C:\\D\\N8.TXT"), "<no open>");
  // N4.TXT and N40.TXT to N49.TXT make eleven.
  EXPECT_EQ(names("C:\\D\\N4*.*").size(), 11u);
  // The alias was handed out before the fifty new files, the removal and the rename, and must
  // still open the same file.
  EXPECT_EQ(readAll(alias), "long");

  // Whether this file system gives a change right after a look at the
  // directory a stamp of its own (fine stamps on a current kernel).
  struct stat a, b;
  ::stat(drives.host('C', "D").c_str(), &a);
  drives.put('C', "D/probe");
  ::stat(drives.host('C', "D").c_str(), &b);
  if (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec)
    GTEST_SKIP() << "stamps here do not tell two quick changes apart";
  // The order matters: an own change with an outside one right behind it is the case in which the
  // patched listing could wrongly pass for current.
  ASSERT_EQ(writeFile("C:\\D\\MINE.TXT", "mine"), kOk);
  drives.put('C', "D/theirs.txt", "theirs");
  EXPECT_EQ(readAll("C:\\D\\THEIRS.TXT"), "theirs");
  fs::remove(drives.host('C', "D/N9.TXT"));
  EXPECT_EQ(readAll("C:\\D\\N9.TXT"), "<no open>");
}

// A directory whose modification time is set back (a restore, a disk copy)
// or that another directory with the same stamps replaces is read afresh.
TEST_F(DosTest, StampsSetBackDoNotHideChanges) {
  drives.put('C', "D/OLD.TXT", "old");
  // Past the clock tick of that change, so that the listing is not one
  // that is read again anyway.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(names("C:\\D\\*.*", 0), (std::vector<std::string>{"OLD.TXT"}));
  struct stat before;
  ASSERT_EQ(::stat(drives.host('C', "D").c_str(), &before), 0);
  const struct timespec back[2] = {before.st_atim, before.st_mtim};
  drives.put('C', "D/NEW.TXT", "new");
  // utimensat sets the access and modification times, while the directory's change time moves on
  // with the call itself. The modification time alone would therefore hide NEW.TXT.
  ASSERT_EQ(::utimensat(AT_FDCWD, drives.host('C', "D").c_str(), back, 0), 0);
  EXPECT_EQ(names("C:\\D\\*.*", 0), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
  EXPECT_EQ(readAll("C:\\D\\NEW.TXT"), "new");
  // Another directory in its place, stamped as it was.
  drives.put('C', "E/OTHER.TXT", "other");
  ASSERT_EQ(::stat(drives.host('C', "D").c_str(), &before), 0);
  const struct timespec same[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, drives.host('C', "E").c_str(), same, 0), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(names("C:\\D\\*.*", 0), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
  fs::remove_all(drives.host('C', "D"));
  fs::rename(drives.host('C', "E"), drives.host('C', "D"));
  // The times are set once more after the rename, so they match those of the removed directory. E
  // was made while D still existed, so its inode number is a different one.
  ASSERT_EQ(::utimensat(AT_FDCWD, drives.host('C', "D").c_str(), same, 0), 0);
  EXPECT_EQ(names("C:\\D\\*.*", 0), (std::vector<std::string>{"OTHER.TXT"}));
  EXPECT_EQ(readAll("C:\\D\\OLD.TXT"), "<no open>");
}

// A search goes on in the listing it began with. D.TXT, added afterwards, is found by a new search
// but not returned by the old one, and B.TXT and C.TXT are neither skipped nor repeated by the
// fresh read.
TEST_F(DosTest, AnOuterSearchOutlivesAFreshReadOfItsDirectory) {
  for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) drives.put('C', n);
  std::string outer;
  ASSERT_EQ(dos.findFirst("C:\\*.TXT", 0, outer), kOk);
  EXPECT_STREQ(outer.c_str() + 30, "A.TXT");
  drives.put('C', "D.TXT");
  std::string inner;
  ASSERT_EQ(dos.findFirst("C:\\D.TXT", 0, inner), kOk) << "the new file is seen";
  std::vector<std::string> rest;
  while (dos.findNext(outer) == kOk) rest.push_back(outer.c_str() + 30);
  EXPECT_EQ(rest, (std::vector<std::string>{"B.TXT", "C.TXT"}));
}

TEST_F(DosTest, FindMaskRules) {
  drives.put('C', "SUB/PLAIN.TXT");
  drives.put('C', "SUB/RO.TXT");
  drives.put('C', "SUB/DIR/X");
  drives.put('C', "SUB/HID.TXT");
  drives.put('C', "SUB/SYS.TXT");
  ::chmod(drives.host('C', "SUB/RO.TXT").c_str(), 0444);
  ASSERT_EQ(dos.setAttributes("C:\\SUB\\HID.TXT", attr::kHidden), kOk);
  ASSERT_EQ(dos.setAttributes("C:\\SUB\\SYS.TXT", attr::kSystem), kOk);
  using V = std::vector<std::string>;
  // Bits 0x02, 0x04 and 0x10 add hidden files, system files and directories to the ordinary ones.
  // 0x01 changes nothing, as RO.TXT is found without it. 0x08 alone asks for the volume label and
  // no files, so it finds nothing in a subdirectory.
  struct Case {
    uint8_t mask;
    V expect;
  } cases[] = {
      {0x00, V{"PLAIN.TXT", "RO.TXT"}},
      {0x01, V{"PLAIN.TXT", "RO.TXT"}},
      {0x02, V{"HID.TXT", "PLAIN.TXT", "RO.TXT"}},
      {0x04, V{"PLAIN.TXT", "RO.TXT", "SYS.TXT"}},
      {0x10, V{".", "..", "DIR", "PLAIN.TXT", "RO.TXT"}},
      {0x3F, V{".", "..", "DIR", "HID.TXT", "PLAIN.TXT", "RO.TXT", "SYS.TXT"}},
      {0x08, V{}},  // no label outside the root
  };
  for (auto& c : cases) EXPECT_EQ(names("C:\\SUB\\*.*", c.mask), c.expect) << int(c.mask);
  // The pattern applies to directories as well: with the same mask 0x3F, "*.TXT" drops DIR and
  // both dot entries.
  EXPECT_EQ(names("C:\\SUB\\*.TXT", 0x3F), (V{"HID.TXT", "PLAIN.TXT", "RO.TXT", "SYS.TXT"}));
  EXPECT_EQ(names("C:\\*.*", 0x10), (V{"SUB"})) << "no dot entries in a root";
  std::string rec;
  // A directory without a match and a directory that does not exist give different errors, so a
  // caller can tell them apart.
  EXPECT_EQ(dos.findFirst("C:\\SUB\\*.DOC", 0x3F, rec), kNoMoreFiles);
  EXPECT_EQ(dos.findFirst("C:\\NOPE\\*.*", 0x3F, rec), kPathNotFound);
}

TEST(DosLabel, VolumeLabelInTheRootAloneForMask8) {
  test::TestMachine t;
  test::TestDrives d(t, "C");
  // The label is set on a copy of the drive, which then gets a Dos of its own; the one that
  // belongs to d stays as it was.
  Drive c = *d.dos->drive(2);
  c.label = "CORVELLE310";
  Dos dos({c}, 2);
  d.put('C', "A.TXT");
  std::vector<std::string> got;
  std::string rec;
  for (int rc = dos.findFirst("C:\\*.*", 0x08, rec); rc == kOk; rc = dos.findNext(rec)) {
    got.push_back(rec.c_str() + 30);
    EXPECT_EQ(rec[21], attr::kVolume);
  }
  // The label's eleven characters are returned like a file name, with a dot after the eighth.
  EXPECT_EQ(got, (std::vector<std::string>{"CORVELLE.310"}));
  got.clear();
  for (int rc = dos.findFirst("C:\\*.*", 0x3F, rec); rc == kOk; rc = dos.findNext(rec))
    got.push_back(rec.c_str() + 30);
  // With other bits set beside 0x08 the label comes first and the files follow.
  EXPECT_EQ(got, (std::vector<std::string>{"CORVELLE.310", "A.TXT"}));
}

TEST_F(DosTest, SearchRecordFields) {
  drives.put('C', "F.TXT", std::string(1234, 'x'));
  // 23 << 11 | 59 << 5 | 29 is 23:59:58, since seconds are counted in twos. 35 << 9 | 12 << 5 | 31
  // is 31 December 2015, since years are counted from 1980.
  DosStamp s{static_cast<uint16_t>(23 << 11 | 59 << 5 | 29),
             static_cast<uint16_t>(35 << 9 | 12 << 5 | 31)};
  int h = 0;
  ASSERT_EQ(dos.open("C:\\F.TXT", openmode::kReadWrite, h), kOk);
  ASSERT_EQ(dos.setFileTime(h, s), kOk);
  dos.close(h);
  // A file over 4 GB, sparse: its size is clamped to 32 bits.
  int fd = ::open(drives.host('C', "BIG.DAT").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(::ftruncate(fd, int64_t{5} << 30), 0);
  ::close(fd);
  std::string rec;
  ASSERT_EQ(dos.findFirst("C:\\F.TXT", 0, rec), kOk);
  ASSERT_EQ(rec.size(), kSearchRecordSize);
  // Numbers in the record are stored low byte first. The casts to uint8_t keep a byte above 0x7F
  // from being sign-extended where char is signed.
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(rec[at]) | uint8_t(rec[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  // The fields checked here are the attribute at byte 21, time at 22, date at 24, size in four
  // bytes from 26, and the name from 30.
  EXPECT_EQ(rec[21], attr::kArchive);
  EXPECT_EQ(u16(22), s.time);
  EXPECT_EQ(u16(24), s.date);
  EXPECT_EQ(u32(26), 1234u);
  EXPECT_STREQ(rec.c_str() + 30, "F.TXT");
  EXPECT_EQ(dos.findNext(rec), kNoMoreFiles);
  ASSERT_EQ(dos.findFirst("C:\\BIG.DAT", 0, rec), kOk);
  EXPECT_EQ(u32(26), 0xFFFFFFFFu);
  EXPECT_EQ(dos.foundSize(rec), uint64_t{5} << 30);  // the real size, for listings
  std::string bad = "short";
  // A string that is not a full search record is answered as the end of a search.
  EXPECT_EQ(dos.findNext(bad), kNoMoreFiles);
}

TEST_F(DosTest, StampsBefore1980ShowAs1980) {
  // Epoch 0 lies about ten years before the first year a stamp can hold, so it becomes 1 January
  // 1980: year 0, month 1, day 1.
  EXPECT_EQ(stampFromEpoch(0).date, (0 << 9 | 1 << 5 | 1));
  DosStamp s = stampFromEpoch(localToEpoch({2015, 12, 31, 23, 59, 58}));
  EXPECT_EQ(s.time, 23 << 11 | 59 << 5 | 29);
  EXPECT_EQ(s.date, 35 << 9 | 12 << 5 | 31);
  // The way back is exact because 58 is even; an odd second could not survive, as the stamp counts
  // in steps of two.
  EXPECT_EQ(epochFromStamp(s), localToEpoch({2015, 12, 31, 23, 59, 58}));
}

TEST_F(DosTest, AttributesReadOnlyIsTheOwnersWriteBit) {
  drives.put('C', "F.TXT", "x");
  drives.put('C', "D/X");
  uint8_t a = 0;
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
  EXPECT_EQ(a, attr::kArchive) << "no extended attribute: A";
  ASSERT_EQ(dos.setAttributes("C:\\F.TXT", attr::kReadOnly), kOk);
  struct stat st;
  ::stat(drives.host('C', "F.TXT").c_str(), &st);
  // 0222 covers the write bits of owner, group and others. Read-only clears all three, while
  // taking it off again must give back at least the owner's.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
  EXPECT_EQ(a & attr::kReadOnly, attr::kReadOnly);
  int h = 0;
  EXPECT_EQ(dos.open("C:\\F.TXT", openmode::kWrite, h), kAccessDenied);
  EXPECT_EQ(dos.create("C:\\F.TXT", 0, h), kAccessDenied);
  // On the host, deleting a file needs write permission on its directory and not on the file, so
  // the drive layer has to refuse this itself.
  EXPECT_EQ(dos.remove("C:\\F.TXT"), kAccessDenied);
  ASSERT_EQ(dos.setAttributes("C:\\F.TXT", 0), kOk);
  ::stat(drives.host('C', "F.TXT").c_str(), &st);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  ASSERT_EQ(dos.getAttributes("C:\\D", a), kOk);
  EXPECT_EQ(a, attr::kDirectory);
  // The directory bit can be read but not given to a file.
  EXPECT_EQ(dos.setAttributes("C:\\F.TXT", attr::kDirectory), kAccessDenied);
  EXPECT_EQ(dos.getAttributes("C:\\NONE.TXT", a), kFileNotFound);
}

TEST_F(DosTest, HiddenSystemArchiveInTheSambaAttribute) {
  if (!xattrsWork(drives.root('C')))
    GTEST_SKIP() << "no user extended attributes in " << drives.base;
  drives.put('C', "F.TXT", "x");
  const std::string host = drives.host('C', "F.TXT");
  ASSERT_EQ(dos.setAttributes("C:\\F.TXT", attr::kHidden | attr::kSystem), kOk);
  char buf[64];
  ssize_t n = ::getxattr(host.c_str(), "user.DOSATTRIB", buf, sizeof buf);
  ASSERT_GT(n, 0);
  // Hidden is 2 and system is 4, which makes the text 0x6. getxattr adds no closing zero, so the
  // comparison needs one in the stored value.
  EXPECT_STREQ(buf, "0x6");
  // Samba's binary form (version 4: text, version, level, flags, attrib,
  // two times) is read and re-encoded at its version.
  std::string blob("\0\0\x04\0\x04\0\0\0\x01\0\0\0\x22\0\0\0", 16);
  // The filler stands where the two times lie; it is not zero, so that a rewrite that cleared them
  // would show.
  blob += std::string(16, '\x11');
  ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", blob.data(), blob.size(), 0), 0);
  uint8_t a = 0;
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
  // The attribute word at byte 12 is 0x22, which is archive 0x20 and hidden 0x02.
  EXPECT_EQ(a, attr::kHidden | attr::kArchive);
  ASSERT_EQ(dos.setAttributes("C:\\F.TXT", attr::kSystem), kOk);
  n = ::getxattr(host.c_str(), "user.DOSATTRIB", buf, sizeof buf);
  ASSERT_EQ(n, static_cast<ssize_t>(blob.size()));
  std::string after(buf, static_cast<size_t>(n));
  // Only the attribute word in bytes 12 to 15 may change, here from 0x22 to 4. What lies before it
  // and the times from byte 16 on must come back as they were.
  EXPECT_EQ(after.substr(0, 12), blob.substr(0, 12));
  EXPECT_EQ(after[12], '\x04');
  EXPECT_EQ(after.substr(16), blob.substr(16)) << "the times stay";
  // Samba 3's text-with-binary form (version 3).
  std::string v3("0x21\0\0\x03\0\x03\0\0\0\x01\0\0\0\x02\0\0\0", 20);
  v3 += std::string(40, '\0');
  ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", v3.data(), v3.size(), 0), 0);
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
  // The text in front says 0x21 and the binary word says 0x02; the binary one counts.
  EXPECT_EQ(a, attr::kHidden);
  // Writing to a file sets A again.
  int h = 0;
  ASSERT_EQ(dos.open("C:\\F.TXT", openmode::kWrite, h), kOk);
  size_t done = 0;
  dos.write(h, "y", 1, done);
  dos.close(h);
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
  EXPECT_EQ(a, attr::kHidden | attr::kArchive);
  // Creating replaces what was there with A (and what the creator asks for).
  ASSERT_EQ(dos.create("C:\\F.TXT", attr::kSystem, h), kOk);
  dos.close(h);
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
  // The hidden bit of the replaced file is gone: nothing carries over from the old attributes.
  EXPECT_EQ(a, attr::kSystem | attr::kArchive);
}

TEST_F(DosTest, WithoutExtendedAttributesDotFilesAreHiddenAndSettingsLastTheRun) {
  test::TempMount mnt(drives.root('D'), "ramfs");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  if (xattrsWork(drives.root('D'))) GTEST_SKIP() << "ramfs takes extended attributes here";
  // The files are put after the mount, because a mount hides whatever the directory held before.
  drives.put('D', ".profile", "p");
  drives.put('D', "PLAIN.TXT", "p");
  uint8_t a = 0;
  ASSERT_EQ(dos.getAttributes("D:\\" + naturalAlias(".profile"), a), kOk);
  EXPECT_EQ(a, attr::kHidden | attr::kArchive);
  // There is no extended attribute to keep the system bit in, so the layer has to remember it for
  // the reading below.
  ASSERT_EQ(dos.setAttributes("D:\\PLAIN.TXT", attr::kSystem), kOk);
  ASSERT_EQ(dos.getAttributes("D:\\PLAIN.TXT", a), kOk);
  EXPECT_EQ(a, attr::kSystem);
  std::string rec;
  EXPECT_EQ(dos.findFirst("D:\\*.*", 0, rec), kNoMoreFiles) << "hidden and system both left out";
}

// ---- Names that stay with their files

TEST_F(DosTest, AliasesStayWithTheirFilesWhileTheDirectoryChanges) {
  // The two names agree well past their first eight characters, so shortening alone would give
  // both the same alias.
  drives.put('C', "W/Long File Name A.txt", "A");
  drives.put('C', "W/Long File Name B.txt", "B");
  const std::string a = listedAs(dos, "C:\\W", "Long File Name A.txt");
  const std::string b = listedAs(dos, "C:\\W", "Long File Name B.txt");
  ASSERT_FALSE(a.empty());
  ASSERT_NE(a, b);
  // Newcomers behind the drive layer's back and through it, and a removal.
  drives.put('C', "W/Long File Name 0.txt", "0");
  // This is what the long names become when blanks are dropped and eight characters are kept, so a
  // new file with exactly this name must not take over an alias already given.
  ASSERT_EQ(writeFile("C:\\W\\LONGFILE.TXT", "new"), kOk);
  fs::remove(drives.host('C', "W/Long File Name B.txt"));
  // The first pass may use what the layer remembers. The second follows dropCaches, so an alias
  // that held only through the cached listing would fail there.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(listedAs(dos, "C:\\W", "Long File Name A.txt"), a);
    EXPECT_EQ(readAll("C:\\W\\" + a), "A");
    EXPECT_EQ(readAll("C:\\W\\" + b), "<no open>") << "an alias never passes to another file";
    auto listed = names("C:\\W\\*.*");
    EXPECT_EQ(std::count(listed.begin(), listed.end(), a), 1);
    dos.dropCaches();  // and read afresh
  }
}

TEST_F(DosTest, APinTellsWhenItsNameCameToMeanAnotherFile) {
  drives.put('C', "W/Long File Name A.txt", "A");
  const std::string path = "C:\\W\\" + listedAs(dos, "C:\\W", "Long File Name A.txt");
  // A pin notes which file a path meant, or that it meant none. It stops holding when another file
  // takes the name, and for an absent one as soon as a file of that name appears.
  Pin p, absent;
  ASSERT_EQ(dos.pin(path, p), kOk);
  ASSERT_EQ(dos.pin("C:\\W\\NEW.TXT", absent), kOk);
  EXPECT_TRUE(p.exists);
  EXPECT_FALSE(absent.exists);
  EXPECT_TRUE(dos.pinHolds(p));
  EXPECT_TRUE(dos.pinHolds(absent));
  drives.put('C', "W/Long File Name 0.txt", "0");
  EXPECT_TRUE(dos.pinHolds(p)) << "a newcomer changes nothing";
  // The same host name, another file (which may even get the old one's
  // inode number).
  fs::remove(drives.host('C', "W/Long File Name A.txt"));
  drives.put('C', "W/Long File Name A.txt", "other");
  drives.put('C', "W/NEW.TXT", "n");
  EXPECT_FALSE(dos.pinHolds(p));
  EXPECT_FALSE(dos.pinHolds(absent));
}

TEST_F(DosTest, AScanReadsOnlyWhatIsAskedAndTellsLinksAndHiddenFiles) {
  drives.put('C', "S/plain.txt", "12345");
  drives.put('C', "S/SUB/x", "");
  drives.put('C', "S/HID.TXT", "h");
  ASSERT_EQ(dos.setAttributes("C:\\S\\HID.TXT", attr::kHidden), kOk);
  fs::create_symlink("/etc", drives.host('C', "S/out"));
  std::vector<Dos::Scanned> bare, full;
  std::string host;
  // An empty ScanWant asks for none of the extra details, so the entries come without status or
  // attributes. The full scan below also shows that a trailing backslash on the directory is
  // accepted.
  ASSERT_EQ(dos.scanDir("C:\\S", {}, bare, &host), kOk);
  EXPECT_EQ(host, drives.host('C', "S"));
  Dos::ScanWant all;
  all.status = all.dirStatus = all.attrs = all.readable = true;
  ASSERT_EQ(dos.scanDir("C:\\S\\", all, full), kOk);
  // The four are plain.txt, SUB, HID.TXT and out. Dot entries are not returned, and SUB/x is not
  // counted because the scan does not descend.
  ASSERT_EQ(bare.size(), 4u);
  ASSERT_EQ(full.size(), 4u);
  auto find = [](const std::vector<Dos::Scanned>& v, const std::string& name) {
    for (const auto& e : v)
      if (e.host == name) return e;
    return Dos::Scanned{};
  };
  EXPECT_FALSE(find(bare, "plain.txt").statted);
  EXPECT_TRUE(find(bare, "SUB").dir);
  EXPECT_EQ(find(full, "plain.txt").size, 5u);
  EXPECT_EQ(find(full, "plain.txt").attrs, attr::kArchive);
  EXPECT_TRUE(find(full, "plain.txt").readable);
  EXPECT_TRUE(find(full, "HID.TXT").attrs & attr::kHidden);
  EXPECT_FALSE(find(bare, "HID.TXT").attrs & attr::kHidden) << "attributes read only when asked";
  EXPECT_EQ(find(full, "SUB").attrs, attr::kDirectory);
  for (const auto& v : {bare, full}) {
    // Even the bare scan must tell that out is a link, that it leaves the drive, and that its
    // target is a directory.
    const Dos::Scanned link = find(v, "out");
    EXPECT_TRUE(link.link && link.outside && link.dir);
  }
}

}  // namespace
}  // namespace crv
