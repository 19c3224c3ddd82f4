// BACKUP and RESTORE as a user runs them: sets over one and several
// diskettes and what RESTORE gives back, interrupted backups, a full
// target, a damaged set, names that would leave the drive.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "dosprogs/utilities/backupset.h"
#include "tests/dosprogs/utilities/rig.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::DiskWorld;
using test::Tree;

// The generator is seeded by the caller, so the same arguments give the same contents on each run
// and a failing comparison can be repeated. Each byte is the low eight bits of one 32-bit output.
std::string bytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Sets access and modification time alike, in whole seconds. Call it after the file is written,
// since a later write would stamp it anew.
void setMtime(const fs::path& p, time_t t) {
  utimbuf u{t, t};
  ::utime(p.c_str(), &u);
}

// A working tree: names long and short, a hidden file, a read-only one,
// an odd second in a stamp, an empty directory.
void smallTree(DiskWorld& w) {
  w.put('C', "WORK/README.TXT", "read me\r\n");
  w.put('C', "WORK/Long Report Name.txt", "long name kept");
  w.put('C', "WORK/SUB/HIDDEN.DAT", bytes(3000, 1));
  w.put('C', "WORK/SUB/LOCKED.DAT", "read-only");
  fs::create_directories(w.root('C') / "WORK/EMPTY");
  Dos& dos = w.dos();
  // The attribute byte is given whole, so the archive bit has to be named beside the other one.
  // Without it these two files would count as already backed up, and the /m test needs them to
  // count as changed.
  dos.setAttributes("C:\\WORK\\SUB\\HIDDEN.DAT", attr::kHidden | attr::kArchive);
  dos.setAttributes("C:\\WORK\\SUB\\LOCKED.DAT", attr::kReadOnly | attr::kArchive);
  setMtime(w.root('C') / "WORK/README.TXT", 700000001);  // 1992, odd second
}

// About three diskettes of files, and one file bigger than a diskette.
void bigTree(DiskWorld& w) {
  // 29 files of 100,000 bytes and one of 1,600,000 make 4,500,000 bytes, a little over three times
  // the 1,474,560 of a diskette. That is why the tests expect four. Each file has its own seed, so
  // contents swapped between two files would show.
  for (int i = 0; i < 29; ++i)
    w.put('C', "WORK/DATA/F" + std::to_string(i) + ".BIN", bytes(100000, 100 + i));
  w.put('C', "WORK/HUGE.BIN", bytes(1600000, 7));
}

// Keeps only what begins with WORK, the directory's own entry included, so that other files on the
// drive, such as the BACKUP.LOG that /L writes, play no part in a comparison.
Tree work(DiskWorld& w, char letter = 'C') {
  Tree all = test::snapshot(w.dos(), letter), t;
  for (auto& [name, e] : all)
    if (name.starts_with("WORK")) t[name] = e;
  return t;
}

// Each case takes a snapshot, backs up, deletes the source and restores into its place. The
// snapshot is compared twice: after the backup, to show the source was not altered, and after the
// restore.
TEST(BackupRestore, RoundTrips) {
  struct Case {
    const char* name;
    std::function<void(DiskWorld&)> setUp;
    std::vector<std::string> backup;
    // Expected both when the set is written and when it is read back.
    int diskettes;
  } cases[] = {
      {"one diskette", smallTree, {"c:\\work", "a:", "/s"}, 1},
      {"several diskettes, a file spanning two", bigTree, {"c:\\work", "a:", "/s"}, 4},
      {"both, logged",
       [](DiskWorld& w) { smallTree(w), bigTree(w); },
       {"C:\\WORK", "A:", "/S", "/L"},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskWorld w;
    c.setUp(w);
    const Tree before = work(w);
    test::UtilRun b = test::runBackup(w, c.backup);
    // An ASSERT, because the source is deleted below: after a failed backup the later checks would
    // only report its consequences.
    ASSERT_EQ(b.status, 0) << b.screen;
    EXPECT_EQ(b.diskettes, c.diskettes) << b.screen;
    EXPECT_EQ(test::treeDiff(before, work(w)), "") << "the source stays as it was";
    // With the tree gone, whatever the last comparison finds must have come out of the set.
    fs::remove_all(w.root('C') / "WORK");
    test::UtilRun r = test::runRestore(w, {"a:", "c:\\work", "/s"});
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.diskettes, c.diskettes);
    EXPECT_EQ(test::treeDiff(before, work(w)), "") << r.screen;
  }
}

