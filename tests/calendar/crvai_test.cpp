#include "calendar/crvai.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/errors.h"
#include "tests/support/fixture.h"
#include "util/showtims.h"

namespace crv {
namespace {

constexpr uint8_t kYellowOnBlue = 0x1E;
constexpr uint8_t kBlackOnGrey = 0x70;

struct Date {
  int month, day, year;
  bool operator==(const Date&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Date& d) {
  return os << d.month << "/" << d.day << "/" << d.year;
}

// The day number shown black on light grey in the week rows, 0 when none is.
int highlightedDay(const test::TestMachine& t) {
  int found = 0;
  for (int row = 8; row <= 13; ++row)
    for (int col = 23; col <= 50; ++col)
      if (t.attr(row, col) == kBlackOnGrey) {
        if (found) return -1;  // more than one cell pair lit
        found = std::stoi(t.text(row, col, 2));
        ++col;
      }
  return found;
}

TEST(CalendarKeys, MoveTheSelectedDate) {
  const Key left = keys::ext(keys::kLeft), right = keys::ext(keys::kRight);
  const Key up = keys::ext(keys::kUp), down = keys::ext(keys::kDown);
  const Key cLeft = keys::ext(keys::kCtrlLeft), cRight = keys::ext(keys::kCtrlRight);
  const Key cUp = keys::ext(keys::kCtrlUp), cDown = keys::ext(keys::kCtrlDown);
  struct Case {
    Date from;
    Key key;
    Date to;
  } cases[] = {
      // The day cut to the new month's length.
      {{1, 31, 1991}, cRight, {2, 28, 1991}},
      {{1, 31, 1992}, cRight, {2, 29, 1992}},
      {{3, 31, 1992}, cLeft, {2, 29, 1992}},
      {{2, 29, 1992}, cUp, {2, 28, 1991}},
      {{2, 29, 1992}, cDown, {2, 28, 1993}},
      {{2, 29, 1996}, cDown, {2, 28, 1997}},
      {{2, 28, 1999}, cDown, {2, 28, 2000}},
      // Across month and year ends.
      {{12, 31, 1992}, right, {1, 1, 1993}},
      {{12, 31, 2500}, right, {1, 1, 2501}},
      {{2, 28, 1900}, right, {3, 1, 1900}},
      {{2, 28, 2000}, right, {2, 29, 2000}},
      {{3, 1, 1992}, left, {2, 29, 1992}},
      {{3, 1, 1900}, left, {2, 28, 1900}},
      {{1, 1, 1993}, left, {12, 31, 1992}},
      {{12, 31, 1991}, cRight, {1, 31, 1992}},
      {{1, 31, 1992}, cLeft, {12, 31, 1991}},
      {{5, 31, 1992}, cLeft, {4, 30, 1992}},
      // The limits: nothing changes.
      {{1, 1, 1900}, left, {1, 1, 1900}},
      {{1, 20, 1900}, cLeft, {1, 20, 1900}},
      {{12, 20, 2500}, cRight, {12, 20, 2500}},
      {{6, 10, 1900}, cUp, {6, 10, 1900}},
      {{6, 10, 2500}, cDown, {6, 10, 2500}},
      {{6, 10, 1901}, cUp, {6, 10, 1900}},
      {{6, 10, 2499}, cDown, {6, 10, 2500}},
      // Weeks never leave the month.
      {{1, 7, 1992}, up, {1, 7, 1992}},
      {{1, 8, 1992}, up, {1, 1, 1992}},
      {{1, 25, 1992}, down, {1, 25, 1992}},
      {{1, 24, 1992}, down, {1, 31, 1992}},
      {{2, 22, 1991}, down, {2, 22, 1991}},
      {{2, 22, 1992}, down, {2, 29, 1992}},
      // Unbound keys.
      {{2, 4, 1992}, keys::ch('x'), {2, 4, 1992}},
      {{2, 4, 1992}, keys::ext(keys::kHome), {2, 4, 1992}},
  };
  for (const Case& c : cases) {
    test::TestMachine t;
    CalendarState s{c.from.month, c.from.day, c.from.year};
    DrawMonth(s.month, s.day, s.year);
    HandleCalendarKey(c.key, s);
    Date got{s.month, s.day, s.year};
    EXPECT_EQ(got, c.to) << "from " << c.from << " key "
                         << int(static_cast<unsigned char>(c.key.back()));
    // The screen follows the selection.
    EXPECT_EQ(highlightedDay(t), c.to.day) << "from " << c.from;
    EXPECT_NE(
        t.text(4).find(MonthName(c.to.month) + std::string(15, ' ') + std::to_string(c.to.year)),
        std::string::npos)
        << t.dump();
    EXPECT_FALSE(s.show || s.quit);
  }
}

TEST(CalendarKeys, EnterShowsAndCtrlEnterQuits) {
  struct Case {
    Key key;
    bool show, quit;
  } cases[] = {
      {keys::ch(13), true, false},
      {keys::ch(10), false, true},
  };
  for (const Case& c : cases) {
    test::TestMachine t;
    CalendarState s{2, 4, 1992};
    EXPECT_TRUE(HandleCalendarKey(c.key, s));
    EXPECT_EQ(s.show, c.show);
    EXPECT_EQ(s.quit, c.quit);
    EXPECT_EQ((Date{s.month, s.day, s.year}), (Date{2, 4, 1992}));
  }
}

TEST(MonthName, NamesAndOutOfRange) {
  EXPECT_EQ(MonthName(1), "January");
  EXPECT_EQ(MonthName(9), "September");
  EXPECT_EQ(MonthName(12), "December");
  EXPECT_EQ(MonthName(0), "");
  EXPECT_EQ(MonthName(13), "");
}

// Week rows: where the month's 1st stands and how many rows the month takes.
TEST(DrawMonth, WeekRows) {
  struct Case {
    Date date;
    std::string firstRow;  // row 8 from column 23
    int lastRow;           // the last row holding days
    std::string lastLine;  // that row from column 23
  } cases[] = {
      // 1 August 1992 is a Saturday: six rows.
      {{8, 1, 1992}, std::string(27, ' ') + "1", 13, "  30  31" + std::string(20, ' ')},
      // February 2015 starts on a Sunday and fills exactly four rows.
      {{2, 1, 2015}, "   1   2   3   4   5   6   7", 11, "  22  23  24  25  26  27  28"},
      // February 1992: Saturday the 1st, 29 days, five rows.
      {{2, 4, 1992}, std::string(27, ' ') + "1", 12, "  23  24  25  26  27  28  29"},
  };
  for (const Case& c : cases) {
    test::TestMachine t;
    DrawMonth(c.date.month, c.date.day, c.date.year);
    EXPECT_EQ(t.text(8, 23, 28), c.firstRow) << t.dump();
    EXPECT_EQ(t.text(c.lastRow, 23, 28), c.lastLine) << t.dump();
    for (int row = c.lastRow + 1; row <= 14; ++row)
      EXPECT_EQ(t.text(row), std::string(80, ' ')) << "row " << row << "\n" << t.dump();
  }
}

TEST(DrawMonth, TitleLettersAndRule) {
  struct Case {
    int month;
    int titleCol;
  } cases[] = {{1, 25}, {5, 27}, {9, 24}, {12, 24}};
  for (const Case& c : cases) {
    test::TestMachine t;
    DrawMonth(c.month, 1, 1992);
    std::string name = MonthName(c.month);
    EXPECT_EQ(t.text(4, c.titleCol, static_cast<int>(name.size()) + 19),
              name + std::string(15, ' ') + "1992");
    EXPECT_EQ(t.text(4, 1, c.titleCol - 1), std::string(c.titleCol - 1, ' '));
  }
  test::TestMachine t;
  DrawMonth(2, 4, 1992);
  EXPECT_EQ(t.text(5), std::string(80, ' '));
  EXPECT_EQ(t.text(6, 25, 27), " S   M   T   W   T   F   S ");
  EXPECT_EQ(t.text(7, 24, 28), " " + std::string(26, '\xC4') + " ");
  EXPECT_EQ(t.text(25), kTitleText);
  EXPECT_TRUE(t.allAttr(25, 1, 25, 80, kBlackOnGrey));
  // Only the selected day's two digits are black on light grey.
  EXPECT_TRUE(t.allAttr(1, 1, 8, 80, kYellowOnBlue));
  EXPECT_EQ(t.text(9, 31, 4), "   4");
  EXPECT_TRUE(t.allAttr(9, 33, 9, 34, kBlackOnGrey));
  EXPECT_TRUE(t.allAttr(9, 1, 9, 32, kYellowOnBlue));
  EXPECT_TRUE(t.allAttr(9, 35, 24, 80, kYellowOnBlue));
  EXPECT_FALSE(t.m.console.cursorVisible());
}

TEST(DrawMonth, ClearsWhatWasOnTheScreen) {
  test::TestMachine t;
  t.m.console.color(7, 0);
  t.m.console.setScrollRegion(19, 23);  // as a program might leave it
  t.m.console.locate(1, 1);
  t.m.screen.at(12, 70) = Cell{'X', 0x07};
  t.m.screen.at(2, 1) = Cell{'Y', 0x4F};
  DrawMonth(2, 4, 1992);
  EXPECT_EQ(t.ch(12, 70), ' ');
  EXPECT_EQ(t.ch(2, 1), ' ');
  EXPECT_TRUE(t.allAttr(1, 1, 8, 80, kYellowOnBlue));
  EXPECT_EQ(t.m.console.attr(), kYellowOnBlue);
}

// Dates the day arithmetic has no weekday for draw an empty grid and return.
TEST(DrawMonth, DateWithoutWeekdayGivesEmptyGrid) {
  struct Case {
    int month, year;
  } cases[] = {{1, 32768}, {13, 1992}};
  for (const Case& c : cases) {
    test::TestMachine t;
    DrawMonth(c.month, 1, c.year);
    EXPECT_EQ(t.text(8), std::string(80, ' ')) << c.month << "/" << c.year;
    EXPECT_EQ(highlightedDay(t), 0);
  }
}

TEST(DrawKeyLegend, RowsWithArrows) {
  const std::string pad17(17, ' ');
  auto row = [&](const std::string& keys, const std::string& label) {
    return pad17 + keys + std::string(52 - 17 - keys.size(), ' ') + label;
  };
  test::TestMachine t;
  DrawKeyLegend();
  EXPECT_EQ(t.text(15, 1, 59), row("\x1B \x1A", "New Day"));
  EXPECT_EQ(t.text(16, 1, 60), row("\x18 \x19", "New Week"));
  EXPECT_EQ(t.text(17, 1, 61), row("Ctrl-\x1B Ctrl-\x1A", "New Month"));
  EXPECT_EQ(t.text(18, 1, 60), row("Ctrl-\x18 Ctrl-\x19", "New Year"));
  EXPECT_EQ(t.text(19, 1, 66), row("Enter", "Day's Schedule"));
  // Ctrl+Enter may reach a terminal's programs as Enter: the legend names
  // the key that quits everywhere.
  EXPECT_EQ(t.text(20, 1, 56), row("Esc", "Quit"));
  EXPECT_TRUE(t.allAttr(15, 1, 20, 56, kYellowOnBlue));
}

TEST(Scheduler, CommandLineHasSignPositions) {
  EXPECT_EQ(SchedulerCommandLine(2, 4, 1992), "CRVAP 2- 4- 1992");
  EXPECT_EQ(SchedulerCommandLine(12, 31, 2500), "CRVAP 12- 31- 2500");
}

TEST(FlushKeyboard, DiscardsTypeAhead) {
  test::TestMachine t;
  t.m.keyboard.push(keys::ch('a'));
  t.m.keyboard.push(keys::ext(keys::kLeft));
  t.m.keyboard.pushAltLetter('f');
  FlushKeyboard();
  EXPECT_TRUE(t.m.keyboard.empty());
}

// The hand-over fails with an error report naming what is missing; nothing
// is started and the type-ahead is gone.
TEST(QuitToOfficeManager, MissingPiecesEndWithErrorReport) {
  struct Case {
    const char* name;
    const char* config;   // nullptr: no c:\crv.cfg
    const char* makeDir;  // host directory to create under D:, or nullptr
    std::string failure, file;
  } cases[] = {
      {"no configuration file", nullptr, nullptr, "File not found", "c:\\crv.cfg"},
      {"empty configuration file", "", nullptr, "Input past end of file", "c:\\crv.cfg"},
      {"no home directory", "D\r\n", nullptr, "Path not found", "D:\\CRV310\\CRVOM"},
      {"no office manager", "D\r\nignored\r\n", "crv310", "File not found", "D:\\CRV310\\CRVOM"},
  };
  for (const Case& c : cases) {
    test::TestMachine t;
    test::TestDrives drives(t, "CD");
    if (c.config) drives.put('C', "crv.cfg", c.config);
    if (c.makeDir) drives.put('D', std::string(c.makeDir) + "/readme.txt", "x");
    t.m.keyboard.push(keys::ch('a'));
    try {
      QuitToOfficeManager();
      ADD_FAILURE() << c.name << ": returned";
    } catch (const FatalError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.failure), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.file), std::string::npos) << c.name << ": " << what;
    }
    EXPECT_TRUE(t.m.keyboard.empty()) << c.name;
  }
}

