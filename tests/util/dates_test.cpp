/*
 * Checks the date and time helpers through their output parameters, mostly from tables of input
 * and expected result. A variable is often preset to a marker value, so that a call which must
 * leave it alone can be told from one that writes it. The SHOWTIME and SHOWTITLE tests read the
 * result from the simulated screen instead.
 */
#include "util/dates.h"

#include <gtest/gtest.h>

#include "tests/support/fixture.h"
#include "util/showtims.h"

namespace crv {
namespace {

TEST(Dates, LeapYearsAndMonthLengths) {
  // 1900 and 2100 divide by 100 but not by 400, so February has 28 days; 2000 divides by 400 and
  // has 29.
  struct {
    int month, year, days;
  } cases[] = {{2, 1900, 28}, {2, 1992, 29}, {2, 2000, 29}, {2, 2100, 28},
               {1, 1992, 31}, {4, 1992, 30}, {12, 2500, 31}};
  for (auto c : cases) {
    int d = -1;
    MONTHLEN(c.month, c.year, d);
    EXPECT_EQ(d, c.days) << c.month << "/" << c.year;
  }
  // An impossible month leaves the caller's variable as it was.
  int d = 99;
  MONTHLEN(13, 1992, d);
  EXPECT_EQ(d, 99);
}

TEST(Dates, DayNumbersAndWeekdays) {
  // Day 0 is 1 January 1899, and 365 days later comes 1 January 1900. A year of 92 counts as 1992.
  // March 1 1992 is 60 days after January 1: 31 + 29.
  struct {
    int m, d, y;
    long number;
    const char* weekday;
  } cases[] = {
      {1, 1, 1899, 0, "Sunday"},        {1, 1, 1900, 365, "Monday"},
      {1, 1, 1992, 33967, "Wednesday"}, {1, 1, 92, 33967, "Wednesday"},
      {3, 1, 1992, 34027, "Sunday"},    {1, 1, 2000, 36889, "Saturday"},
  };
  for (auto c : cases) {
    long n = -1;
    DATEA2R(c.m, c.d, c.y, n);
    EXPECT_EQ(n, c.number) << c.m << "-" << c.d << "-" << c.y;
    std::string name;
    WEEKDAY1(c.m, c.d, c.y, name);
    EXPECT_EQ(name, c.weekday);
  }
  long feb = 0, mar = 0;
  DATEA2R(2, 1, 1992, feb);
  DATEA2R(3, 1, 1992, mar);
  EXPECT_EQ(mar - feb, 29);
}

TEST(Dates, TextForms) {
  std::string r = "unchanged";
  DATETEXT("12-25-1991", r, 1);
  EXPECT_EQ(r, "25 Dec 1991");
  DATETEXT("12-25-1991", r, 2);
  EXPECT_EQ(r, "December 25 1991");
  // Input and output are the same string, so DATETEXT must be done reading before it overwrites.
  std::string same = "01-05-1992";
  DATETEXT(same, same, 0);
  EXPECT_EQ(same, "January 05 1992");

  // Midnight keeps hour 0 here, while SHOWTIME writes it as 12.
  struct {
    const char* in;
    const char* out;
  } times[] = {{"00:15:00", " 0:15:00 am"},
               {"12:00:00", "12:00:00 pm"},
               {"23:59:59", "11:59:59 pm"},
               {"09:05:33", " 9:05:33 am"}};
  for (auto c : times) {
    std::string t;
    TIMETEXT(c.in, t);
    EXPECT_EQ(t, c.out);
  }
}

TEST(Dates, BuildersLeaveResultOnInvalidInput) {
  std::string r = "keep";
  MAKEDATE(2, 30, 1992, r);
  EXPECT_EQ(r, "keep");
  MAKEDATE(2, 29, 1992, r);
  EXPECT_EQ(r, "02-29-1992");
  // Unlike DATEA2R, MAKEDATE takes a two-digit year literally.
  MAKEDATE(1, 5, 99, r);
  EXPECT_EQ(r, "01-05-0099");
  r = "keep";
  MAKETIME(24, 0, 0, r);
  MAKETIME(1, -1, 0, r);
  EXPECT_EQ(r, "keep");
  MAKETIME(7, 8, 9, r);
  EXPECT_EQ(r, "07:08:09");

  // Empty text zeroes the date parts but leaves the time parts at 1, 2 and 3, hence 123.
  int m = 5, d = 5, y = 5;
  PARSEDATE("", m, d, y);
  EXPECT_EQ(m + d + y, 0);
  int h = 1, mi = 2, s = 3;
  PARSETIME("", h, mi, s);
  EXPECT_EQ(h * 100 + mi * 10 + s, 123);
  PARSETIME("13:45:07", h, mi, s);
  EXPECT_EQ(h * 10000 + mi * 100 + s, 134507);
  std::string name = "x";
  MONTHNAME(13, name, 0);
  EXPECT_EQ(name, "x");
  MONTHNAME(9, name, 1);
  EXPECT_EQ(name, "Sep");
}

TEST(ShowTime, ClockLineInTwelveHourForm) {
  struct {
    DateTime at;
    const char* date;
    const char* time;
  } cases[] = {
      {{1992, 1, 15, 0, 7, 9}, "Wednesday, January 15 1992", "12:07:09 a.m."},
      {{1992, 1, 15, 9, 5, 33}, "Wednesday, January 15 1992", " 9:05:33 a.m."},
      {{1992, 1, 15, 12, 30, 0}, "Wednesday, January 15 1992", "12:30:00 p.m."},
      {{2000, 1, 1, 23, 59, 59}, "Saturday, January 01 2000", "11:59:59 p.m."},
  };
  for (auto& c : cases) {
    test::TestMachine t(c.at);
    SHOWTIME();
    std::string date = c.date;
    EXPECT_EQ(t.text(2, 1, static_cast<int>(date.size())), date);
    EXPECT_EQ(t.text(2, 68, 13), c.time);
    EXPECT_EQ(t.attr(2, 1), 0x1E);
    EXPECT_EQ(t.attr(2, 80), 0x1E);
    EXPECT_EQ(t.m.console.row(), 3);
    EXPECT_EQ(t.m.console.col(), 1);
  }
}

TEST(ShowTime, ShorterDateLeavesNothingOfTheLongerOne) {
  // One second later it is October: the date shrinks from 28 to 25 characters, and the three left
  // over must be blanked.
  test::TestMachine t({1992, 9, 30, 23, 59, 59});
  SHOWTIME();
  t.clock.advance(1000);
  SHOWTIME();
  EXPECT_EQ(t.text(2, 1, 30), "Thursday, October 01 1992     ");
}

TEST(ShowTitle, FillsRowAndRestoresDialogueColours) {
  test::TestMachine t;
  SHOWTITLE();
  EXPECT_EQ(t.text(25, 1, 8), "Corvelle");
  EXPECT_EQ(t.text(25, 69, 12), "Version 3.10");
  EXPECT_TRUE(t.allAttr(25, 1, 25, 80, 0x70));
  // The title's 0x70 must not stay behind as the colour of later output.
  EXPECT_EQ(t.m.console.attr(), 0x1E);
}

}  // namespace
}  // namespace crv