TEST(BackupRestore, LogListsEachFileWithItsDiskette) {
  DiskWorld w;
  bigTree(w);
  ASSERT_EQ(test::runBackup(w, {"c:\\", "a:", "/s", "/l"}).status, 0);
  const std::string log = w.get('C', "BACKUP.LOG");
  // A log line is the diskette number in three digits, two blanks and the path from the root.
  // HUGE.BIN needs more than one diskette but is listed under the first.
  EXPECT_NE(log.find("001  \\WORK\\HUGE.BIN\r\n"), std::string::npos) << "where it begins\n" << log;
  // F9 is the last of the 29 names in text order, where F28 comes before F3, and is expected on
  // the last diskette.
  EXPECT_NE(log.find("004  \\WORK\\DATA\\F9.BIN\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("001  \\CRV.CFG\r\n"), std::string::npos) << log;
  // The source is the whole of C:, so the log lies inside what is being backed up and has to be
  // left out expressly.
  EXPECT_EQ(log.find("BACKUP.LOG"), std::string::npos) << "the log is not backed up into itself";
}

// /m selects by the archive bit and clears it afterwards. One file has the bit taken away
// beforehand, so it must be missing from the set while the other three come back.
TEST(BackupRestore, OnlyChangedFilesWithM) {
  DiskWorld w;
  smallTree(w);
  Dos& dos = w.dos();
  dos.setAttributes("C:\\WORK\\README.TXT", 0);  // backed up before, not changed since
  ASSERT_EQ(test::runBackup(w, {"c:\\work", "a:", "/s", "/m"}).status, 0);
  uint8_t a = 0;
  // Without this the next call could be answered from what this Dos object remembered before the
  // backup changed the attributes.
  dos.dropCaches();
  ASSERT_EQ(dos.getAttributes("C:\\WORK\\SUB\\HIDDEN.DAT", a), 0);
  // Compared for equality, so the test also fails if clearing the archive bit took the hidden bit
  // with it.
  EXPECT_EQ(a, attr::kHidden) << "the archive bit is cleared once the set is complete";
  const Tree before = work(w);
  fs::remove_all(w.root('C') / "WORK");
  test::UtilRun r = test::runRestore(w, {"a:", "c:\\work", "/s"});
  ASSERT_EQ(r.status, 0) << r.screen;
  Tree after = work(w);
  EXPECT_FALSE(after.count("WORK/README.TXT")) << "it was not in the set";
  // Indexing creates an empty entry for a file that did not come back. As none of the three is
  // empty in the source, a missing file shows up as a difference in data.
  for (const char* f : {"WORK/SUB/HIDDEN.DAT", "WORK/SUB/LOCKED.DAT", "WORK/Long Report Name.txt"})
    EXPECT_EQ(after[f].data, before.at(f).data) << f;
}

TEST(BackupRestore, AddingToASetWithA) {
  DiskWorld w;
  bigTree(w);
  ASSERT_EQ(test::runBackup(w, {"c:\\work", "a:", "/s"}).status, 0);
  w.put('C', "NEW/LATER.TXT", "added later");
  // The first backup filled diskettes 1 to 4. With /a the new files go onto a further one, hence
  // number 05 on the screen and five diskettes for the restore.
  test::UtilRun add = test::runBackup(w, {"c:\\new", "a:", "/s", "/a"});
  ASSERT_EQ(add.status, 0) << add.screen;
  EXPECT_NE(add.screen.find("Diskette Number: 05"), std::string::npos) << add.screen;
  // Taken after both backups and over the whole drive, because the set now holds two directories
  // and the restore names only the drive.
  const Tree before = test::snapshot(w.dos(), 'C');
  fs::remove_all(w.root('C') / "WORK");
  fs::remove_all(w.root('C') / "NEW");
  test::UtilRun r = test::runRestore(w, {"a:", "c:"});
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.diskettes, 5);
  EXPECT_EQ(test::treeDiff(before, test::snapshot(w.dos(), 'C')), "");
}

// Two files call for a question: README.TXT, which is newer than its backup, and LOCKED.DAT, which
// is read-only. Each answer string therefore has two keys.
TEST(BackupRestore, PAsksBeforeReplacingReadOnlyOrNewerFiles) {
  DiskWorld w;
  smallTree(w);
  ASSERT_EQ(test::runBackup(w, {"c:\\work", "a:", "/s"}).status, 0);
  w.put('C', "WORK/README.TXT", "edited since");  // newer than the backup
  Dos& dos = w.dos();
  struct Case {
    const char* answers;
    const char* readme;
  } cases[] = {{"NN", "edited since"}, {"YY", "read me\r\n"}};
  // The order of the cases matters: NN must leave the edited README.TXT in place, so that YY still
  // has something newer to replace.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    test::UtilRun r = test::runRestore(w, {"a:", "c:\\work", "/s", "/p"}, c.answers);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find("was changed after it was backed up or is a read-only file"),
              std::string::npos);
    EXPECT_EQ(w.get('C', "WORK/README.TXT"), c.readme);
    uint8_t a = 0;
    dos.dropCaches();
    dos.getAttributes("C:\\WORK\\SUB\\LOCKED.DAT", a);
    // After NN the file was left alone; after YY it was replaced, and the bit must have been
    // restored with it.
    EXPECT_TRUE(a & attr::kReadOnly);
  }
}