// The program: today's month, keys acted on in order, and Ctrl+Enter leaves
// the loop for the hand-over (which fails here: no configuration file).
TEST(Crvai, OpensOnTodayAndFollowsKeysUntilCtrlEnterOrEsc) {
  for (const Key& quit : {keys::ch(keys::kCtrlEnter), keys::ch(keys::kEsc)}) {
    test::TestMachine t({1992, 2, 4, 9, 30, 0});
    test::TestDrives drives(t, "C");
    t.backend.ext(keys::kRight).ext(keys::kDown).ext(keys::kCtrlRight).keys("q").key(quit);
    EXPECT_THROW(CRVAI(""), FatalError);
    EXPECT_TRUE(t.backend.scriptEmpty());
    EXPECT_NE(t.text(4).find("March" + std::string(15, ' ') + "1992"), std::string::npos);
    EXPECT_EQ(highlightedDay(t), 12);
  }
}

// With no keys coming the program waits for one instead of polling: the
// scripted backend reports a wait with nothing left to deliver.
TEST(Crvai, IdlesInAKeyWait) {
  test::TestMachine t({2015, 2, 27, 8, 0, 0});
  t.backend.ext(keys::kUp);
  EXPECT_THROW(CRVAI(""), ScriptExhausted);
  EXPECT_NE(t.text(4).find("February" + std::string(15, ' ') + "2015"), std::string::npos);
  EXPECT_EQ(highlightedDay(t), 20);
}

}  // namespace
}  // namespace crv
