#include "platform/dos/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "platform/dos/dosnames.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using namespace doserr;
namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
 protected:
  test::TestMachine t;
  test::TestDrives drives{t};
  Dos& dos = *drives.dos;

  // Every name a find of spec lists, in order.
  std::vector<std::string> names(const std::string& spec, uint8_t mask = 0x37) {
    std::vector<std::string> out;
    std::string rec;
    for (int rc = dos.findFirst(spec, mask, rec); rc == kOk; rc = dos.findNext(rec))
      out.push_back(rec.c_str() + 30);
    return out;
  }
  std::string readAll(const std::string& path) {
    int h = 0;
    if (dos.open(path, openmode::kRead, h) != kOk) return "<no open>";
    std::string s;
    char buf[700];
    size_t got = 0;
    while (dos.read(h, buf, sizeof buf, got) == kOk && got > 0) s.append(buf, got);
    dos.close(h);
    return s;
  }
  int writeFile(const std::string& path, const std::string& content) {
    int h = 0;
    int rc = dos.create(path, 0, h);
    if (rc) return rc;
    size_t done = 0;
    rc = dos.write(h, content.data(), content.size(), done);
    int rc2 = dos.close(h);
    return rc ? rc : rc2;
  }
};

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
  for (auto& c : cases) {
    Resolved r;
    ASSERT_EQ(dos.resolve(c.path, r), kOk) << c.path;
    EXPECT_EQ(r.dos, c.dos) << c.path;
    if (r.device.empty()) {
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
  EXPECT_EQ(names("A:\\*.*"), (std::vector<std::string>{"IN.TXT", "INLINK.TXT"}));
  EXPECT_EQ(readAll("A:\\INLINK.TXT"), "inside");
}

TEST_F(DosTest, AwkwardHostNamesOpenThroughTheirListedNames) {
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
  std::set<std::string> contents;
  for (auto& n : listed) {
    EXPECT_TRUE(isValid83(n)) << n;
    contents.insert(readAll("C:\\" + n));
  }
  for (auto& h : hosts) EXPECT_EQ(contents.count("content of " + h), 1u) << h;
  // A fresh drive layer (another run) lists the same names.
  Dos again({*dos.drive(2)}, 2);
  std::vector<std::string> second;
  std::string rec;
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
  EXPECT_EQ(drives.get('C', "ANOTHERL.TEX"), "m");
  EXPECT_EQ(writeFile("C:\\BAD+NAME.TXT", "m"), kPathNotFound);
}

TEST_F(DosTest, ListingFollowsChangesMadeBehindItsBack) {
  drives.put('C', "ONE.TXT");
  EXPECT_EQ(names("C:\\*.*"), (std::vector<std::string>{"ONE.TXT"}));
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
  EXPECT_EQ(names("C:\\D\\N4*.*").size(), 11u);
  EXPECT_EQ(readAll(alias), "long");

  // Whether this file system gives a change right after a look at the
  // directory a stamp of its own (fine stamps on a current kernel).
  struct stat a, b;
  ::stat(drives.host('C', "D").c_str(), &a);
  drives.put('C', "D/probe");
  ::stat(drives.host('C', "D").c_str(), &b);
  if (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec)
    GTEST_SKIP() << "stamps here do not tell two quick changes apart";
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
  ASSERT_EQ(::utimensat(AT_FDCWD, drives.host('C', "D").c_str(), same, 0), 0);
  EXPECT_EQ(names("C:\\D\\*.*", 0), (std::vector<std::string>{"OTHER.TXT"}));
  EXPECT_EQ(readAll("C:\\D\\OLD.TXT"), "<no open>");
}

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
  EXPECT_EQ(names("C:\\SUB\\*.TXT", 0x3F), (V{"HID.TXT", "PLAIN.TXT", "RO.TXT", "SYS.TXT"}));
  EXPECT_EQ(names("C:\\*.*", 0x10), (V{"SUB"})) << "no dot entries in a root";
  std::string rec;
  EXPECT_EQ(dos.findFirst("C:\\SUB\\*.DOC", 0x3F, rec), kNoMoreFiles);
  EXPECT_EQ(dos.findFirst("C:\\NOPE\\*.*", 0x3F, rec), kPathNotFound);
}