TEST(BackupRestore, DateAndExistenceFilters) {
  DiskWorld w;
  smallTree(w);
  setMtime(w.root('C') / "WORK/Long Report Name.txt", 1009843200);  // 01-01-2002
  // /D: only what changed on or after the date.
  test::UtilRun b = test::runBackup(w, {"c:\\work", "a:", "/s", "/d:06-01-2001"});
  ASSERT_EQ(b.status, 0) << b.screen;
  EXPECT_EQ(b.screen.find("README.TXT"), std::string::npos) << "stamped 1992";
  EXPECT_NE(b.screen.find("\\WORK\\SUB\\HIDDEN.DAT"), std::string::npos) << b.screen;
  // A second backup without /d, as the restore cases below need a set that also holds the older
  // README.TXT.
  ASSERT_EQ(test::runBackup(w, {"c:\\work", "a:", "/s"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    // 1 is expected where the filters leave nothing to restore: no file is as old as the /b date,
    // and /n passes over files that still exist.
    int status;
    std::vector<std::string> restored;  // what comes back into an emptied WORK\SUB
  } cases[] = {
      {{"a:", "c:\\work", "/s", "/n"}, 0, {"WORK/SUB/HIDDEN.DAT", "WORK/SUB/LOCKED.DAT"}},
      {{"a:", "c:\\work", "/s", "/b:01-01-1980"}, 1, {}},
      {{"a:", "c:\\work\\sub\\*.dat", "/a:01-01-1980"},
       0,
       {"WORK/SUB/HIDDEN.DAT", "WORK/SUB/LOCKED.DAT"}},
      {{"a:", "c:\\work\\*.txt", "/n"}, 1, {}},  // the .TXT files are all still there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    // Emptied before each case, so that files restored by the previous one are not counted, and so
    // that /n finds exactly these files missing.
    fs::remove_all(w.root('C') / "WORK/SUB");
    test::UtilRun r = test::runRestore(w, c.args);
    EXPECT_EQ(r.status, c.status) << r.screen;
    std::vector<std::string> got;
    for (auto& [name, e] : work(w))
      if (name.starts_with("WORK/SUB/")) got.push_back(name);
    // Compared as a sequence: the expected names have to stand in the order in which the snapshot
    // is walked. The trailing slash in the prefix above keeps the directory itself out.
    EXPECT_EQ(got, c.restored) << r.screen;
  }
}

// Interrupted at any moment, a backup leaves a set that RESTORE refuses
// to take as whole (or a whole one), and the source as it was.
TEST(BackupRestore, KilledBackupNeverRestoresAsWhole) {
  // A fixed seed, so the prompts and delays chosen are the same on each run. Where exactly the
  // kill lands still depends on the machine's speed.
  std::mt19937 rng(16);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DiskWorld w;
    bigTree(w);
    const Tree before = work(w);
    // Gives 1 to 4, one for each diskette the big tree needs; the delay below is 0 to 119
    // milliseconds.
    const int killAt = static_cast<int>(rng() % 4) + 1;  // after answering this prompt
    const int delayMs = static_cast<int>(rng() % 120);
    {
      test::PtyProgram p("backup", w.options({"c:\\work", "a:", "/s"}));
      // The number of the diskette now in the drive, 0 before the first is asked for.
      int current = 0, prompts = 0;
      test::answerPrompts(p, [&](const std::string& screen) {
        const int n = test::askedDiskette(test::lastInsert(screen));
        // A new number means a change of diskettes: the old one goes to the shelf before the key
        // is sent. A repeated prompt for the same number leaves it in the drive.
        if (n != current) {
          if (current) w.shelve(current);
          current = n;
        }
        // The empty answer ends the exchange at the chosen prompt. The key is then sent by hand
        // below, so that the delay before the kill runs from that key.
        return ++prompts == killAt ? std::string() : std::string("x");
      });
      p.send("x");
      p.drain(delayMs);
      p.kill(SIGKILL);
      // Collects the end of the killed process before the diskette it was writing is taken away.
      p.exitStatus();
      // The diskette that was being written goes to the shelf too; otherwise RESTORE would not be
      // given the unfinished part that this test is about.
      if (current) w.shelve(current);
    }
    EXPECT_EQ(test::treeDiff(before, work(w)), "") << "the source is never harmed";
    // Restored to D:, so that C: remains as the source was.
    test::UtilRun r = test::runRestore(w, {"a:", "d:\\work", "/s"});
    const Tree got = work(w, 'D');
    // A late kill may find the set already complete, so success is allowed, but then everything
    // must be there. On failure part of the files may be missing, yet each one present must be
    // whole.
    if (r.status == 0) {
      EXPECT_EQ(test::treeDiff(before, got), "") << r.screen;
    } else {
      for (auto& [name, e] : got)
        if (!e.dir) {
          ASSERT_TRUE(before.count(name)) << name << " was never backed up";
          EXPECT_EQ(e.data, before.at(name).data) << name << " is partial";
        }
      for (auto& entry : fs::recursive_directory_iterator(w.root('D')))
        EXPECT_NE(entry.path().extension(), ".$$$") << "a temporary file left: " << entry.path();
    }
  }
}

TEST(BackupRestore, FullTargetIsReportedAndNothingIsLost) {
  DiskWorld w;
  bigTree(w);
  // Mounted over D:, a file system of 256 KB stands against 4,500,000 bytes of source. Mounting
  // can be refused to the user who runs the tests, and the test is then skipped.
  test::TempMount small(w.root('D').string(), "tmpfs", "size=256k");
  if (!small.ok) GTEST_SKIP() << small.error;
  const Tree before = work(w);
  test::UtilRun b = test::runBackup(w, {"c:\\work", "d:", "/s"});
  EXPECT_EQ(b.status, 4);
  EXPECT_NE(b.screen.find("Target disk is full"), std::string::npos) << b.screen;
  // On a fixed drive the set lies in the directory BACKUP, while on a diskette its files lie in
  // the root.
  EXPECT_FALSE(fs::exists(w.root('D') / "BACKUP/BACKUP.001")) << "no half set stays";
  EXPECT_FALSE(fs::exists(w.root('D') / "BACKUP/CONTROL.001"));
  EXPECT_EQ(test::treeDiff(before, work(w)), "");
  // Since nothing was left behind, RESTORE must report that there is no set, status 1, and not a
  // damaged one, which gives 4.
  test::UtilRun r = test::runRestore(w, {"d:", "c:\\work", "/s"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find("Source does not contain backup files"), std::string::npos) << r.screen;
}

TEST(BackupRestore, DamagedDisketteIsNamedAndNothingIsOverwrittenWithPartialData) {
  DiskWorld w;
  bigTree(w);
  ASSERT_EQ(test::runBackup(w, {"c:\\work", "a:", "/s"}).status, 0);
  const Tree before = work(w);
  // The target holds older copies of every file.
  for (auto& [name, e] : before)
    if (!e.dir) w.put('D', name, "OLD");
  // Diskettes 1 and 2 stay good, so RESTORE can bring back files before it meets the damage.
  const fs::path damaged = w.base() / "shelf/3/BACKUP.003";
  std::string data;
  {
    // The inner block closes the file before it is opened again for writing.
    std::ifstream in(damaged, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Inverts four bits of one byte and leaves the length alone, so comparing sizes cannot reveal
  // the damage; the contents have to be checked.
  data[data.size() / 2] ^= 0x55;
  std::ofstream(damaged, std::ios::binary) << data;
  test::UtilRun r = test::runRestore(w, {"a:", "d:\\work", "/s"});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.screen.find("A:\\BACKUP.003 is damaged"), std::string::npos) << r.screen;
  int restored = 0;
  for (auto& [name, e] : work(w, 'D')) {
    if (e.dir) continue;
    // A file is either the old copy or the complete new one. A mixture or a shortened file would
    // match neither.
    EXPECT_TRUE(e.data == "OLD" || e.data == before.at(name).data) << name;
    restored += e.data != "OLD";
    EXPECT_FALSE(name.ends_with(".$$$")) << name;
  }
  EXPECT_GT(restored, 0) << "what the good diskette held is back";
}

// A set written by another tool may hold names that climb out of the
// drive, or a file where another entry needs its directory.
TEST(BackupRestore, NamesThatLeaveTheDriveOrLieUnderAFileAreSkipped) {
  DiskWorld w;
  std::string archiveBytes;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  // With 1 the last block is written without padding, so the string ends where the tar data ends.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open2(
      a, &archiveBytes, nullptr,
      [](archive*, void* out, const void* buf, size_t n) -> la_ssize_t {
        static_cast<std::string*>(out)->append(static_cast<const char*>(buf), n);
        // Returning the full count tells libarchive that everything was taken; a smaller one would
        // make it offer the rest again.
        return static_cast<la_ssize_t>(n);
      },
      nullptr, nullptr);
  // The first two climb above the root, the second only after entering WORK. F.TXT must stand
  // before F.TXT/UNDER.TXT, so that a file is already there when the last entry needs a directory
  // of that name.
  const char* names[] = {"../evil.txt", "WORK/../../evil.txt", "/WORK/FINE.TXT", "WORK/F.TXT",
                         "WORK/F.TXT/UNDER.TXT"};
  for (const char* name : names) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name);
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The size goes into the header, so it is set before the header is written and must equal the
    // four bytes that follow.
    archive_entry_set_size(e, 4);
    archive_write_header(a, e);
    archive_write_data(a, "data", 4);
    archive_entry_free(e);
  }
  // Freeing also closes the archive and writes out its end. Size and checksum are taken only after
  // this, or they would describe an incomplete string.
  archive_write_free(a);
  // Size, entry count and checksum agree with the archive, so that the set is accepted as whole
  // and the names alone decide what is skipped.
  BackupControl c;
  c.set = "foreign";
  c.last = true;
  c.source = "C:\\";
  c.bytes = archiveBytes.size();
  c.entries = std::size(names);
  SetChecksum sum;
  sum.update(archiveBytes.data(), archiveBytes.size());
  c.checksum = sum.digest();
  fs::create_directories(w.base() / "shelf/1");
  std::ofstream(w.base() / "shelf/1/BACKUP.001", std::ios::binary) << archiveBytes;
  std::ofstream(w.base() / "shelf/1/CONTROL.001", std::ios::binary) << backupControlText(c);
  test::UtilRun r = test::runRestore(w, {"a:", "d:"});
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find("Skipped a name that leaves the drive"), std::string::npos);
  // Searches the whole base directory and not just D:, because a name that climbed out would land
  // outside the drive's root.
  for (auto& entry : fs::recursive_directory_iterator(w.base()))
    EXPECT_NE(entry.path().filename(), "evil.txt") << entry.path();
  EXPECT_EQ(w.get('D', "WORK/FINE.TXT"), "data")
      << "a leading slash stays on the drive, as tar has it";
  EXPECT_NE(r.screen.find("Skipped \\WORK\\F.TXT\\UNDER.TXT - \\WORK\\F.TXT is a file"),
            std::string::npos)
      << r.screen;
  EXPECT_EQ(w.get('D', "WORK/F.TXT"), "data");
}

