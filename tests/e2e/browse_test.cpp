// Directory List, Change Directory and Run Program in the real shell on a
// pseudo-terminal: reached through the menus, with real directories behind
// drive C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/desktop.h"
#include "tests/support/pty_harness.h"
#include "tests/support/world.h"

namespace crv {
namespace {

namespace fs = std::filesystem;
using test::PtyProgram;
using test::waitForDesktop;

// Drives the shell by keystrokes and judges it by the characters and colours in its screen cells.
// A test fills drive C:, starts the shell, waits for the desktop, picks an entry with choose and
// then waits for each screen before typing the next answer. These waits set the order, since a key
// sent too early can be lost. The value here is 0x70, black on light grey, which marks the current
// line of a list as well as the selected item on the menu bar.
constexpr uint8_t kBarAttr = 112;

// Rows 1, 2 and 25 are left out, so what stands above and below the work area does not matter.
bool workAreaBlank(const PtyProgram& p) {
  for (int r = 3; r <= 24; ++r)
    if (p.text(r) != std::string(80, ' ')) return false;
  return true;
}

// Alt with the menu's hot letter, then, once its box is open (keys typed
// before that are thrown away), the entry's.
void choose(PtyProgram& p, char menu, char entry) {
  p.send(std::string("\x1b") + menu);
  // 0xDA is the upper left corner of a box in the PC character set. A failed assertion returns
  // from this function only, and the test carries on to its own next check.
  ASSERT_TRUE(p.waitFor([&] { return p.text(2).find('\xDA') != std::string::npos; })) << p.dump();
  p.send(std::string(1, entry));
}

// A string of blanks gives "": find_last_not_of returns npos, npos + 1 wraps to 0, and the first
// erase removes everything.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s.erase(0, s.find_first_not_of(' '));
}

TEST(BrowseE2E, DirectoryListFromEachMenu) {
  const std::pair<char, char> menus[] = {{'f', 'i'}, {'i', 'i'}, {'d', 'i'}};
  for (const auto& [menu, entry] : menus) {
    SCOPED_TRACE(menu);
    test::DesktopWorld c;
    c.put("WORK/NOTES.TXT", std::string(512, 'n'));
    c.stamp("WORK/NOTES.TXT", 1991, 12, 24, 5, 0, 0);
    // 70000 is more than 16 bits can hold, so the size column is tested beyond 65535.
    c.put("WORK/LATE.DAT", std::string(70000, 'l'));
    c.stamp("WORK/LATE.DAT", 2015, 12, 31, 23, 59, 58);
    c.put("WORK/SUB/X");
    PtyProgram p("crv10", c.options());
    waitForDesktop(p);
    choose(p, menu, entry);
    ASSERT_TRUE(p.waitForText(5, 23, "What directory do you wish to view?")) << p.dump();
    p.send("C:\\WORK\r");
    ASSERT_TRUE(p.waitForText(3, 33, "[FileName  -   Size   -   Date   -   Time]")) << p.dump();
    EXPECT_EQ(p.cell(3, 30).ch, 0xD5);
    EXPECT_EQ(p.cell(3, 80).ch, 0xB8);
    EXPECT_EQ(p.cell(9, 30).ch, 0xD4) << "five entries: ., .., SUB and two files";
    std::map<std::string, std::string> lines;
    // Keyed by name, so the order of the entries is not tested. The 45 columns hold the name in
    // 12, the size in 9, then date and time, which is why substr(12, 9) below picks out the size
    // column.
    for (int r = 4; r <= 8; ++r) lines[trimmed(p.text(r, 32, 12))] = p.text(r, 32, 45);
    EXPECT_EQ(lines["NOTES.TXT"], "NOTES.TXT         512  12-24-1991   5:00:00am");
    EXPECT_EQ(lines["LATE.DAT"], "LATE.DAT        70000  12-31-2015  11:59:58pm");
    EXPECT_EQ(lines["SUB"].substr(12, 9), "    <DIR>");
    EXPECT_EQ(lines["."].substr(12, 9), "    <DIR>");
    EXPECT_EQ(lines[".."].substr(12, 9), "    <DIR>");
    EXPECT_EQ(p.text(11, 50, 10), " 5 entries");
    EXPECT_NE(p.text(12).find("bytes free"), std::string::npos);
    p.send("\r");
    // A blank work area alone could be seen partway through a redraw; the highlighted menu bar
    // shows that the shell is ready for the next menu key.
    ASSERT_TRUE(p.waitFor([&] { return workAreaBlank(p) && p.cell(1, 2).attr == kBarAttr; }))
        << p.dump();
  }
}

TEST(BrowseE2E, DirectoryListMovesDownPgDnEnd) {
  test::DesktopWorld c;
  for (int i = 1; i <= 38; ++i) c.put("MANY/F" + std::to_string(100 + i) + ".TXT", "x");
  PtyProgram p("crv10", c.options());
  waitForDesktop(p);
  choose(p, 'f', 'i');
  ASSERT_TRUE(p.waitForText(5, 23, "What directory do you wish to view?")) << p.dump();
  p.send("C:\\MANY\r");  // 38 files with . and ..: 40 entries
  ASSERT_TRUE(p.waitForText(22, 50, " 40 entries")) << p.dump();
  // Column 31 is the first one inside the box, whose left edge is column 30.
  auto current = [&](int row) { return p.cell(row, 31).attr == kBarAttr; };
  auto name = [&](int row) { return p.text(row, 32, 12); };
  EXPECT_TRUE(current(4));
  EXPECT_EQ(p.cell(4, 79).ch, 25) << "down arrow: at the first entry";
  // Names are read off the screen rather than written into the test, so it does not rely on the
  // order in which the shell lists them.
  std::string second = name(5);

  p.sendKey(keys::ext(keys::kDown));
  ASSERT_TRUE(p.waitFor([&] { return current(5) && !current(4); })) << p.dump();
  EXPECT_EQ(name(5), second);

  p.sendKey(keys::ext(keys::kPgDn));  // entries 18 to 34, the second line current
  // Row 5 was already current before PgDn, so only the changed name proves that the page has
  // moved.
  ASSERT_TRUE(p.waitFor([&] { return current(5) && name(5) != second; })) << p.dump();
  // With entry 18 on row 4, row 10 holds entry 18 + 6 = 24. End shows the last 17 of 40 entries,
  // so this same name must then be on row 4.
  std::string entry24 = name(10);

  p.sendKey(keys::ext(keys::kEnd));  // entries 24 to 40, the last one current
  ASSERT_TRUE(p.waitFor([&] { return current(20) && name(4) == entry24; })) << p.dump();
  EXPECT_EQ(p.cell(20, 79).ch, 24) << "up arrow: at the last entry";
  p.send("\r");
  ASSERT_TRUE(p.waitFor([&] { return workAreaBlank(p); })) << p.dump();
}

TEST(BrowseE2E, ChangeDirectoryThenDefaultDirectory) {
  test::DesktopWorld c;
  c.put("ALPHA/A.TXT");
  c.put("BETA/B.TXT");
  PtyProgram p("crv10", c.options());
  waitForDesktop(p);
  choose(p, 'i', 'c');
  ASSERT_TRUE(p.waitForText(4, 5, "[FileName]")) << p.dump();
  // crv310 and the two made here.
  EXPECT_EQ(p.text(9, 2, 17), " 3 subdirectories");
  // Whichever directory comes first is the one that the space tags and Enter changes to; its name
  // is kept for the check of the default directory.
  std::string first = trimmed(p.text(5, 4, 12));
  p.send(" \r");
  ASSERT_TRUE(p.waitFor([&] { return workAreaBlank(p) && p.cell(1, 2).attr == kBarAttr; }))
      << p.dump();
  choose(p, 'i', 'd');
  std::string said = "The current default directory is: C:\\" + first;
  // The message is centred on 80 columns, counted from 1. For ALPHA it has 42 characters and
  // starts at (80 - 42) / 2 + 1 = 20; an odd remainder is rounded down.
  ASSERT_TRUE(p.waitForText(4, (80 - static_cast<int>(said.size())) / 2 + 1, said)) << p.dump();
}

TEST(BrowseE2E, RunProgramRunsTheTaggedProgramAndClearsItsOutput) {
  test::DesktopWorld c;
  fs::path marker = c.host("ran.txt");
  // The script shows its arguments on the screen and also writes them to a file, without a line
  // end, so they can be compared exactly. The sleep keeps its output up long enough for the test
  // to see it before the shell clears the screen.
  c.put("BIN/MARK.EXE", "#!/bin/sh\necho \"MARK RAN $*\"\nprintf '%s' \"$*\" > '" +
                            marker.string() + "'\nsleep 1\n");
  fs::permissions(c.host("BIN/MARK.EXE"), fs::perms::owner_all);
  PtyProgram p("crv10", c.options());
  waitForDesktop(p);
  choose(p, 't', 'r');
  ASSERT_TRUE(p.waitForText(5, 28, "Enter a drive\\directory :")) << p.dump();
  EXPECT_EQ(p.text(6, 32, 18), "(example: C:\\TEMP)");
  p.send("C:\\BIN\r");
  ASSERT_TRUE(p.waitForText(6, 36, " 1 entry")) << p.dump();
  p.send(" \r");
  ASSERT_TRUE(p.waitFor([&] {
    return p.text(4).find("You have chosen to run C:\\BIN\\MARK.EXE") != std::string::npos;
  })) << p.dump();
  p.send("first second\r");
  ASSERT_TRUE(p.waitFor([&] {
    // The row where the program's output lands is not fixed here, so the whole screen is searched.
    for (int r = 1; r <= 25; ++r)
      if (p.text(r).find("MARK RAN first second") != std::string::npos) return true;
    return false;
  })) << p.dump();
  // The time limit must cover the script's one-second sleep as well as the redraw. Once the
  // desktop is back the program has ended, so the marker file can be read.
  ASSERT_TRUE(p.waitFor([&] { return workAreaBlank(p) && p.text(1) == test::kDesktopBar; }, 10000))
      << p.dump();
  std::ifstream in(marker);
  std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "first second");
}

}  // namespace
}  // namespace crv
