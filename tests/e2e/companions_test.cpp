// The companion programs from the desktop's Tools menu on a real terminal:
// File View shows a file and finds text in it, File Find lists matches and
// waits for a key, the Archive Viewer lists an archive, extracts two tagged
// entries, tests the archive and brings the desktop back.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dosnames.h"
#include "tests/support/archives.h"
#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::chooseFromMenu;
using test::PtyProgram;
using test::rowHas;
using test::screenHas;
using test::waitForDesktop;

std::string numbered(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += "row " + std::to_string(i) + (i == 77 ? " needle" : "") + "\r\n";
  return s;
}

// Tools, File View, and the name typed into its box.
void viewFile(PtyProgram& p, const std::string& path) {
  chooseFromMenu(p, 't', 'v');
  // A failed ASSERT returns from this helper only, not from the test, so callers wrap viewFile in
  // ASSERT_NO_FATAL_FAILURE to stop there as well.
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "wish to view"); })) << p.dump();
  p.send(path + "\r");
}

TEST(CompanionsE2E, FileViewShowsTextFindsAndHexAndGoesBack) {
  test::DesktopWorld world;
  world.put("DOCS/README.TXT", numbered(200));
  world.put("PROG.BIN", std::string("MZ\x90\0\3\0\0\0", 8) + "payload");
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  ASSERT_NO_FATAL_FAILURE(viewFile(p, "C:\\DOCS\\README.TXT"));
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 1, "File View") && rowHas(p, 2, "row 1"); }))
      << p.dump();
  EXPECT_TRUE(rowHas(p, 24, "C:\\DOCS\\README.TXT")) << p.dump();
  p.send("f");
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 24, "Find text:"); })) << p.dump();
  p.send("NEEDLE\r");
  ASSERT_TRUE(p.waitFor([&] { return p.text(2, 1, 13) == "row 77 needle"; })) << p.dump();
  EXPECT_EQ(p.cell(2, 8).attr & 0x70, 0x30) << "the match is highlighted";
  EXPECT_TRUE(p.waitFor([&] { return rowHas(p, 24, "Line 77"); })) << p.dump();
  p.sendKey(keys::ch(keys::kEsc));
  waitForDesktop(p);

  // A binary file opens in hex.
  ASSERT_NO_FATAL_FAILURE(viewFile(p, "C:\\PROG.BIN"));
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 2, "0000000000  4D 5A 90 00"); })) << p.dump();
  // The status line may be painted a moment after the page.
  EXPECT_TRUE(p.waitFor([&] { return rowHas(p, 24, "HEX"); })) << p.dump();
  p.sendKey(keys::ch(keys::kEsc));
  waitForDesktop(p);

  // A name that is not there: the box says so, a key goes back.
  ASSERT_NO_FATAL_FAILURE(viewFile(p, "C:\\NOPE.TXT"));
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "File not found"); })) << p.dump();
  p.send(" ");
  waitForDesktop(p);
}

// File View runs through the command interpreter, in the PC screen's own
// terminal: the keys the user's terminal sends with Ctrl held must reach it
// with Ctrl still held.
TEST(CompanionsE2E, FileViewGetsCtrlKeysThroughTheInterpreter) {
  test::DesktopWorld world;
  world.put("LONG.TXT", numbered(500));
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  ASSERT_NO_FATAL_FAILURE(viewFile(p, "C:\\LONG.TXT"));
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 24, "Line 1 "); })) << p.dump();
  p.send("\x1b[1;5F");  // Ctrl+End
  EXPECT_TRUE(p.waitFor([&] { return screenHas(p, "row 500"); })) << p.dump();
  p.send("\x1b[1;5H");  // Ctrl+Home
  EXPECT_TRUE(p.waitFor([&] { return rowHas(p, 24, "Line 1 "); })) << p.dump();
  p.sendKey(keys::ch(keys::kEsc));
  waitForDesktop(p);
}

// At the end of a file of millions of lines the status line shows the
// whole line number and the percentage; the name, whole on the title line,
// gives way.
TEST(CompanionsE2E, FileViewStatusLineKeepsTheLineNumberWhole) {
  test::DesktopWorld world;
  std::string lines;
  for (int i = 0; i < 2000000; ++i) lines += "x\n";
  world.put("DOCUMENT/REPORTS/LONGLIST.TXT", lines);
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  ASSERT_NO_FATAL_FAILURE(viewFile(p, "C:\\DOCUMENT\\REPORTS\\LONGLIST.TXT"));
  ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 24, "Line 1 "); })) << p.dump();
  p.send("\x1b[1;5F");  // Ctrl+End
  // 22 rows of text show the last lines, from line 1,999,979 on.
  EXPECT_TRUE(p.waitFor([&] { return rowHas(p, 24, "Line 1999979  100%"); })) << p.dump();
  EXPECT_TRUE(rowHas(p, 24, "4,000,000 bytes")) << p.dump();
  EXPECT_TRUE(rowHas(p, 24, "LONGLIST.TXT")) << p.dump();
  p.sendKey(keys::ch(keys::kEsc));
  waitForDesktop(p);
}