// Host names that are no ASCII: UTF-8 ones go into the pax headers as
// UTF-8, others as their raw bytes; both come back as the same bytes, for
// files and for links kept as links alike.
TEST(BackupRestore, NonAsciiNamesComeBackAsTheSameBytes) {
  struct Case {
    // The bytes c3 a9 are a valid UTF-8 pair, while ff cannot occur in UTF-8. The third name has
    // both: one invalid byte is enough for the whole name to be stored raw.
    std::string name;
    const char* target;
    const char* header;  // the pax record that names it
  } cases[] = {
      {"caf\xc3\xa9.txt", "d:", "path=W/caf\xc3\xa9.txt\n"},
      {"\xff.txt", "d:", "hdrcharset=BINARY\n"},
      {"caf\xc3\xa9 \xff.txt", "a:", "hdrcharset=BINARY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + ("  " + c.name));
    DiskWorld w;
    w.put('C', "W/" + c.name, "content of " + c.name);
    // A link out of the drive of the same name goes into the set as a link.
    fs::create_symlink("/usr", w.root('C') / "W" / (c.name + ".lnk"));
    test::UtilRun b = test::runBackup(w, {"c:\\w", c.target, "/s"});
    ASSERT_EQ(b.status, 0) << b.screen;
    // A set on fixed D: is found in its BACKUP directory, one made on diskettes on the shelf under
    // the diskette's number.
    const fs::path set =
        c.target[0] == 'd' ? w.root('D') / "BACKUP/BACKUP.001" : w.base() / "shelf/1/BACKUP.001";
    std::ifstream in(set, std::ios::binary);
    const std::string archive((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(archive.find(c.header), std::string::npos);
    if (std::string(c.header).starts_with("path=")) {
      EXPECT_EQ(archive.find("hdrcharset"), std::string::npos) << "UTF-8 needs no other charset";
    }
    fs::remove_all(w.root('C') / "W");
    test::UtilRun r = test::runRestore(w, {std::string(c.target, 2), "c:"});
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(w.get('C', "W/" + c.name), "content of " + c.name);
    const fs::path link = w.root('C') / "W" / (c.name + ".lnk");
    EXPECT_TRUE(fs::is_symlink(link));
    // Asked again because read_symlink throws on anything but a link, which would end the test
    // before its last check.
    if (fs::is_symlink(link)) EXPECT_EQ(fs::read_symlink(link), "/usr");
    EXPECT_EQ(r.screen.find("Skipped"), std::string::npos) << r.screen;
  }
}

// A fixed target's old set stays until the new one is whole: a backup
// that fails leaves it as it was, one that succeeds puts the old one in
// the trash and keeps what else the directory held.
TEST(BackupRestore, OldSetStaysUntilTheNewOneIsWhole) {
  // Declared before w and therefore destroyed after it, so E:'s directory exists for as long as w
  // uses it.
  DiskWorld dirs;  // a directory for a small fixed drive E:
  const fs::path e = dirs.base() / "e";
  fs::create_directories(e);
  DiskWorld w("E=" + e.string() + ":fixed:200K");
  smallTree(w);
  const Tree before = work(w);
  ASSERT_EQ(test::runBackup(w, {"c:\\work", "e:", "/s"}).status, 0);
  // Written before the first listing, so that both comparisons below also cover a file that does
  // not belong to the set.
  std::ofstream(e / "BACKUP/NOTES.TXT") << "the user's own";
  // Maps each name in the BACKUP directory to its full contents; comparing two such maps finds
  // added, missing and altered files at once.
  auto setFiles = [&] {
    std::map<std::string, std::string> files;
    for (auto& f : fs::directory_iterator(e / "BACKUP")) {
      std::ifstream in(f.path(), std::ios::binary);
      files[f.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  };
  const auto oldSet = setFiles();

  // 300,000 bytes against the 200K given to E: above, so this file alone cannot fit.
  w.put('C', "WORK/BIG.BIN", bytes(300000, 3));  // more than E: holds
  test::UtilRun failed = test::runBackup(w, {"c:\\work", "e:", "/s"});
  EXPECT_EQ(failed.status, 4);
  EXPECT_NE(failed.screen.find("Target disk is full"), std::string::npos) << failed.screen;
  EXPECT_EQ(setFiles(), oldSet) << "the old set is untouched";
  EXPECT_FALSE(fs::exists(e / "BACKUP.$$$")) << "nothing of the new set is left";
  // The set must still be usable and not merely present. The snapshot dates from before BIG.BIN,
  // as does the old set.
  test::UtilRun r = test::runRestore(w, {"e:", "d:\\work", "/s"});
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(test::treeDiff(before, work(w, 'D')), "");

  fs::remove(w.root('C') / "WORK/BIG.BIN");
  w.put('C', "WORK/NEW.TXT", "new");
  ASSERT_EQ(test::runBackup(w, {"c:\\work", "e:", "/s"}).status, 0);
  const auto newSet = setFiles();
  EXPECT_NE(newSet.at("CONTROL.001"), oldSet.at("CONTROL.001"));
  EXPECT_EQ(newSet.at("NOTES.TXT"), "the user's own");
  // The same count as before shows that the new files took the place of the old ones and that no
  // part of the old set remained beside them.
  EXPECT_EQ(newSet.size(), oldSet.size());
  EXPECT_FALSE(fs::exists(e / "BACKUP.$$$"));
  EXPECT_TRUE(fs::exists(w.base() / "xdg/Trash/files/CONTROL.001"))
      << "the old set is in the trash";
}

// RESTORE killed at any moment leaves each file old or whole, and the next
// RESTORE clears every temporary file a killed one (of this version or an
// older one) left.
TEST(BackupRestore, KilledRestoreLeavesNothingTheNextOneKeeps) {
  DiskWorld w;
  // 24 MB, so that copying takes long enough for some of the kills to fall in the middle of it.
  w.put('C', "WORK/HUGE.BIN", bytes(24 << 20, 5));
  for (int i = 0; i < 4; ++i) w.put('C', "WORK/SMALL" + std::to_string(i) + ".TXT", bytes(5000, i));
  ASSERT_EQ(test::runBackup(w, {"c:\\work", "d:", "/s"}).status, 0);
  const Tree before = work(w);
  for (auto& [name, entry] : before)
    if (!entry.dir) w.put('C', name, "OLD");
  // Put there after the snapshot was taken, so the last comparison fails if it is still present.
  w.put('C', "WORK/CRVRS001.$$$", "left by an older RESTORE, never locked");
  std::mt19937 rng(25);
  // Nothing is reset between rounds: files restored in one stay restored, and temporary files may
  // pile up until the final run.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      test::PtyProgram p("restore", w.options({"d:", "c:\\work", "/s"}));
      p.drain(static_cast<int>(rng() % 400));
      p.kill(SIGKILL);
      p.exitStatus();
    }
    // Temporary files are passed over here, since a killed process cannot clean up; only the
    // complete restore at the end has to remove them.
    for (auto& [name, entry] : work(w))
      if (!entry.dir && !name.ends_with(".$$$")) {
        EXPECT_TRUE(entry.data == "OLD" || entry.data == before.at(name).data) << name;
      }
  }
  test::UtilRun r = test::runRestore(w, {"d:", "c:\\work", "/s"});
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(test::treeDiff(before, work(w)), "") << "whole, and no temporary file left";
}

TEST(BackupRestore, RefusalsInDosWords) {
  DiskWorld w;
  w.put('C', "WORK/A.TXT", "a");
  // Status 4 goes with a refused command line, 1 with a valid one that finds nothing to do.
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* text;
    int status;
  } cases[] = {
      {"backup", {"c:\\", "a:", "/x"}, "Invalid parameter", 4},
      {"backup", {"c:\\", "a:", "/d:13-45-92"}, "Invalid parameter", 4},
      {"backup", {"c:\\"}, "Invalid parameter", 4},
      {"backup", {"c:\\", "c:"}, "Source and target drives are the same", 4},
      {"backup", {"q:\\", "a:"}, "Invalid drive specification", 4},
      {"backup", {"c:\\work\\*.xyz", "a:"}, "Warning! No files were found to back up", 1},
      {"restore", {"a:"}, "Invalid parameter", 4},
      {"restore", {"a:", "a:"}, "Source and target drives are the same", 4},
      {"restore", {"q:", "c:"}, "Invalid drive specification", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
    // No key is sent, so each of these must end by itself without asking for a diskette.
    test::PtyProgram p(c.program, w.options(c.args));
    auto st = p.exitStatus();
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(WEXITSTATUS(*st), c.status);
    EXPECT_NE(p.dump().find(c.text), std::string::npos) << p.dump();
  }
}

TEST(BackupRestore, TheTerminalIsGivenBackAfterAQuestion) {
  DiskWorld w;
  w.put('C', "WORK/A.TXT", "a");
  test::PtyProgram p("backup", w.options({"c:\\work", "a:"}));
  // The question is asked once the terminal is in one-key mode: a Ctrl+C
  // before that is the terminal's interrupt, not an answer.
  ASSERT_TRUE(p.waitFor([&] {
    return p.dump().find("Press any key") != std::string::npos &&
           !(p.ptyTermios().c_lflag & ICANON);
  }));
  // With one-key mode on, the byte must reach the program as a key. It then exits by itself with
  // status 3, where a death by signal would carry no exit status.
  p.send("\x03");  // Ctrl+C at the question ends it
  auto st = p.exitStatus();
  ASSERT_TRUE(st.has_value());
  EXPECT_EQ(WEXITSTATUS(*st), 3);
  termios t = p.ptyTermios();
  // Echo, line input and signal keys must all be on again, or the user's shell would be left in
  // one-key mode.
  EXPECT_TRUE((t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG));
  // The question comes before any writing, so an aborted backup leaves no control file on the
  // diskette.
  EXPECT_FALSE(fs::exists(w.root('A') / "CONTROL.001"));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A home directory backed up whole: the links out of it (the programs C:
// links to, /usr) go into the set as links and come back as the same
// links; no byte of what they lead to is carried.
TEST(BackupRestore, LinksOutOfTheDriveGoAsLinks) {
  DiskWorld w;
  test::homeLike(w);
  // Taken from the host's view of the directory, where a link is recorded as a link together with
  // its target.
  const auto before = test::hostTree(w.root('D'));
  ASSERT_EQ(before.at("usr"), "link to /usr");
  ASSERT_TRUE(before.count(".local/share/corvelle/c/CRV310/CRV10.EXE"));
  test::UtilRun b = test::runBackup(w, {"d:\\", "a:", "/s"});
  ASSERT_EQ(b.status, 0) << b.screen;
  EXPECT_EQ(b.diskettes, 1) << b.screen;
  // The set holds the links as links, and the home's own files.
  archive* a = archive_read_new();
  // The set is read with libarchive directly, so what it contains is checked independently of
  // RESTORE.
  archive_read_support_format_tar(a);
  ASSERT_EQ(archive_read_open_filename(a, (w.base() / "shelf/1/BACKUP.001").c_str(), 10240),
            ARCHIVE_OK);
  std::map<std::string, std::string> links;
  uint64_t fileBytes = 0;
  archive_entry* e = nullptr;
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    if (archive_entry_filetype(e) == AE_IFLNK)
      links[archive_entry_pathname(e)] = archive_entry_symlink(e);
    else
      fileBytes += static_cast<uint64_t>(archive_entry_size(e));
  }
  archive_read_free(a);
  EXPECT_EQ(links["usr"], "/usr");
  EXPECT_EQ(links.count(".local/share/corvelle/c/CRV310/CRV10.EXE"), 1u);
  EXPECT_EQ(links.count("BANK.TXT"), 0u) << "a link inside the drive is followed";
  // Only entries other than links are added up. The contents of a single linked program would be
  // expected to push the sum over this limit.
  EXPECT_LT(fileBytes, 100000u) << "no program's bytes";

  fs::remove_all(w.root('D'));
  // remove_all takes the drive's root directory away as well, so it has to be made again before
  // the restore.
  fs::create_directories(w.root('D'));
  test::UtilRun r = test::runRestore(w, {"a:", "d:", "/s"});
  ASSERT_EQ(r.status, 0) << r.screen;
  auto after = test::hostTree(w.root('D'));
  // The link inside came back as the file it led to.
  EXPECT_EQ(after["BANK.TXT"], "Dear Sir\r\n") << r.screen;
  // This one difference is intended and was checked above. Putting the old link entry back lets
  // the whole trees be compared for equality.
  after["BANK.TXT"] = before.at("BANK.TXT");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace crv
