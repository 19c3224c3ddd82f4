// CHKDSK's figures against the host's own, and what it finds behind a
// drive: broken and outward links, entries the drive layer hides, names
// that differ only in case, temporary files left behind.
#include "dosprogs/utilities/chkdsk.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "tests/dosprogs/utilities/rig.h"
#include "tests/support/diskworld.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

// CHKDSK run in this process, its console written to memory.
std::string chkdsk(test::DiskWorld& w, const std::string& tail, int* level = nullptr) {
  const int out = ::memfd_create("chkdsk", 0);
  SystemClock clock;
  int rc;
  {
    UtilConsole con(-1, out);
    UtilContext u{w.dos(), con, clock};
    rc = CHKDSK(u, parseUtilArgs(tail));
  }
  if (level) *level = rc;
  std::string text(static_cast<size_t>(::lseek(out, 0, SEEK_END)), '\0');
  // What was read, so that a short read shows in the test instead of blanks.
  text.resize(static_cast<size_t>(std::max<ssize_t>(0, ::pread(out, text.data(), text.size(), 0))));
  ::close(out);
  return std::regex_replace(text, std::regex("\r\n"), "\n");
}

// The number in front of a report line ("  1,234 bytes in 2 user files").
uint64_t figure(const std::string& report, const std::string& line) {
  std::smatch m;
  if (!std::regex_search(report, m, std::regex("([0-9,]+) " + line + "\n"))) return ~0ull;
  return std::stoull(std::regex_replace(m[1].str(), std::regex(","), ""));
}

TEST(Chkdsk, FiguresAreTheHostsAndTheTreesOwn) {
  test::DiskWorld w;
  struct statvfs before;
  ASSERT_EQ(::statvfs(w.root('D').c_str(), &before), 0);
  const uint64_t unit = before.f_frsize;
  uint64_t userBytes = 0;
  int userFiles = 0;
  for (size_t size : {0ul, 1ul, 4096ul, 4097ul, 10000ul}) {
    w.put('D', "SUB/F" + std::to_string(size), std::string(size, 'x'));
    userBytes += (size + unit - 1) / unit * unit;
    ++userFiles;
  }
  w.put('D', "SUB/DEEPER/SECRET.DAT", std::string(5000, 's'));
  w.dos().setAttributes("D:\\SUB\\DEEPER\\SECRET.DAT", attr::kHidden);
  const std::string r = chkdsk(w, " d:");
  struct statvfs after;
  ::statvfs(w.root('D').c_str(), &after);
  EXPECT_EQ(figure(r, "bytes total disk space"), before.f_blocks * unit) << r;
  EXPECT_EQ(figure(r, "bytes in " + std::to_string(userFiles) + " user files"), userBytes) << r;
  EXPECT_EQ(figure(r, "bytes in 1 hidden files"), (5000 + unit - 1) / unit * unit) << r;
  EXPECT_EQ(figure(r, "bytes in 2 directories"), 2 * unit) << r;
  EXPECT_EQ(figure(r, "bytes in each allocation unit"), unit);
  // Other programs write to the same file system meanwhile: the figure lies
  // between what statvfs said before and after, give or take their work.
  const uint64_t avail = figure(r, "bytes available on disk");
  const uint64_t lo = std::min(before.f_bavail, after.f_bavail) * unit;
  const uint64_t hi = std::max(before.f_bavail, after.f_bavail) * unit;
  EXPECT_GE(avail + (256u << 20), lo) << r;
  EXPECT_LE(avail, hi + (256u << 20)) << r;
  EXPECT_NE(r.find("Volume Serial Number is "), std::string::npos);
  EXPECT_NE(r.find("655,360 total bytes memory"), std::string::npos);
}

TEST(Chkdsk, AFloppyReportsItsOwnSize) {
  test::DiskWorld w;
  w.put('A', "LETTER.TXT", std::string(1000, 'l'));
  const std::string r = chkdsk(w, " a:");
  EXPECT_EQ(figure(r, "bytes total disk space"), 1474560u) << r;
  EXPECT_EQ(figure(r, "bytes in 1 user files"), 1024u) << r;
  EXPECT_EQ(figure(r, "bytes available on disk"), 1474560u - 1024u) << r;
  EXPECT_EQ(figure(r, "bytes in each allocation unit"), 512u) << r;
}

