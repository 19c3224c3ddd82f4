// The programs' links in the home directory: added where missing at every
// start, never over a user's own file, renewed when they lead nowhere, and
// the whole installation made by crv10 --install.
#include "shell/install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host/products.h"
#include "platform/host/settings.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

namespace fs = std::filesystem;

// Derives the expected link names from ownPrograms(), leaving out entries without the home flag,
// so the tests follow that table: a file crv10 is expected as CRV10.EXE.
std::vector<std::string> homeNames() {
  std::vector<std::string> names;
  for (const OwnProgram& p : ownPrograms()) {
    if (!p.home) continue;
    std::string n = p.file;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    names.push_back(n + ".EXE");
  }
  return names;
}

TEST(Install, EveryStartAddsTheMissingLinksAndKeepsTheUsersFiles) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  // The configuration on C names D as the home drive, so the links are expected under D:\CRV310.
  drives.put('C', "CRV.CFG", "D\r\n");
  drives.put('D', "CRV310/CRVFF.EXE", "my own finder");
  // The target does not exist, so a check that follows the link sees nothing although the name is
  // taken. The read_symlink comparison below proves that the link was replaced.
  fs::create_symlink("/nowhere/crvav", drives.host('D', "CRV310/CRVAV.EXE"));  // moved programs
  std::vector<std::string> lines;
  LINKPROGS(false, lines);
  for (const std::string& name : homeNames()) {
    fs::path link = drives.host('D', "CRV310/" + name);
    if (name == "CRVFF.EXE") {
      EXPECT_FALSE(fs::is_symlink(link));
      std::ifstream f(link);
      std::string content;
      std::getline(f, content);
      EXPECT_EQ(content, "my own finder");
    } else {
      ASSERT_TRUE(fs::is_symlink(link)) << name;
      // Drops the four characters of ".EXE" and lowers the rest, so CRV10.EXE has to point to
      // crv10 in programDir().
      std::string prog = name.substr(0, name.size() - 4);
      for (char& c : prog) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(fs::read_symlink(link), programDir() + "/" + prog) << name;
    }
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Kept D:\\CRV310\\CRVFF.EXE (a file of your own; not replaced)"),
            lines.end());
  // A second start finds everything in place and says nothing new.
  lines.clear();
  LINKPROGS(false, lines);
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{"Kept D:\\CRV310\\CRVFF.EXE (a file of your own; not replaced)"}));
}

TEST(Install, AStartMakesNothingWhereThereIsNoHomeDirectory) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  std::vector<std::string> lines;
  // With false as first argument neither the configuration nor the directory is created; each
  // missing piece alone gives false, and no line is reported.
  EXPECT_FALSE(LINKPROGS(false, lines));  // no CRV.CFG
  EXPECT_FALSE(drives.exists('C', "CRV.CFG"));
  drives.put('C', "CRV.CFG", "C\r\n");
  EXPECT_FALSE(LINKPROGS(false, lines));  // no \CRV310
  EXPECT_FALSE(drives.exists('C', "CRV310"));
  EXPECT_TRUE(lines.empty());
}

TEST(Install, TheInstallCommandMakesTheHomeAndReports) {
  test::TestMachine t;
  test::TestDrives drives(t, "CD");
  std::vector<std::string> lines;
  EXPECT_TRUE(LINKPROGS(true, lines));
  // Three "Made" lines come before one line per program. This is an assertion because the indexing
  // below would run past the end of a shorter vector.
  ASSERT_GE(lines.size(), 3u + homeNames().size());
  EXPECT_EQ(lines[0], "Made C:\\CRV.CFG: the home drive is C:");
  EXPECT_EQ(lines[1], "Made C:\\CRV310");
  EXPECT_EQ(lines[2], "Made C:\\CRV310\\DATA");
  EXPECT_EQ(lines[3], "Linked C:\\CRV310\\CRV10.EXE");
  EXPECT_EQ(drives.get('C', "CRV.CFG"), "C\r\n");
  EXPECT_TRUE(fs::is_symlink(drives.host('C', "CRV310/CRVFV.EXE")));
  // Again: all present, nothing made.
  lines.clear();
  EXPECT_TRUE(LINKPROGS(true, lines));
  // Without the "Made" lines only the program lines remain, so CRV10.EXE moves from index 3 to
  // index 0.
  EXPECT_EQ(lines.size(), homeNames().size());
  EXPECT_EQ(lines[0], "Present C:\\CRV310\\CRV10.EXE");
  // A home drive that is not mapped.
  drives.put('C', "CRV.CFG", "Q\r\n");
  lines.clear();
  // Only C and D are mapped, so the run fails on Q and the message is its sole output.
  EXPECT_FALSE(LINKPROGS(true, lines));
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{"C:\\CRV.CFG names drive \"Q\": Invalid drive specification"}));
}

}  // namespace
}  // namespace crv