TEST(DosLabel, VolumeLabelInTheRootAloneForMask8) {
  test::TestMachine t;
  test::TestDrives d(t, "C");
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
  EXPECT_EQ(got, (std::vector<std::string>{"CORVELLE.310"}));
  got.clear();
  for (int rc = dos.findFirst("C:\\*.*", 0x3F, rec); rc == kOk; rc = dos.findNext(rec))
    got.push_back(rec.c_str() + 30);
  EXPECT_EQ(got, (std::vector<std::string>{"CORVELLE.310", "A.TXT"}));
}

TEST_F(DosTest, SearchRecordFields) {
  drives.put('C', "F.TXT", std::string(1234, 'x'));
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
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(rec[at]) | uint8_t(rec[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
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
  EXPECT_EQ(dos.findNext(bad), kNoMoreFiles);
}

TEST_F(DosTest, StampsBefore1980ShowAs1980) {
  EXPECT_EQ(stampFromEpoch(0).date, (0 << 9 | 1 << 5 | 1));
  DosStamp s = stampFromEpoch(localToEpoch({2015, 12, 31, 23, 59, 58}));
  EXPECT_EQ(s.time, 23 << 11 | 59 << 5 | 29);
  EXPECT_EQ(s.date, 35 << 9 | 12 << 5 | 31);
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
  EXPECT_EQ(st.st_mode & 0222, 0u);
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
  EXPECT_EQ(a & attr::kReadOnly, attr::kReadOnly);
  int h = 0;
  EXPECT_EQ(dos.open("C:\\F.TXT", openmode::kWrite, h), kAccessDenied);
  EXPECT_EQ(dos.create("C:\\F.TXT", 0, h), kAccessDenied);
  EXPECT_EQ(dos.remove("C:\\F.TXT"), kAccessDenied);
  ASSERT_EQ(dos.setAttributes("C:\\F.TXT", 0), kOk);
  ::stat(drives.host('C', "F.TXT").c_str(), &st);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  ASSERT_EQ(dos.getAttributes("C:\\D", a), kOk);
  EXPECT_EQ(a, attr::kDirectory);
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
  EXPECT_STREQ(buf, "0x6");
  // Samba's binary form (version 4: text, version, level, flags, attrib,
  // two times) is read and re-encoded at its version.
  std::string blob("\0\0\x04\0\x04\0\0\0\x01\0\0\0\x22\0\0\0", 16);
  blob += std::string(16, '\x11');
  ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", blob.data(), blob.size(), 0), 0);
  uint8_t a = 0;
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
  EXPECT_EQ(a, attr::kHidden | attr::kArchive);
  ASSERT_EQ(dos.setAttributes("C:\\F.TXT", attr::kSystem), kOk);
  n = ::getxattr(host.c_str(), "user.DOSATTRIB", buf, sizeof buf);
  ASSERT_EQ(n, static_cast<ssize_t>(blob.size()));
  std::string after(buf, static_cast<size_t>(n));
  EXPECT_EQ(after.substr(0, 12), blob.substr(0, 12));
  EXPECT_EQ(after[12], '\x04');
  EXPECT_EQ(after.substr(16), blob.substr(16)) << "the times stay";
  // Samba 3's text-with-binary form (version 3).
  std::string v3("0x21\0\0\x03\0\x03\0\0\0\x01\0\0\0\x02\0\0\0", 20);
  v3 += std::string(40, '\0');
  ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", v3.data(), v3.size(), 0), 0);
  ASSERT_EQ(dos.getAttributes("C:\\F.TXT", a), kOk);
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
  EXPECT_EQ(a, attr::kSystem | attr::kArchive);
}

TEST_F(DosTest, WithoutExtendedAttributesDotFilesAreHiddenAndSettingsLastTheRun) {
  test::TempMount mnt(drives.root('D'), "ramfs");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  if (xattrsWork(drives.root('D'))) GTEST_SKIP() << "ramfs takes extended attributes here";
  drives.put('D', ".profile", "p");
  drives.put('D', "PLAIN.TXT", "p");
  uint8_t a = 0;
  ASSERT_EQ(dos.getAttributes("D:\\" + naturalAlias(".profile"), a), kOk);
  EXPECT_EQ(a, attr::kHidden | attr::kArchive);
  ASSERT_EQ(dos.setAttributes("D:\\PLAIN.TXT", attr::kSystem), kOk);
  ASSERT_EQ(dos.getAttributes("D:\\PLAIN.TXT", a), kOk);
  EXPECT_EQ(a, attr::kSystem);
  std::string rec;
  EXPECT_EQ(dos.findFirst("D:\\*.*", 0, rec), kNoMoreFiles) << "hidden and system both left out";
}

TEST_F(DosTest, HandlesBufferAndStillSeeEachOther) {
  std::string data;
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<char>('a' + i % 26));
  int h = 0;
  ASSERT_EQ(dos.create("C:\\OUT.DAT", 0, h), kOk);
  for (size_t at = 0; at < data.size(); at += 1024) {
    size_t n = std::min<size_t>(1024, data.size() - at), done = 0;
    ASSERT_EQ(dos.write(h, data.data() + at, n, done), kOk);
    ASSERT_EQ(done, n);
  }
  // Another handle sees what is still in the write-behind buffer.
  EXPECT_EQ(readAll("C:\\OUT.DAT"), data);
  int64_t pos = 0;
  ASSERT_EQ(dos.seek(h, 0, Seek::End, pos), kOk);
  EXPECT_EQ(pos, 5000);
  ASSERT_EQ(dos.seek(h, 100, Seek::Set, pos), kOk);
  size_t done = 0;
  ASSERT_EQ(dos.write(h, "XYZ", 3, done), kOk);
  ASSERT_EQ(dos.seek(h, -3, Seek::Current, pos), kOk);
  char buf[8] = {};
  size_t got = 0;
  ASSERT_EQ(dos.read(h, buf, 5, got), kOk);
  EXPECT_EQ(std::string(buf, got), "XYZ" + data.substr(103, 2));
  ASSERT_EQ(dos.seek(h, 10, Seek::Set, pos), kOk);
  ASSERT_EQ(dos.write(h, "", 0, done), kOk) << "a write of nothing sets the length";
  ASSERT_EQ(dos.close(h), kOk);
  EXPECT_EQ(drives.get('C', "OUT.DAT"), data.substr(0, 10));
  EXPECT_EQ(dos.close(h), kInvalidHandle);
  EXPECT_EQ(dos.seek(h, 0, Seek::Set, pos), kInvalidHandle);
}

// Handles that share a file keep each other in step however many of them
// come and go: a write drops the others' read-ahead and sends out their
// write-behind.
TEST_F(DosTest, HandlesSharingAFileStayInStep) {
  drives.put('C', "S.DAT", std::string(3000, '.'));
  const uint8_t reading = openmode::kRead | openmode::kDenyNone;
  const uint8_t writing = openmode::kReadWrite | openmode::kDenyNone;
  int r1 = 0, r2 = 0, w = 0, rw = 0, extra = 0;
  char buf[8] = {};
  size_t got = 0, done = 0;
  int64_t pos = 0;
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
  ASSERT_EQ(dos.open("C:\\S.DAT", reading, extra), kOk);
  ASSERT_EQ(dos.open("C:\\S.DAT", reading, r2), kOk);
  ASSERT_EQ(dos.close(extra), kOk);
  EXPECT_EQ(readAt(r1, 0, 2), "..");  // both now hold read-ahead
  EXPECT_EQ(readAt(r2, 0, 2), "..");
  ASSERT_EQ(dos.open("C:\\S.DAT", writing, w), kOk);
  writeAt(w, 0, "AB");
  ASSERT_EQ(dos.commit(w), kOk);
  EXPECT_EQ(readAt(r1, 0, 2), "AB");
  ASSERT_EQ(dos.close(r1), kOk);
  EXPECT_EQ(readAt(r2, 0, 2), "AB");
  writeAt(w, 2, "CD");
  ASSERT_EQ(dos.commit(w), kOk);
  EXPECT_EQ(readAt(r2, 0, 4), "ABCD") << "the last reader's read-ahead went with the write";
  // A write sends out what another handle still holds back, first.
  ASSERT_EQ(dos.open("C:\\S.DAT", writing, rw), kOk);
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
  ASSERT_EQ(dos.open("C:\\F.TXT", openmode::kRead | openmode::kDenyWrite, r), kOk);
  EXPECT_EQ(dos.create("C:\\F.TXT", 0, w), kSharingViolation) << "a copy onto itself fails";
  EXPECT_EQ(dos.open("C:\\F.TXT", openmode::kWrite, w), kSharingViolation);
  int r2 = 0;
  EXPECT_EQ(dos.open("C:\\F.TXT", openmode::kRead, r2), kOk);
  dos.close(r2);
  size_t done = 0;
  EXPECT_EQ(dos.write(r, "x", 1, done), kAccessDenied) << "read-only handle";
  dos.close(r);
  EXPECT_EQ(drives.get('C', "F.TXT"), "data");
  ASSERT_EQ(dos.open("C:\\F.TXT", openmode::kReadWrite | openmode::kDenyAll, w), kOk);
  EXPECT_EQ(dos.open("C:\\F.TXT", openmode::kRead, r), kSharingViolation);
  dos.close(w);
  EXPECT_EQ(dos.open("C:\\F.TXT", 7, r), kInvalidAccess);
  EXPECT_EQ(dos.open("C:\\MISSING.TXT", openmode::kRead, r), kFileNotFound);
  EXPECT_EQ(dos.open("C:\\NODIR\\F.TXT", openmode::kRead, r), kPathNotFound);
  EXPECT_EQ(dos.createNew("C:\\F.TXT", 0, w), kFileExists);
  ASSERT_EQ(dos.createNew("C:\\G.TXT", 0, w), kOk);
  dos.close(w);
  ASSERT_EQ(dos.open("C:\\NUL", openmode::kWrite, w), kOk);
  EXPECT_EQ(dos.write(w, "gone", 4, done), kOk);
  EXPECT_EQ(done, 4u);
  dos.close(w);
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
  ASSERT_EQ(dos.lock(a, 600, 600), kOk);
  EXPECT_EQ(dos.lock(b, 900, 10), kLockViolation);
  EXPECT_EQ(dos.lock(b, 0, 600), kOk);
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
  ASSERT_EQ(dos.changeDir("D:DATA"), kOk);
  EXPECT_EQ(dos.currentDrive(), 2) << "CD on another drive leaves the current drive";
  std::string p;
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
  EXPECT_EQ(dos.removeDir("C:\\WORK"), kCurrentDirectory);
  EXPECT_EQ(dos.changeDir("C:\\NOPE"), kPathNotFound);
  EXPECT_EQ(dos.changeDir("C:\\WORK\\REL.TXT"), kPathNotFound);
  ASSERT_EQ(dos.changeDir("\\"), kOk);
  EXPECT_EQ(dos.removeDir("C:\\WORK"), kAccessDenied) << "not empty";
  EXPECT_EQ(dos.remove("C:\\WORK"), kAccessDenied) << "a directory is no file";
  ASSERT_EQ(dos.remove("C:\\WORK\\REL.TXT"), kOk);
  EXPECT_EQ(dos.remove("C:\\WORK\\REL.TXT"), kFileNotFound);
  ASSERT_EQ(dos.removeDir("C:\\WORK"), kOk);
  EXPECT_EQ(dos.removeDir("C:\\"), kAccessDenied);
  EXPECT_EQ(dos.selectDrive(3), 26);
  EXPECT_EQ(dos.currentDrive(), 3);
  dos.selectDrive(17);
  EXPECT_EQ(dos.currentDrive(), 3) << "an invalid drive changes nothing";
}

TEST_F(DosTest, EnterHostDirMakesThatDriveAndDirectoryCurrent) {
  drives.put('D', "long directory/SUB/x");
  ASSERT_TRUE(dos.enterHostDir(drives.host('D', "long directory/SUB")));
  EXPECT_EQ(dos.currentDrive(), 3);
  std::string p;
  dos.getCurrentDir(0, p);
  EXPECT_EQ(p, naturalAlias("long directory") + "\\SUB");
  EXPECT_FALSE(dos.enterHostDir("/"));
  EXPECT_EQ(dos.currentDrive(), 3);
}

TEST_F(DosTest, RenameRules) {
  drives.put('C', "A.TXT", "a");
  drives.put('C', "B.TXT", "b");
  drives.put('C', "SUB/X");
  drives.put('C', "DIR/Y");
  EXPECT_EQ(dos.rename("C:\\A.TXT", "C:\\B.TXT"), kAccessDenied) << "the new name exists";
  EXPECT_EQ(dos.rename("C:\\A.TXT", "D:\\A.TXT"), kNotSameDevice);
  EXPECT_EQ(dos.rename("C:\\NONE.TXT", "C:\\N.TXT"), kFileNotFound);
  EXPECT_EQ(dos.rename("C:\\A.TXT", "C:\\NODIR\\A.TXT"), kPathNotFound);
  ASSERT_EQ(dos.rename("C:\\A.TXT", "C:\\SUB\\MOVED.TXT"), kOk);
  EXPECT_EQ(drives.get('C', "SUB/MOVED.TXT"), "a");
  ASSERT_EQ(dos.rename("C:\\DIR", "C:\\NEWDIR"), kOk);
  EXPECT_EQ(dos.rename("C:\\NEWDIR", "C:\\SUB\\NEWDIR"), kAccessDenied)
      << "directories rename in place";
  auto listed = names("C:\\*.*", 0x10);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{"B.TXT", "SUB", "NEWDIR"}));
  // A finished file replaces another in one step.
  drives.put('C', "NEW.TMP", "fresh");
  ASSERT_EQ(dos.replace("C:\\NEW.TMP", "C:\\B.TXT"), kOk);
  EXPECT_EQ(drives.get('C', "B.TXT"), "fresh");
  EXPECT_FALSE(drives.exists('C', "NEW.TMP"));
}

