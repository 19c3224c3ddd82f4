#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <tuple>
#include <vector>

#include "commands/dirops/dirops.h"
#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "platform/host/headless.h"
#include "shell/crv10.h"
#include "tests/commands/dirops/dirrig.h"

namespace crv {
namespace {

using test::currentDir;
using test::expectCentred;
using test::Rig;
using test::workAreaBlank;

// A directory whose full name has 66 characters, the most DOS takes.
const std::string kDeepHost = "DDDDDDD.D/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/DDDDDDDD/ABCDEFGH";
const std::string kDeep =
    "D:\\DDDDDDD.D\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\ABCDEFGH";

TEST(DirExist, FindsDirectoriesAndLeavesEveryCurrentDirectory) {
  ASSERT_EQ(kDeep.size(), 66u);
  struct Case {
    std::string path;
    int result;
  };
  const Case cases[] = {
      {"D:\\DATA", -1},
      {"d:\\data\\deep", -1},
      {"C:\\DATA", 0},
      {"D:\\DATA\\F.TXT", 0},  // a file
      {"SUB", -1},             // under C:\WORK
      {"C:\\", -1},
      {"", 0},
      {"Q:\\X", 0},  // no such drive
      {"A:\\", 0},   // not ready
      {"D:\\DATA\\" + std::string(60, 'X'), 0},
      // Cut to DOS's 66 characters this would name another directory.
      {kDeep + ".X", 0},
      {kDeep, -1},
  };
  Rig r;
  r.drives.put('C', "WORK/SUB/f.txt");
  r.drives.put('D', "DATA/DEEP/f.txt");
  r.drives.put('D', "DATA/F.TXT");
  r.drives.put('D', "KEEP/f.txt");
  r.drives.put('D', kDeepHost + "/f.txt");
  r.drives.eject('A');
  Dos& dos = *r.drives.dos;
  ASSERT_EQ(dos.changeDir("C:\\WORK"), 0);
  ASSERT_EQ(dos.changeDir("D:\\KEEP"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int result = 7;
    DIREXIST(c.path, result);
    EXPECT_EQ(result, c.result);
    std::string c_, d_;
    dos.getCurrentDir(3, c_);
    dos.getCurrentDir(4, d_);
    EXPECT_EQ(dos.currentDrive(), 2);
    EXPECT_EQ(c_, "WORK");
    EXPECT_EQ(d_, "KEEP");
  }
}

// A move's world: C:\OLD with two files, a hidden one and a subdirectory.
struct MoveRig {
  Rig r;
  MoveRig() {
    CRV10START();
    r.drives.put('C', "OLD/A.TXT", "alpha");
    r.drives.put('C', "OLD/B.DAT", std::string(5000, 'b'));
    r.drives.put('C', "OLD/H.SYS", "hidden");
    EXPECT_EQ(r.drives.dos->setAttributes("C:\\OLD\\H.SYS", attr::kHidden), 0);
    r.drives.put('C', "OLD/SUB/S.TXT", "sub");
  }
  bool movedTo(char drive, const std::string& dir) {
    std::string p = dir.empty() ? "" : dir + "/";
    return r.drives.get(drive, p + "A.TXT") == "alpha" &&
           r.drives.get(drive, p + "B.DAT") == std::string(5000, 'b') &&
           !r.drives.exists('C', "OLD/A.TXT") && !r.drives.exists('C', "OLD/B.DAT");
  }
  // What a move leaves behind it in every case.
  void expectSourceKeepsTheRest() {
    EXPECT_TRUE(r.drives.exists('C', "OLD/H.SYS"));
    EXPECT_TRUE(r.drives.exists('C', "OLD/SUB/S.TXT"));
  }
};

TEST(MoveDirectory, MovesTheOrdinaryFiles) {
  struct Case {
    const char* what;
    const char* source;
    const char* dest;
    char drive;
    const char* dir;  // host directory the files arrive in
    const char* moving;
    const char* moved;
  };
  const Case cases[] = {
      {"to another drive", "C:\\OLD", "D:\\NEW", 'D', "NEW", "MOVING C:\\OLD TO D:\\NEW",
       "C:\\OLD\\*.* was successfully moved"},
      {"lower case, relative source", "old", "d:\\new", 'D', "NEW", "MOVING OLD TO D:\\NEW",
       "OLD\\*.* was successfully moved"},
      {"into a root, typed with its backslash", "C:\\OLD", "D:\\", 'D', "",
       "MOVING C:\\OLD TO D:\\", "C:\\OLD\\*.* was successfully moved"},
      {"into the subdirectory", "C:\\OLD", "C:\\OLD\\SUB", 'C', "OLD/SUB",
       "MOVING C:\\OLD TO C:\\OLD\\SUB", "C:\\OLD\\*.* was successfully moved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoveRig w;
    Rig& r = w.r;
    r.drives.put('D', "NEW/OLD.TXT", "there before");
    r.answer(c.source).answer(c.dest);
    int64_t start = r.clock.monoMs();
    MOVEDIR();
    EXPECT_TRUE(r.sawCentred(5, c.moving)) << r.seenDump();
    EXPECT_TRUE(r.sawCentred(6, c.moved));
    EXPECT_EQ(r.clock.monoMs() - start, 2000);
    EXPECT_TRUE(w.movedTo(c.drive, c.dir));
    w.expectSourceKeepsTheRest();
    EXPECT_EQ(r.drives.get('D', "NEW/OLD.TXT"), "there before");
    EXPECT_TRUE(workAreaBlank(r));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(MoveDirectory, QuestionsInTheirPlaces) {
  MoveRig w;
  Rig& r = w.r;
  r.answer("C:\\OLD").backend.keys("d:");
  EXPECT_THROW(MOVEDIR(), ScriptExhausted);
  EXPECT_TRUE(r.showsCentred(5, "What is the name of the directory to move?")) << r.seenDump();
  EXPECT_EQ(r.text(6, 20, 6), "C:\\OLD");
  EXPECT_TRUE(r.showsCentred(7, "What is the destination directory?"));
  EXPECT_EQ(r.text(8, 20, 2), "d:");
  EXPECT_EQ(r.text(4, 16, 1), "\xD5");  // box 4-16-9-66
  EXPECT_EQ(r.text(9, 66, 1), "\xBE");
}

TEST(MoveDirectory, MissingDestinationCreatedOnYes) {
  MoveRig w;
  Rig& r = w.r;
  r.answer("C:\\OLD").answer("d:\\made");
  expectCentred(r, 6, "D:\\MADE does not exist.");
  expectCentred(r, 7, "Would you like to create it?");
  r.backend.keys("y");
  expectCentred(r, 6, "The directory was created.");
  int64_t start = r.clock.monoMs();
  MOVEDIR();
  EXPECT_TRUE(r.backend.scriptEmpty()) << r.seenDump();
  EXPECT_TRUE(r.sawCentred(5, "MOVING C:\\OLD TO D:\\MADE"));
  EXPECT_EQ(r.clock.monoMs() - start, 4000);
  EXPECT_TRUE(w.movedTo('D', "MADE"));
}

TEST(MoveDirectory, RefusalsRestartAndMoveNothing) {
  struct Case {
    const char* what;
    const char* source;
    const char* dest;     // nullptr: never asked
    const char* key;      // the answer to the create question, "" when not asked
    const char* message;  // centred on row 6, "" for none
  };
  const Case cases[] = {
      {"no such source", "C:\\NONE", nullptr, "", "The directory could not be found."},
      {"empty source answer", "", nullptr, "", "The directory could not be found."},
      {"a file is no directory", "C:\\OLD\\A.TXT", nullptr, "",
       "The directory could not be found."},
      {"only a subdirectory and a hidden file", "C:\\OLD\\SUB\\..\\..\\HOLLOW", nullptr, "",
       "No files exist in this directory."},
      {"no to the create question", "C:\\OLD", "D:\\MADE", "n", ""},
      {"any other key is a no", "C:\\OLD", "D:\\MADE", "\r", ""},
      {"cannot be created", "C:\\OLD", "D:\\NO\\MADE", "Y", "The directory could not be created."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoveRig w;
    Rig& r = w.r;
    r.drives.put('C', "HOLLOW/SUB/f.txt");
    r.drives.put('C', "HOLLOW/H.SYS");
    ASSERT_EQ(r.drives.dos->setAttributes("C:\\HOLLOW\\H.SYS", attr::kHidden), 0);
    r.answer(c.source);
    if (c.dest) r.answer(c.dest);
    if (*c.key) {
      expectCentred(r, 7, "Would you like to create it?");
      r.backend.keys(c.key);
    }
    int64_t start = r.clock.monoMs();
    EXPECT_THROW(MOVEDIR(), Restart);
    EXPECT_TRUE(r.backend.scriptEmpty());
    if (*c.message) {
      EXPECT_TRUE(r.sawCentred(6, c.message)) << r.seenDump();
      EXPECT_EQ(r.seen(4, 16, 1), "\xD5") << "inside the box that was up";
      EXPECT_EQ(r.clock.monoMs() - start, 2000);
    } else {
      EXPECT_EQ(r.clock.monoMs() - start, 0);
    }
    EXPECT_TRUE(r.drives.exists('C', "OLD/A.TXT"));
    EXPECT_TRUE(r.drives.exists('C', "OLD/B.DAT"));
    EXPECT_FALSE(r.drives.exists('D', "MADE"));
    EXPECT_TRUE(workAreaBlank(r));
    EXPECT_TRUE(r.m.mouse.visible());
  }
}

TEST(MoveDirectory, TheCreateQuestionWaitsAtRowEight) {
  MoveRig w;
  Rig& r = w.r;
  r.answer("C:\\OLD").answer("D:\\MADE");
  EXPECT_THROW(MOVEDIR(), ScriptExhausted);
  EXPECT_EQ(r.m.console.row(), 8);
  EXPECT_EQ(r.m.console.col(), 20);
  EXPECT_EQ(r.text(5, 17, 49), std::string(49, ' '));  // the first question is gone
}

// Files whose copy is not there and whole stay in the source.
TEST(MoveDirectory, DeletesOnlyWhatWasCopied) {
  struct Case {
    const char* what;
    const char* dest;
    bool bMoved;  // B.DAT: A.TXT cannot be copied in every case but the first
  };
  const Case cases[] = {
      {"onto the source itself, by another name", "c:\\old\\sub\\..", false},
      {"a read-only file in the way", "D:\\RO", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoveRig w;
    Rig& r = w.r;
    r.drives.put('D', "RO/A.TXT", "older");
    ::chmod(r.drives.host('D', "RO/A.TXT").c_str(), 0444);
    r.answer("C:\\OLD").answer(c.dest);
    MOVEDIR();
    EXPECT_TRUE(r.sawCentred(6, "C:\\OLD\\*.* was not successfully moved")) << r.seenDump();
    EXPECT_EQ(r.drives.get('C', "OLD/A.TXT"), "alpha");
    EXPECT_EQ(r.drives.exists('C', "OLD/B.DAT"), !c.bMoved);
    EXPECT_EQ(r.drives.get('D', "RO/A.TXT"), "older");
    w.expectSourceKeepsTheRest();
  }
}

// Files keep their host names, and a dot file stays behind as a hidden
// file does; a temporary file left by a move that was
// killed is cleared by the next; sources that cannot be deleted make the
// move not done.
TEST(MoveDirectory, LongNamesArriveAndWhatStaysIsReported) {
  {
    Rig r;
    r.drives.put('C', "OLD/letter to the bank.txt", "letter");
    r.drives.put('C', "OLD/.dotfile", "dot");
    r.drives.put('D', "NEW/CRVCP000.$$$", "left by a kill");
    r.answer("C:\\OLD").answer("D:\\NEW");
    MOVEDIR();
    EXPECT_TRUE(r.sawCentred(6, "C:\\OLD\\*.* was successfully moved")) << r.seenDump();
    EXPECT_EQ(r.drives.get('D', "NEW/letter to the bank.txt"), "letter");
    EXPECT_EQ(r.drives.get('C', "OLD/.dotfile"), "dot");
    EXPECT_FALSE(r.drives.exists('D', "NEW/CRVCP000.$$$"));
    EXPECT_FALSE(r.drives.exists('C', "OLD/letter to the bank.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(r.drives.host('D', "NEW")), {}), 1);
  }
  Rig r;
  r.drives.put('C', "RO/A.TXT", "a");
  test::TempMount mount(r.drives.host('C', "RO"), "bind");
  if (!mount.ok) GTEST_SKIP() << mount.error;
  r.drives.put('D', "NEW/KEEP.TXT", "k");
  r.answer("C:\\RO").answer("D:\\NEW");
  MOVEDIR();
  EXPECT_TRUE(r.sawCentred(6, "C:\\RO\\*.* was not successfully moved")) << r.seenDump();
  EXPECT_EQ(r.drives.get('D', "NEW/A.TXT"), "a");
  EXPECT_EQ(r.drives.get('C', "RO/A.TXT"), "a");
}

// On one host file system the files go over by rename, across file systems
// by copy; what the drives show afterwards is the same either way: the
// aliases of long names, attributes (a copy is archived, never read-only)
// and times, and a read-only file that is copied but stays.
TEST(MoveDirectory, RenamedOrCopiedTheDrivesShowTheSame) {
  using Row = std::tuple<std::string, std::string, uint8_t, uint16_t, uint16_t, uint64_t>;
  auto listing = [](Dos& dos, const std::string& dir) {
    Dos::ScanWant want;
    want.status = want.attrs = true;
    std::vector<Dos::Scanned> found;
    EXPECT_EQ(dos.scanDir(dir, want, found), 0);
    std::vector<Row> rows;
    for (const auto& e : found)
      rows.emplace_back(e.alias, e.host, e.attrs, e.stamp.date, e.stamp.time, e.size);
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  struct Seen {
    std::vector<Row> dest, source;
    bool sameInode = false;  // the long-named file is the one that was there
    std::string message;
  };
  auto move = [&](bool otherFileSystem) -> std::optional<Seen> {
    Rig r;
    r.drives.put('C', "OLD/letter to the bank.txt", "letter");
    r.drives.put('C', "OLD/letter to the tax office.txt", "tax");
    r.drives.put('C', "OLD/PLAIN.TXT", "plain");
    r.drives.put('C', "OLD/RO.TXT", "read-only");
    std::filesystem::create_directories(r.drives.host('D', "NEW"));
    std::optional<test::TempMount> mount;
    if (otherFileSystem) {
      mount.emplace(r.drives.host('D', "NEW"), "tmpfs");
      if (!mount->ok) return std::nullopt;
    }
    Dos& dos = *r.drives.dos;
    EXPECT_EQ(dos.setAttributes("C:\\OLD\\PLAIN.TXT", 0), 0);  // archive bit cleared
    EXPECT_EQ(dos.setAttributes("C:\\OLD\\RO.TXT", attr::kReadOnly), 0);
    struct timespec old[2] = {{631152000, 0}, {631152000, 0}};  // 1990
    for (const char* f : {"OLD/PLAIN.TXT", "OLD/letter to the bank.txt", "OLD/RO.TXT"})
      EXPECT_EQ(::utimensat(AT_FDCWD, r.drives.host('C', f).c_str(), old, 0), 0);
    // Another fixed time: the two moves run seconds apart, and a file made
    // "now" in each would differ by the clock alone.
    struct timespec later[2] = {{788918400, 0}, {788918400, 0}};  // 1995
    EXPECT_EQ(::utimensat(AT_FDCWD, r.drives.host('C', "OLD/letter to the tax office.txt").c_str(),
                          later, 0),
              0);
    struct stat before, after;
    EXPECT_EQ(::stat(r.drives.host('C', "OLD/letter to the bank.txt").c_str(), &before), 0);
    r.answer("C:\\OLD").answer("D:\\NEW");
    MOVEDIR();
    Seen s;
    s.message = r.sawCentred(6, "C:\\OLD\\*.* was not successfully moved") ? "not moved" : "?";
    EXPECT_EQ(::stat(r.drives.host('D', "NEW/letter to the bank.txt").c_str(), &after), 0);
    s.sameInode = before.st_dev == after.st_dev && before.st_ino == after.st_ino;
    dos.dropCaches();  // as read afresh, not as the move patched the listings
    s.dest = listing(dos, "D:\\NEW");
    s.source = listing(dos, "C:\\OLD");
    return s;
  };
  std::optional<Seen> renamed = move(false), copied = move(true);
  ASSERT_TRUE(renamed);
  EXPECT_TRUE(renamed->sameInode) << "moved by rename";
  EXPECT_EQ(renamed->message, "not moved") << "the read-only file stays";
  EXPECT_EQ(renamed->dest.size(), 4u);
  EXPECT_EQ(renamed->source.size(), 1u);
  for (const Row& row : renamed->dest)
    EXPECT_EQ(std::get<2>(row), attr::kArchive) << std::get<1>(row);
  if (!copied) GTEST_SKIP() << "no second file system to move across";
  EXPECT_FALSE(copied->sameInode) << "copied";
  EXPECT_EQ(copied->message, renamed->message);
  EXPECT_EQ(copied->dest, renamed->dest);
  EXPECT_EQ(copied->source, renamed->source);
}

// A "/" is a path separator to the drives and a switch to the copy command:
// the directory the existence test found is the one that moves.
TEST(MoveDirectory, TheDirectoryTestedIsTheOneMoved) {
  MoveRig w;
  Rig& r = w.r;
  r.drives.put('C', "OLD/V/V.TXT", "inner");
  r.answer("C:\\OLD/V").answer("D:\\NEW/X");
  r.drives.put('D', "NEW/X/keep");
  MOVEDIR();
  EXPECT_TRUE(r.sawCentred(6, "C:\\OLD/V\\*.* was successfully moved")) << r.seenDump();
  EXPECT_EQ(r.drives.get('D', "NEW/X/V.TXT"), "inner");
  EXPECT_FALSE(r.drives.exists('C', "OLD/V/V.TXT"));
  EXPECT_EQ(r.drives.get('C', "OLD/A.TXT"), "alpha");
  EXPECT_FALSE(r.drives.exists('D', "NEW/A.TXT"));
}

}  // namespace
}  // namespace crv
