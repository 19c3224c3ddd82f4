// Day arithmetic shared by the scheduler and the calendar: leap years, month
// lengths and the day count that keys the appointment index (1 January 1900 =
// day 1). Kept free of other includes so that the calendar can use it alone.
#pragma once

#include <cstdint>

namespace crv {

// Divisible by 4 and not a century, unless the century is divisible by 400.
bool IsLeapYear(int year);

// 28/29/30/31, or 0 for a month outside 1..12.
int DaysInMonth(int month, int year);

// Days counted from 1 January 1900 = 1; 0 for a date before 1900, an invalid
// month or day, or a year past 32767 (the programs keep years in 16 bits).
int32_t DayNumber(int month, int day, int year);

// The date of a day number (DayNumber's inverse); false for a number below 1.
bool DayDate(int32_t dayNumber, int& month, int& day, int& year);

// 1 = Sunday .. 7 = Saturday; 0 for an invalid date.
int WeekdayIndex(int month, int day, int year);

}  // namespace crv