TEST_F(DosTest, FreeSpaceHasNoTwoGigabyteLimit) {
  DiskFree f;
  ASSERT_EQ(dos.freeSpace(2, f), kOk);
  struct statvfs vs;
  ::statvfs(drives.root('C').c_str(), &vs);
  EXPECT_EQ(f.totalClusters * f.sectorsPerCluster * f.bytesPerSector,
            uint64_t(vs.f_blocks) * vs.f_frsize);
  EXPECT_EQ(dos.freeSpace(17, f), kInvalidDrive);
}

TEST_F(DosTest, FloppyWithoutItsDirectoryIsNotReady) {
  std::vector<int> caught;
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
  drives.insert('A');
  EXPECT_EQ(writeFile("A:\\F.TXT", "ok"), kOk);
}

TEST_F(DosTest, ReadOnlyMountIsWriteProtected) {
  drives.put('D', "KEEP.TXT", "kept");
  test::TempMount mnt(drives.root('D'), "bind", "ro");
  if (!mnt.ok) GTEST_SKIP() << mnt.error;
  std::vector<int> caught;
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
  EXPECT_EQ(dos.close(h), kDiskFull);
  EXPECT_EQ(std::string(dosErrorText(kDiskFull)), "Disk full");
}

// ---- Names that stay with their files