TEST(CompanionsE2E, FileFindListsTheMatchesAndWaitsForAKey) {
  test::DesktopWorld world;
  world.put("A.TXT", "12345");
  world.put("WORK/Meeting notes.txt", "x");
  world.put("WORK/B.DOC", "");
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  chooseFromMenu(p, 't', 'f');
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "wish to find"); })) << p.dump();
  p.send("*.TXT\r");
  // A.TXT has 5 bytes and the long-named file 1, which makes 6. The second match lies in WORK and
  // ends in small letters, so the search must go into subdirectories and ignore case.
  ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "2 file(s) found, 6 bytes"); })) << p.dump();
  EXPECT_TRUE(screenHas(p, "C:\\A.TXT")) << p.dump();
  // The long-named file is listed under its DOS alias, computed here with the same function
  // instead of being spelled out; the next check wants the long name on the screen too.
  EXPECT_TRUE(screenHas(p, "C:\\WORK\\" + naturalAlias("Meeting notes.txt"))) << p.dump();
  EXPECT_TRUE(screenHas(p, "Meeting notes.txt")) << p.dump();
  EXPECT_FALSE(screenHas(p, "B.DOC"));
  // Reading on for a while gives the desktop time to come back too early. Checked at once, the
  // next line could pass just because nothing had been redrawn yet.
  p.drain(200);
  EXPECT_FALSE(test::desktopShown(p)) << "the list stays until a key";
  p.send("x");
  waitForDesktop(p);
}

TEST(CompanionsE2E, ArchiveViewerExtractsTwoTaggedEntriesAndTheDesktopComesBack) {
  test::DesktopWorld world;
  fs::create_directories(world.host("ZIPS"));
  fs::create_directories(world.host("TARS"));
  ASSERT_TRUE(
      test::writeArchive(world.host("ZIPS/T.ZIP"), "zip",
                         {{"one.txt", "first"}, {"two.txt", "second"}, {"three.txt", "third"}}));
  ASSERT_TRUE(test::writeArchive(world.host("TARS/T.TGZ"), "tar.gz",
                                 {{"docs/a.txt", "alpha"}, {"docs/b.txt", "beta"}}));
  PtyProgram p("crv10", world.options());
  waitForDesktop(p);
  struct Case {
    const char* dir;
    const char* out;
    const char* firstEntry;
    std::vector<std::pair<std::string, std::string>> extracted;
  };
  const Case cases[] = {
      {"C:\\ZIPS", "C:\\OUT1", "one.txt", {{"OUT1/one.txt", "first"}, {"OUT1/two.txt", "second"}}},
      {"C:\\TARS",
       "C:\\OUT2",
       "docs/a.txt",
       {{"OUT2/docs/a.txt", "alpha"}, {"OUT2/docs/b.txt", "beta"}}},
  };
  for (const Case& c : cases) {
    chooseFromMenu(p, 't', 'a');
    ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "Enter a drive\\directory"); })) << p.dump();
    p.send(std::string(c.dir) + "\r");
    ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "1 entry"); })) << p.dump();
    p.send(" \r");  // tag the archive, done
    ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 5, c.firstEntry); })) << c.dir << "\n" << p.dump();
    EXPECT_TRUE(rowHas(p, 1, "Archive Viewer")) << p.dump();
    p.send("  e");  // tag two, extract
    ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 25, "Extract the 2 tagged entries into:"); }))
        << p.dump();
    p.send(std::string(c.out) + "\r");
    ASSERT_TRUE(p.waitFor([&] { return rowHas(p, 25, "Make it?"); })) << p.dump();
    p.send("y");
    ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "2 extracted into"); })) << p.dump();
    // Under the report the list's keys again, not the progress.
    EXPECT_TRUE(rowHas(p, 25, "F1 Help  Space Tag")) << p.dump();
    p.send(" ");
    ASSERT_TRUE(p.waitFor([&] { return !screenHas(p, "2 extracted into"); })) << p.dump();
    p.send("t");
    ASSERT_TRUE(p.waitFor([&] { return screenHas(p, "No errors found in"); })) << p.dump();
    EXPECT_TRUE(rowHas(p, 25, "F1 Help  Space Tag")) << p.dump();
    p.send(" ");
    ASSERT_TRUE(p.waitFor([&] { return !screenHas(p, "No errors found in"); })) << p.dump();
    p.sendKey(keys::ch(keys::kEsc));
    waitForDesktop(p);
    for (const auto& [rel, content] : c.extracted) EXPECT_EQ(world.get(rel), content) << rel;
  }
}

}  // namespace
}  // namespace crv
