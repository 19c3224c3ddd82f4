/*
 * Runs the SETDATE and SETTIME dialogues from scripted keys, then reads back the box, the tones
 * and the clock. A dialogue runs to its end inside the call, so the whole script, including the
 * key that closes it, is queued beforehand. Inside the frame, the row below the top holds the
 * clock line, the next the divider and the third the editable fields. The fields are only a
 * working copy: Enter passes them to the DOS clock, Esc drops them.
 */
#include "util/setdate.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/recording.h"

namespace crv {
namespace {

using test::TestMachine;

// The shell's placement of both dialogues.
constexpr int kTop = 6, kLeft = 32, kStyle = 2, kFg = 14, kBg = 1;
// 0x1E is kBg * 16 + kFg; 0x70 marks the field being edited.
constexpr uint8_t kDialog = 0x1E, kActive = 0x70;

const Key kEsc = keys::ch(27);

// Both field formats are eleven characters wide, \"04 Feb 1992\" as well as \" 9:30:00 am\", so
// one read serves both dialogues.
std::string fieldRow(const TestMachine& t) {
  return t.text(kTop + 3, kLeft + 2, 11);
}

TEST(SetDialogs, DrawBoxHeadingDividerAndClockLine) {
  struct Case {
    void (*dialog)(int, int, int, int, int);
    const char* heading;
    const char* line;
    const char* fields;
  };
  const Case cases[] = {
      {SETDATE, "[ SET DATE ]", "04 Feb 1992", " 4 Feb 1992"},
      {SETTIME, "[ SET TIME ]", " 9:30:00 am", " 9:30:00 am"},
  };
  for (const Case& c : cases) {
    TestMachine t;
    t.backend.key(kEsc);
    c.dialog(kTop, kLeft, kStyle, kFg, kBg);
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(t.text(kTop, kLeft + 2, 12), c.heading);
    EXPECT_EQ(t.ch(kTop, kLeft), 0xD5);
    EXPECT_EQ(t.ch(kTop + 4, kLeft + 15), 0xBE);
    EXPECT_EQ(t.ch(kTop + 2, kLeft), 0xC3);  // divider joins the single vertical frame
    EXPECT_EQ(t.ch(kTop + 2, kLeft + 15), 0xB4);
    EXPECT_EQ(t.text(kTop + 1, kLeft + 2, 11), c.line);
    EXPECT_EQ(fieldRow(t), c.fields) << t.dump();
    EXPECT_EQ(t.attr(kTop + 3, kLeft + 2), kActive);
    // The first field covers offsets 2 and 3; offset 5 belongs to the second one, which must not
    // be highlighted yet.
    EXPECT_EQ(t.attr(kTop + 3, kLeft + 5), kDialog);
    EXPECT_EQ(t.attr(kTop + 1, kLeft + 2), kDialog);
  }
}

TEST(SetDate, FieldSteps) {
  struct Case {
    DateTime start;
    const char* keys;
    const char* fields;
    size_t tones;
  };
  // Each field wraps by itself without carrying: December + 1 gives January of the same year. One
  // error sound is three tones, so \"--\" from 1981 steps to 1980 silently, then to 2999 with a
  // count of 3.
  const Case cases[] = {
      // The day follows the month's length before the fields are drawn.
      {{1991, 1, 31}, "\t+", "28 Feb 1991", 0},
      {{1992, 1, 31}, "\t+", "29 Feb 1992", 0},
      {{1992, 3, 31}, "\t-", "29 Feb 1992", 0},
      {{1992, 2, 1}, "-", "29 Feb 1992", 0},
      {{1993, 2, 1}, "-", "28 Feb 1993", 0},
      {{1992, 2, 29}, "+", " 1 Feb 1992", 0},
      {{1992, 12, 5}, "\t+", " 5 Jan 1992", 0},
      {{1992, 1, 5}, "\t-", " 5 Dec 1992", 0},
      // Below 1980 the year wraps to 2999 with the error sound; past 2999 it
      // wraps to 1980 silently.
      {{1981, 6, 5}, "\t\t--", " 5 Jun 2999", 3},
      {{1981, 6, 5}, "\t\t--+", " 5 Jun 1980", 3},
      {{1992, 2, 29}, "\t\t+", "28 Feb 1993", 0},
      {{1992, 2, 4}, "\t\t\t+", " 5 Feb 1992", 0},  // Tab wraps to the day
  };
  for (const Case& c : cases) {
    TestMachine t(c.start);
    t.backend.keys(c.keys).key(kEsc);
    SETDATE(kTop, kLeft, kStyle, kFg, kBg);
    EXPECT_EQ(fieldRow(t), c.fields) << c.keys;
    EXPECT_EQ(t.tones().size(), c.tones) << c.keys;
    EXPECT_EQ(t.clock.offsetSeconds(), 0) << "Esc must leave the clock alone";
  }
}

TEST(SetDate, DateTheDosClockCannotHoldIsReportedAndNotSet) {
  TestMachine t({2099, 6, 1, 12, 0, 0});
  // Two tabs reach the year and + makes it 2100. The field accepts that, but Enter is refused: the
  // range replaces the clock line and the error sounds once. Esc then ends the dialogue.
  t.backend.keys("\t\t+\r");
  t.backend.key(kEsc);
  SETDATE(kTop, kLeft, kStyle, kFg, kBg);
  EXPECT_EQ(t.text(kTop + 1, kLeft + 1, 14), "Year 1980-2099");
  EXPECT_EQ(t.tones().size(), 3u);
  EXPECT_EQ(t.clock.dateText(), "06-01-2099");
  EXPECT_EQ(t.clock.offsetSeconds(), 0);
}

TEST(SetDialogs, OtherKeysOnlySoundTheErrorTones) {
  const std::vector<Key> refused = {keys::ext(keys::kUp),   keys::ext(keys::kDown),
                                    keys::ext(keys::kLeft), keys::ext(keys::kRight),
                                    keys::ch('x'),          keys::ch(' ')};
  for (auto dialog : {SETDATE, SETTIME}) {
    TestMachine t;
    for (const Key& k : refused) t.backend.key(k);
    t.backend.key(kEsc);
    dialog(kTop, kLeft, kStyle, kFg, kBg);
    // Three tones for each of the six refused keys make 18; the loop below checks them in groups
    // of three.
    EXPECT_EQ(t.tones().size(), 3 * refused.size());
    for (size_t i = 0; i < t.tones().size(); i += 3) {
      EXPECT_EQ(t.tones()[i].freq, 1000);
      EXPECT_EQ(t.tones()[i + 1].freq, 1500);
      EXPECT_EQ(t.tones()[i + 2].freq, 600);
    }
    EXPECT_EQ(fieldRow(t), dialog == SETDATE ? " 4 Feb 1992" : " 9:30:00 am");
    // The first field is still highlighted, so Left and Right have not moved between fields.
    EXPECT_EQ(t.attr(kTop + 3, kLeft + 2), kActive);
    EXPECT_EQ(t.clock.offsetSeconds(), 0);
  }
}

TEST(SetTime, FieldSteps) {
  struct Case {
    DateTime start;
    const char* keys;
    const char* fields;
  };
  // Hours run from 0 to 23 underneath, and midnight is shown as 0, not 12: 23 + 1 gives \" 0:10:05
  // am\". Minutes and seconds wrap without touching their neighbour, so 9:59 + 1 minute is 9:00.
  const Case cases[] = {
      {{1992, 2, 4, 23, 10, 5}, "+", " 0:10:05 am"},
      {{1992, 2, 4, 11, 10, 5}, "+", "12:10:05 pm"},
      {{1992, 2, 4, 12, 10, 5}, "+", " 1:10:05 pm"},
      {{1992, 2, 4, 0, 10, 5}, "-", "11:10:05 pm"},
      {{1992, 2, 4, 9, 59, 5}, "\t+", " 9:00:05 am"},
      {{1992, 2, 4, 9, 0, 5}, "\t-", " 9:59:05 am"},
      {{1992, 2, 4, 9, 10, 59}, "\t\t+", " 9:10:00 am"},
      {{1992, 2, 4, 9, 10, 0}, "\t\t-", " 9:10:59 am"},
  };
  for (const Case& c : cases) {
    TestMachine t(c.start);
    t.backend.keys(c.keys).key(kEsc);
    SETTIME(kTop, kLeft, kStyle, kFg, kBg);
    EXPECT_EQ(fieldRow(t), c.fields) << c.keys;
    EXPECT_TRUE(t.tones().empty());
    EXPECT_EQ(t.clock.offsetSeconds(), 0);
  }
}

TEST(SetDialogs, EnterSetsTheDosClockNotTheHost) {
  struct Case {
    void (*dialog)(int, int, int, int, int);
    const char* keys;
    const char* date;
    const char* time;
    const char* line;  // the clock line shows what was set
  };
  // Month 2 + 1 and year 1992 + 2 give 03-04-1994; hour 9 + 4 and minute 30 - 1 give 13:29:00.
  // Neither script holds Esc, so an accepted Enter has to close the dialogue.
  const Case cases[] = {
      {SETDATE, "\t+\t++\r", "03-04-1994", "09:30:00", " 04 Mar 1994  "},
      {SETTIME, "++++\t-\r", "02-04-1992", "13:29:00", "  1:29:00 pm  "},
  };
  for (const Case& c : cases) {
    TestMachine t({1992, 2, 4, 9, 30, 0});
    int64_t host = t.clock.hostMs();
    t.backend.keys(c.keys);
    c.dialog(kTop, kLeft, kStyle, kFg, kBg);
    EXPECT_EQ(t.clock.dateText(), c.date);
    EXPECT_EQ(t.clock.timeText(), c.time);
    EXPECT_EQ(t.clock.hostMs(), host);
    // Fourteen columns are the whole width inside the frame, so leftovers of the earlier line
    // would show up here.
    EXPECT_EQ(t.text(kTop + 1, kLeft + 1, 14), c.line);
  }
}

TEST(SetTime, RunningTimeWaitsForTheNextSecond) {
  ManualClock clock({1992, 2, 4, 9, 30, 0});
  test::RecordingBackend backend(clock);  // notes the deadline of every wait
  Machine m(backend, clock);
  int64_t start = clock.monoMs();
  // The clock starts on a whole second, so the first wait ends at +1000. The scripted 2500 ms
  // carry it past that to 9:30:02.5; the line then shows 02 and the next boundary is +3000.
  backend.advance(2500).key(kEsc);
  SETTIME(kTop, kLeft, kStyle, kFg, kBg);
  // One sleep to the next second, then (after 2.5 s passed) to the one after.
  EXPECT_EQ(backend.deadlines, (std::vector<int64_t>{start + 1000, start + 3000}));
  std::string line;
  for (int c = kLeft + 2; c < kLeft + 13; ++c)
    line.push_back(static_cast<char>(m.screen.at(kTop + 1, c).ch));
  EXPECT_EQ(line, " 9:30:02 am");
}

}  // namespace
}  // namespace crv
