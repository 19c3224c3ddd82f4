// SCAN finds a real signature: a hash signature of a test file, in a
// database the test makes.
#include "dosprogs/scan/scan.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/dosprogs/utilities/rig.h"
#include "tests/support/diskworld.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

std::string scan(test::DiskWorld& w, const std::string& tail, int& level) {
  const int out = ::memfd_create("scan", 0);
  SystemClock clock;
  {
    UtilConsole con(-1, out);
    UtilContext u{w.dos(), con, clock};
    level = SCAN(u, parseUtilArgs(tail));
  }
  std::string text(static_cast<size_t>(::lseek(out, 0, SEEK_END)), '\0');
  // What was read, so that a short read shows in the test instead of blanks.
  text.resize(static_cast<size_t>(std::max<ssize_t>(0, ::pread(out, text.data(), text.size(), 0))));
  ::close(out);
  return std::regex_replace(text, std::regex("\r\n"), "\n");
}

class Scan : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string sample = "a harmless file that the test database calls infected";
    w.put('C', "GAMES/EVIL.COM", sample);
    w.put('C', "GAMES/GOOD.COM", "clean");
    w.put('D', "LETTER.TXT", "clean too");
    ::setenv("CORVELLE_SCAN_DB", w.signatureDatabase(sample, "Corvelle.Test.Signature").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("CORVELLE_SCAN_DB"); }
  test::DiskWorld w;
};

// A home directory's links out of the drive (the programs C: links to,
// /usr) are not scanned, and the summary says so.
TEST_F(Scan, PassesOverLinksOutOfTheDrive) {
  test::homeLike(w);
  int level = 0;
  const std::string r = scan(w, " D:", level);
  EXPECT_EQ(level, 0) << r;
  EXPECT_EQ(r.find("D:\\USR\\"), std::string::npos) << r;
  const size_t programs =
      std::distance(fs::directory_iterator(w.root('D') / ".local/share/corvelle/c/CRV310"), {}) - 1;
  EXPECT_NE(r.find("Links skipped:  " + std::string(12 - std::to_string(programs + 1).size(), ' ') +
                   std::to_string(programs + 1)),
            std::string::npos)
      << r;
  // .bashrc, settings.ini, the trashed report, CRV.CFG, notes, the letter,
  // the link to it inside the drive, and the fixture's LETTER.TXT.
  EXPECT_NE(r.find("Files scanned:             8"), std::string::npos) << r;
}

TEST_F(Scan, FindsTheTestSignatureAndReports) {
  int level = 0;
  const std::string r = scan(w, " C: D:", level);
  EXPECT_EQ(level, 1);
  EXPECT_NE(r.find("C:\\GAMES\\EVIL.COM  Found Corvelle.Test.Signature"), std::string::npos) << r;
  EXPECT_EQ(r.find("GOOD.COM  Found"), std::string::npos) << r;
  EXPECT_NE(r.find("Scanning C:\\GAMES\\"), std::string::npos) << r;
  EXPECT_NE(r.find("Summary report on C:\\ D:\\"), std::string::npos) << r;
  EXPECT_NE(r.find("Files scanned:             4"), std::string::npos) << r;
  EXPECT_NE(r.find("Infected files:            1"), std::string::npos) << r;
}

TEST_F(Scan, CleanPathsAndBadOnes) {
  int level = 0;
  std::string r = scan(w, " d:\\ c:\\games\\good.com /nomem", level);
  EXPECT_EQ(level, 0) << r;
  EXPECT_NE(r.find("No viruses were found."), std::string::npos) << r;
  r = scan(w, " q: c:\\nowhere", level);
  EXPECT_EQ(level, 2);
  EXPECT_NE(r.find("Invalid drive specification - q:"), std::string::npos) << r;
  EXPECT_NE(r.find("Path not found - c:\\nowhere"), std::string::npos) << r;
}

TEST_F(Scan, WithoutSignaturesItSaysSoAndScansNothing) {
  fs::create_directories(w.base() / "empty");
  ::setenv("CORVELLE_SCAN_DB", (w.base() / "empty").c_str(), 1);
  int level = 0;
  const std::string r = scan(w, " C:", level);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(r,
            "No virus signatures in " + (w.base() / "empty").string() + ": nothing was scanned.\n");
}

}  // namespace
}  // namespace crv