TEST(Chkdsk, FindsWhatTheHostHidesAndFixesOnlyStaleTemporaries) {
  test::DiskWorld w;
  const fs::path d = w.root('D');
  w.put('D', "KEEP.TXT", "user data");
  w.put('D', "SUB/a.txt", "lower");
  w.put('D', "SUB/A.TXT", "upper");
  w.put('D', "a long name.text", "long");
  fs::create_symlink("/nonexistent/target", d / "BROKEN");
  fs::create_symlink("/etc", d / "OUTSIDE");
  ASSERT_EQ(::mkfifo((d / "PIPE").c_str(), 0644), 0);
  w.put('D', "SUB/CRVCP000.$$$", "left by a copy");
  utimbuf old{1000000000, 1000000000};
  ::utime((d / "SUB/CRVCP000.$$$").c_str(), &old);
  w.put('D', "CRVRS001.$$$", "a restore that runs now");

  int level = 0;
  std::string r = chkdsk(w, " d:", &level);
  EXPECT_EQ(level, 1);
  for (const char* found :
       {"D:\\BROKEN  Broken link to /nonexistent/target",
        "D:\\OUTSIDE  Link leads outside the drive, to /etc", "D:\\PIPE  Not a file or directory",
        "Host names \"A.TXT\" and \"a.txt\" differ only in case",
        "D:\\SUB\\CRVCP000.$$$  Temporary file of an interrupted copy\n",
        "Errors found, F parameter not specified", "host names shown under short aliases"})
    EXPECT_NE(r.find(found), std::string::npos) << found << "\n" << r;
  EXPECT_EQ(r.find("CRVRS001"), std::string::npos) << "a fresh temporary file is no finding";
  EXPECT_EQ(r.find("D:\\OUTSIDE\\"), std::string::npos) << "a linked directory is not walked";

  r = chkdsk(w, " d: /v");
  EXPECT_NE(r.find("Host name \"a long name.text\" shown as "), std::string::npos) << r;
  EXPECT_NE(r.find("D:\\KEEP.TXT\n"), std::string::npos) << "/V lists every file";

  r = chkdsk(w, " d: /f");
  EXPECT_NE(r.find("CRVCP000.$$$  Temporary file of an interrupted copy, removed"),
            std::string::npos)
      << r;
  EXPECT_FALSE(fs::exists(d / "SUB/CRVCP000.$$$"));
  for (const char* kept :
       {"KEEP.TXT", "SUB/a.txt", "SUB/A.TXT", "a long name.text", "CRVRS001.$$$"})
    EXPECT_TRUE(fs::exists(d / kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(d / "BROKEN")) << "/F repairs nothing but temporaries";
}

// On a home directory: the programs C:\CRV310 links to are the
// installation, counted as links and not reported; the user's own link to
// /usr is reported and never entered.
TEST(Chkdsk, CountsLinksOutOfTheDriveAsLinks) {
  test::DiskWorld w;
  test::homeLike(w);
  const std::string r = chkdsk(w, " d: /v");
  EXPECT_NE(r.find("D:\\USR  Link leads outside the drive, to /usr"), std::string::npos) << r;
  EXPECT_EQ(r.find("CRV310\\CRV10.EXE  Link"), std::string::npos) << r;
  EXPECT_EQ(r.find("D:\\USR\\"), std::string::npos) << "never entered\n" << r;
  const size_t programs =
      std::distance(fs::directory_iterator(w.root('D') / ".local/share/corvelle/c/CRV310"), {}) - 1;
  ASSERT_GT(programs, 2u);
  EXPECT_NE(figure(r, "bytes in " + std::to_string(programs + 1) + " links"), ~0ull) << r;
  // .bashrc is hidden; what the dot directories hold is counted at its own
  // size, the programs' bytes nowhere.
  EXPECT_NE(figure(r, "bytes in 1 hidden files"), ~0ull) << r;
  EXPECT_LT(figure(r, "bytes in 6 user files"), 1000000u) << r;
}

TEST(Chkdsk, RefusalsInDosWords) {
  test::DiskWorld w;
  int level = 0;
  EXPECT_NE(chkdsk(w, " q:", &level).find("Invalid drive specification"), std::string::npos);
  EXPECT_EQ(level, 1);
  EXPECT_NE(chkdsk(w, " c: /x", &level).find("Invalid parameter"), std::string::npos);
}

// What /F may sweep: the copies' temporaries, never the scheduler's spare
// index (without it the diary no longer opens) nor a file of the user's.
TEST(Chkdsk, OnlyTheCopiesTemporariesCountAsOurs) {
  const std::pair<const char*, bool> names[] = {
      {"CRVCP123.$$$", true}, {"CRVRS000.$$$", true}, {"CRVCTL.$$$", true},   {"CRV310.$$$", false},
      {"CRV310.$$R", false},  {"REPORT.$$$", false},  {"CRVCPABC.$$$", false}};
  for (auto [name, ours] : names) EXPECT_EQ(isOwnTemporary(name), ours) << name;
}

}  // namespace
}  // namespace crv
