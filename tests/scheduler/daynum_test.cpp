/*
 * Checks the scheduler's calendar arithmetic, first on chosen dates and then day by day against
 * the standard library. Days are counted from 1 January 1900 as day 1, and weekdays run from 1 for
 * Sunday to 7 for Saturday. Zero stands for an invalid date in both, and for the length of a month
 * that does not exist.
 */
#include "scheduler/daynum.h"

#include <gtest/gtest.h>

#include <chrono>

namespace crv {
namespace {

TEST(DayNumbers, LeapYearsAndMonthLengths) {
  struct {
    int month, year, days;
  } cases[] = {{2, 1900, 28},  {2, 1992, 29}, {2, 1993, 28}, {2, 2000, 29},
               {2, 2100, 28},  {2, 2400, 29}, {4, 1992, 30}, {11, 1992, 30},
               {12, 1992, 31}, {0, 1992, 0},  {13, 1992, 0}, {-1, 1992, 0}};
  for (auto c : cases) EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

// 1 March 1900 is day 60, 31 + 28 + 1, because 1900 has no 29 February.
TEST(DayNumbers, KnownDaysAndInvalidDates) {
  struct {
    int m, d, y;
    int32_t number;
  } cases[] = {
      {1, 1, 1900, 1},        {3, 1, 1900, 60}, {2, 4, 1992, 33637}, {2, 29, 2000, 36584},
      {12, 31, 2500, 219511}, {2, 29, 1900, 0}, {12, 31, 1899, 0},   {13, 1, 1992, 0},
      {0, 1, 1992, 0},        {4, 31, 1992, 0}, {1, 0, 1992, 0},     {1, 1, 40000, 0},
  };
  for (auto c : cases)
    EXPECT_EQ(DayNumber(c.m, c.d, c.y), c.number) << c.m << "-" << c.d << "-" << c.y;
  EXPECT_EQ(WeekdayIndex(2, 4, 1992), 3);  // a Tuesday
  EXPECT_EQ(WeekdayIndex(1, 1, 1900), 2);  // a Monday
  EXPECT_EQ(WeekdayIndex(2, 29, 1900), 0);
}

// Every day from 1900 to 2500 against the standard library's civil calendar:
// the count and the weekday must agree day by day.
TEST(DayNumbers, AgreeWithTheCivilCalendarThroughout) {
  using namespace std::chrono;
  // The day before the first one counted, so that 1 January 1900 minus this gives 1.
  const sys_days day0 = sys_days{year{1899} / December / 31};
  for (int y = 1900; y <= 2500; ++y) {
    for (int m = 1; m <= 12; ++m) {
      int days = DaysInMonth(m, y);
      ASSERT_EQ(days, static_cast<int>(static_cast<unsigned>(
                          (year{y} / month{static_cast<unsigned>(m)} / last).day())))
          << m << "/" << y;
      for (int d = 1; d <= days; ++d) {
        sys_days when{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
        ASSERT_EQ(DayNumber(m, d, y), (when - day0).count()) << m << "-" << d << "-" << y;
        // The library counts Sunday as 0, hence the added 1.
        ASSERT_EQ(WeekdayIndex(m, d, y), static_cast<int>(weekday{when}.c_encoding()) + 1);
      }
    }
  }
}

}  // namespace
}  // namespace crv