// The alias a file is listed under in a directory, found by searching.
std::string listedAs(Dos& dos, const std::string& dir, const std::string& hostName) {
  std::string path;
  if (dos.entryNamed(dir, hostName, path) != kOk) return "";
  return path.substr(path.rfind('\\') + 1);
}

TEST_F(DosTest, AliasesStayWithTheirFilesWhileTheDirectoryChanges) {
  drives.put('C', "W/Long File Name A.txt", "A");
  drives.put('C', "W/Long File Name B.txt", "B");
  const std::string a = listedAs(dos, "C:\\W", "Long File Name A.txt");
  const std::string b = listedAs(dos, "C:\\W", "Long File Name B.txt");
  ASSERT_FALSE(a.empty());
  ASSERT_NE(a, b);
  // Newcomers behind the drive layer's back and through it, and a removal.
  drives.put('C', "W/Long File Name 0.txt", "0");
  ASSERT_EQ(writeFile("C:\\W\\LONGFILE.TXT", "new"), kOk);
  fs::remove(drives.host('C', "W/Long File Name B.txt"));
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

// ---- Whole files put in place

// The temporary files in a host directory.
std::vector<std::string> temps(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".$$$") out.push_back(e.path().filename());
  return out;
}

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
  fs::last_write_time(src, fs::file_time_type(std::chrono::seconds(1'700'000'000)));
  ASSERT_EQ(dos.makeDir("D:\\OUT"), kOk);
  // Listed before the copy, so that the copy must keep the listing in step.
  EXPECT_TRUE(names("D:\\OUT\\*.*", 0).empty());
  ASSERT_EQ(dos.copyNew(src, "D:\\OUT", "Long Source Name.txt"), kOk);
  EXPECT_EQ(drives.get('D', "OUT/Long Source Name.txt"), "payload");
  EXPECT_EQ(fs::last_write_time(drives.host('D', "OUT/Long Source Name.txt")),
            fs::last_write_time(src));
  const std::string alias = listedAs(dos, "D:\\OUT", "Long Source Name.txt");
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
  EXPECT_EQ(dos.copyNew(src, "D:\\OUT", "../escape.txt"), kAccessDenied);
  EXPECT_EQ(dos.copyNew(src, "D:\\NOSUCH", "x.txt"), kPathNotFound);
  EXPECT_EQ(std::distance(fs::directory_iterator(drives.host('D', "OUT")), {}), 1);
}

TEST_F(DosTest, AScanReadsOnlyWhatIsAskedAndTellsLinksAndHiddenFiles) {
  drives.put('C', "S/plain.txt", "12345");
  drives.put('C', "S/SUB/x", "");
  drives.put('C', "S/HID.TXT", "h");
  ASSERT_EQ(dos.setAttributes("C:\\S\\HID.TXT", attr::kHidden), kOk);
  fs::create_symlink("/etc", drives.host('C', "S/out"));
  std::vector<Dos::Scanned> bare, full;
  std::string host;
  ASSERT_EQ(dos.scanDir("C:\\S", {}, bare, &host), kOk);
  EXPECT_EQ(host, drives.host('C', "S"));
  Dos::ScanWant all;
  all.status = all.dirStatus = all.attrs = all.readable = true;
  ASSERT_EQ(dos.scanDir("C:\\S\\", all, full), kOk);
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
    const Dos::Scanned link = find(v, "out");
    EXPECT_TRUE(link.link && link.outside && link.dir);
  }
}

TEST_F(DosTest, ATemporaryFileReplacesItsTargetInOneStep) {
  drives.put('C', "W/Long File Name A.txt", "old");
  const std::string alias = "C:\\W\\" + listedAs(dos, "C:\\W", "Long File Name A.txt");
  int h = 0;
  ASSERT_EQ(writeTemp(dos, alias, "new", h), kOk);
  EXPECT_EQ(temps(drives.host('C', "W")).size(), 1u);
  EXPECT_EQ(drives.get('C', "W/Long File Name A.txt"), "old") << "untouched until finished";
  ASSERT_EQ(dos.finishTemp(h, alias), kOk);
  EXPECT_EQ(drives.get('C', "W/Long File Name A.txt"), "new");
  EXPECT_TRUE(temps(drives.host('C', "W")).empty());
  // A host name kept: a new long-named file, whatever the alias meant here.
  ASSERT_EQ(writeTemp(dos, "C:\\W\\X", "copy", h), kOk);
  ASSERT_EQ(dos.finishTemp(h, "C:\\W\\X", "Long File Name B.txt"), kOk);
  EXPECT_EQ(drives.get('C', "W/Long File Name B.txt"), "copy");
  EXPECT_EQ(drives.get('C', "W/Long File Name A.txt"), "new");
  EXPECT_FALSE(drives.exists('C', "W/X"));
  // A destination that changed since it was pinned is not replaced.
  Pin p;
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
MeetingNames meetingNames() {
  std::unordered_map<std::string, std::vector<std::string>> byNatural;
  std::unordered_map<std::string, std::pair<std::string, std::string>> pairBySecond;
  MeetingNames m;
  std::vector<std::string> hosts;
  for (int i = 0; m.p.empty() || m.u.empty(); ++i) {
    hosts.push_back("long name " + std::to_string(i) + ".txt");
    auto& same = byNatural[hashedAlias(hosts.back(), 1)];
    same.push_back(hosts.back());
    if (same.size() == 3 && m.u.empty())
      std::tie(m.u, m.v, m.w) = std::tie(same[0], same[1], same[2]);
    if (same.size() != 2 || !m.p.empty()) continue;
    for (auto& [one, other] : {std::pair(same[0], same[1]), std::pair(same[1], same[0])}) {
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
  const MeetingNames m = meetingNames();
  ASSERT_EQ(hashedAlias(m.p, 2), hashedAlias(m.r, 2));
  ASSERT_EQ(hashedAlias(m.p, 2), hashedAlias(m.t, 2));
  const std::string held = "held by an 8.3 name.txt", later = "an 8.3 name comes later.txt";
  struct Step {
    bool add;
    std::string host;
  };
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
    drives.put('C', dir.substr(3) + "/seed file with a long name", "seed");
    std::vector<std::string> live = {"seed file with a long name"};
    ASSERT_FALSE(listedAs(dos, dir, live[0]).empty());
    for (const Step& s : steps) {
      if (fresh) dos.dropCaches();
      if (s.add) {
        int h = 0;
        ASSERT_EQ(writeTemp(dos, dir + "\\X", s.host, h), kOk);
        ASSERT_EQ(dos.finishTemp(h, dir + "\\X", s.host), kOk) << s.host;
        live.push_back(s.host);
      } else {
        ASSERT_EQ(dos.remove(dir + "\\" + listedAs(dos, dir, s.host)), kOk) << s.host;
        live.erase(std::find(live.begin(), live.end(), s.host));
      }
      const std::vector<std::string> expect = makeAliases(live);
      for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(listedAs(dos, dir, live[i]), expect[i])
            << dir << " after " << s.host << ": " << live[i];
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
  if (rc == kOk)
    rc = dos.finishTemp(h, "D:\\BIG.BIN");
  else
    dos.discardTemp(h);
  EXPECT_EQ(rc, kDiskFull);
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
  ASSERT_EQ(before.size(), 4u);
  int h = 0;
  ASSERT_EQ(writeTemp(dos, "C:\\W\\B.TXT", "b", h), kOk);
  ASSERT_EQ(dos.finishTemp(h, "C:\\W\\B.TXT"), kOk);
  auto after = temps(drives.host('C', "W"));
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<std::string>{"CRVCP000.$$$", "CRVCPX.$$$"}));
  ASSERT_EQ(other.finishTemp(held, "C:\\W\\A.TXT"), kOk);
  EXPECT_EQ(drives.get('C', "W/A.TXT"), "busy");
}

TEST_F(DosTest, AHardLinkOnAnInsideDriveIsNotWrittenThrough) {
  drives.put('C', "OUTSIDE.TXT", "outside");
  ASSERT_EQ(::link(drives.host('C', "OUTSIDE.TXT").c_str(), drives.host('A', "IN.TXT").c_str()), 0);
  int h = 0;
  EXPECT_EQ(dos.open("A:\\IN.TXT", openmode::kWrite, h), kAccessDenied);
  EXPECT_EQ(dos.create("A:\\IN.TXT", 0, h), kAccessDenied);
  EXPECT_EQ(readAll("A:\\IN.TXT"), "outside") << "reading it is fine";
  ASSERT_EQ(writeTemp(dos, "A:\\IN.TXT", "new", h), kOk);
  ASSERT_EQ(dos.finishTemp(h, "A:\\IN.TXT"), kOk) << "a whole new file breaks the link";
  EXPECT_EQ(drives.get('A', "IN.TXT"), "new");
  EXPECT_EQ(drives.get('C', "OUTSIDE.TXT"), "outside");
}

}  // namespace
}  // namespace crv
