// DISKCOPY between two floppy drives and onto the same one with the
// diskettes swapped, and the drives it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "tests/support/diskworld.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::DiskWorld;

// Fills a drive with what a plain file copy easily loses: a long name, nested directories, DOS
// attributes, an empty directory and an old file time. The file of 70000 bytes is larger than 64K.
void floppyContent(DiskWorld& w, char letter) {
  w.put(letter, "Letter To Grandma.txt", "long name");
  w.put(letter, "SUB/DEEP/DATA.BIN", std::string(70000, 'd'));
  w.put(letter, "SECRET.SYS", "hidden");
  fs::create_directories(w.root(letter) / "EMPTY");
  w.dos().setAttributes(std::string(1, letter) + ":\\SECRET.SYS",
                        attr::kHidden | attr::kSystem | attr::kReadOnly);
  // Access time first, then modification time. Both lie in 1992, far from the time of the test
  // run, so a file just written does not share them by chance.
  utimbuf t{700000001, 700000001};
  ::utime((w.root(letter) / "SUB/DEEP/DATA.BIN").c_str(), &t);
}

TEST(DiskCopy, CopiesAFloppyOntoAnotherAndItsOldContentGoesToTheTrash) {
  DiskWorld w;
  floppyContent(w, 'A');
  w.put('B', "OLD.TXT", "was on the target");
  test::PtyProgram p("diskcopy", w.options({"a:", "b:"}));
  int strikes = 0;
  // The callback gets the screen at a prompt and returns the keys to type. The last question is
  // looked for first and answered with n, which ends the program; any other prompt is counted as a
  // strike and gets a plain key.
  const int status = test::answerPrompts(p, [&](const std::string& screen) {
    if (screen.rfind("Copy another diskette (Y/N)?") != std::string::npos) return std::string("n");
    ++strikes;
    return std::string("x");
  });
  EXPECT_EQ(status, 0) << p.dump();
  // With two drives both diskettes are asked for together, so one key serves for the pair.
  EXPECT_EQ(strikes, 1);
  const std::string screen = p.dump();
  for (const char* text :
       {"Insert SOURCE diskette in drive A:", "Insert TARGET diskette in drive B:",
        "Strike any key when ready", "Copying 80 tracks", "18 Sectors/Track, 2 Side(s)",
        "Copy another diskette (Y/N)? N"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  // An empty diff means the two trees agree. B: started with a file of its own, so this also fails
  // if old content stays beside the copy.
  EXPECT_EQ(test::treeDiff(test::snapshot(w.dos(), 'A'), test::snapshot(w.dos(), 'B')), "");
  EXPECT_FALSE(fs::exists(w.root('B') / "OLD.TXT"));
  EXPECT_TRUE(fs::exists(w.base() / "xdg/Trash/files/OLD.TXT"))
      << "the old content is in the trash";
}

TEST(DiskCopy, OneDriveWithTheDiskettesSwapped) {
  DiskWorld w;
  floppyContent(w, 'A');
  // Taken before the run, because the diskette in A: changes during it and the source can no
  // longer be read there.
  const test::Tree source = test::snapshot(w.dos(), 'A');
  fs::create_directories(w.base() / "shelf/2");  // the target diskette, with old files
  std::ofstream(w.base() / "shelf/2/JUNK.TXT") << "junk";
  test::PtyProgram p("diskcopy", w.options({"a:", "a:"}));
  int strikes = 0;
  const int status = test::answerPrompts(p, [&](const std::string& screen) {
    if (screen.rfind("Copy another diskette (Y/N)?") != std::string::npos) return std::string("n");
    // The first strike is for the source, which is already in the drive. At the second the source
    // goes to the shelf as diskette 1 and diskette 2 takes its place, before the key is returned,
    // so the program goes on with the target in the drive.
    if (++strikes == 2) {  // "Insert TARGET diskette in drive A:"
      w.shelve(1);
      w.load(2);
    }
    return std::string("x");
  });
  EXPECT_EQ(status, 0) << p.dump();
  // One strike for each side of a single swap; a third would mean that the copy asked for the
  // source again.
  EXPECT_EQ(strikes, 2);
  EXPECT_NE(p.dump().find("Insert TARGET diskette in drive A:"), std::string::npos);
  EXPECT_EQ(test::treeDiff(source, test::snapshot(w.dos(), 'A')), "") << "the target is a copy";
  // Brings the source back from the shelf to compare it with the snapshot from before the run.
  w.load(1);
  EXPECT_EQ(test::treeDiff(source, test::snapshot(w.dos(), 'A')), "") << "the source is untouched";
}

// A drive's size gives DOS's geometry only where a diskette of that size
// had one; a drive of size = none (the host's own size) or an odd size
// gets no made-up tracks.
TEST(DiskCopy, TellsTheGeometryOnlyOfRealDisketteSizes) {
  struct Case {
    const char* size;
    // Texts the screen must show. 1000K is 1000 * 1024 = 1,024,000 bytes, told as a byte count
    // because no geometry belongs to that size.
    std::vector<std::string> shown;
  } cases[] = {
      {"720K", {"Copying 80 tracks", "9 Sectors/Track, 2 Side(s)"}},
      {"none", {"Copying every file and directory"}},
      {"1000K", {"Copying 1,024,000 bytes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    DiskWorld probe;  // only for two directories of its own
    const std::string e = (probe.base() / "e").string(), f = (probe.base() / "f").string();
    fs::create_directories(e), fs::create_directories(f);
    // Both drives get the same size, since DISKCOPY refuses a pair that differs.
    DiskWorld w("E=" + e + ":floppy:" + c.size + ";F=" + f + ":floppy:" + c.size);
    std::ofstream(fs::path(e) / "ONE.TXT") << "one";
    test::PtyProgram p("diskcopy", w.options({"e:", "f:"}));
    const int status = test::answerPrompts(p, [&](const std::string& screen) {
      return std::string(screen.rfind("(Y/N)?") != std::string::npos ? "n" : "x");
    });
    EXPECT_EQ(status, 0) << p.dump();
    for (const std::string& text : c.shown)
      EXPECT_NE(p.dump().find(text), std::string::npos) << text << "\n" << p.dump();
    // A row with a single text is one without a geometry, and there the sectors line must be
    // absent. Giving such a row a second text would switch this check off.
    if (c.shown.size() == 1) {
      EXPECT_EQ(p.dump().find("Sectors/Track"), std::string::npos);
    }
    std::ifstream copy(fs::path(f) / "ONE.TXT");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "one");
  }
}

TEST(DiskCopy, RefusesFixedDrivesAndDifferentSizes) {
  // E: is a floppy drive too, but of another size than A:, for the case that ends with status 3.
  DiskWorld w("E=/tmp:floppy:720K");
  struct Case {
    std::vector<std::string> args;
    const char* text;
    int status;
  } cases[] = {
      {{"c:", "a:"}, "Specified drive does not exist\r\nor is non-removable", 4},
      {{"a:", "d:"}, "Invalid drive specification", 4},
      {{"a:", "q:"}, "Invalid drive specification", 4},
      {{"a:", "e:"}, "Drive types or diskette types", 3},
      {{"a:", "b:", "/x"}, "Invalid parameter", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    test::PtyProgram p("diskcopy", w.options(c.args));
    // No prompt is answered here: the program has to refuse and end by itself. The result is a
    // wait status, so the exit code is taken out of it below.
    auto st = p.exitStatus();
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(WEXITSTATUS(*st), c.status);
    std::string text = c.text;
    // Looks for the first line of the message alone. Without a line break cut is npos, and substr
    // then takes the whole text.
    const size_t cut = text.find("\r\n");
    EXPECT_NE(p.dump().find(text.substr(0, cut)), std::string::npos) << p.dump();
  }
}

}  // namespace
}  // namespace crv
