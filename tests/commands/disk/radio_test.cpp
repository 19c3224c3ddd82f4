/*
 * Checks the drive panel by itself and then the question built on it. DRIVEPICK only draws, so its
 * tests read the screen straight after the call; DRIVEASK also clears the work area, waits for a
 * key and returns it, so its keys are queued first. DRIVEASK does not judge whether a drive
 * exists: Q comes back like D, and only Enter or character FF brings up a message.
 */
#include "commands/disk/radio.h"

#include <gtest/gtest.h>

#include "platform/pc/errors.h"
#include "shell/crv10.h"
#include "tests/commands/disk/rig.h"
#include "tests/support/fixture.h"

namespace crv::test {
namespace {

// Each letter stands three columns right of its box's left edge, for example 12 + 3 = 15.
constexpr int kLetterCols[] = {15, 25, 35, 45, 55, 65};

// The letters in the six boxes, blanks for empty boxes.
std::string lettersShown(const TestMachine& t) {
  std::string s;
  for (int c : kLetterCols) s += static_cast<char>(t.ch(14, c));
  return s;
}

TEST(DrivePick, ShowsTheFirstSixDrivesInTheirBoxes) {
  struct Case {
    const char* drives;
    const char* shown;
  };
  // Drives fill the boxes from the left without gaps for missing letters, so C takes the first box
  // when there is no A. With eight drives, G and H are left out.
  for (const Case& c : {Case{"ABC", "ABC   "}, Case{"ABCDEFGH", "ABCDEF"}, Case{"CD", "CD    "}}) {
    TestMachine t;
    TestDrives d(t, c.drives);
    CRV10START();
    DRIVEPICK();
    EXPECT_EQ(lettersShown(t), c.shown) << t.dump();
    // Every box is drawn, also the empty ones, with its shadow.
    for (int left : {12, 22, 32, 42, 52, 62}) {
      EXPECT_EQ(t.ch(13, left), 0xDA) << left;
      EXPECT_EQ(t.ch(15, left + 6), 0xD9) << left;
      // The shadow lies on row 16, just below the box's bottom edge on row 15.
      EXPECT_EQ(t.attr(16, left), 0x00) << left;
    }
  }
}

TEST(DrivePick, PanelFrameTextsAndColoursAndTheRestOfTheScreenKept) {
  TestMachine t;
  TestDrives d(t, "ACD");
  CRV10START();
  // Row 4 is where the commands put their questions, so the panel must not clear it.
  t.m.console.locate(4, 1);
  t.m.console.print("question stays");
  DRIVEPICK();
  EXPECT_EQ(t.text(11, 33, 16), "Available Drives");
  EXPECT_EQ(t.text(19, 26, 30), "Press The Corresponding Letter");
  EXPECT_EQ(t.ch(12, 10), 0xD5);  // double horizontal, single vertical
  EXPECT_EQ(t.ch(17, 70), 0xBE);
  EXPECT_EQ(t.attr(14, 15), 0x1E);
  EXPECT_EQ(t.attr(19, 26), 0x1E);
  EXPECT_EQ(t.text(4, 1, 14), "question stays");
  // A second call, as between two questions, draws the same panel.
  std::string first = t.dump();
  DRIVEPICK();
  EXPECT_EQ(t.dump(), first);
}

TEST(DriveAsk, ReturnsTheKeyPressedOverAClearedWorkArea) {
  for (const Key& key : {Key("d"), Key("q"), keys::ext(keys::kDown)}) {
    TestMachine t;
    TestDrives d(t, "ACD");
    CRV10START();
    t.m.console.locate(9, 1);
    t.m.console.print("old text");
    t.backend.waitText(11, 33, "Available Drives").key(key);
    int64_t start = t.clock.monoMs();
    EXPECT_EQ(DRIVEASK(), key);
    EXPECT_EQ(t.text(9, 1, 8), std::string(8, ' '));
    EXPECT_EQ(t.text(14, 15, 1), "A");
    EXPECT_EQ(t.clock.monoMs(), start) << "no message, no pause";
  }
}

TEST(DriveAsk, NoLetterShowsWhyForThreeSecondsThenClears) {
  // The key is returned unchanged after the message too, so the caller can still tell that no
  // drive was chosen.
  for (const Key& key : {Key("\r"), Key("\xff")}) {
    TestMachine t;
    TestDrives d(t, "ACD");
    CRV10START();
    t.backend.key(key)
        .waitText(4, 26, "A drive letter must be entered")
        .waitText(5, 26, "or you can not format a drive.");
    int64_t start = t.clock.monoMs();
    EXPECT_EQ(DRIVEASK(), key);
    EXPECT_EQ(t.clock.monoMs() - start, 3000);
    EXPECT_TRUE(workAreaBlank(t)) << t.dump();
  }
}

}  // namespace
}  // namespace crv::test
