#include "scheduler/daynum.h"

namespace crv {

bool IsLeapYear(int year) {
  return year % 4 == 0 && !(year % 100 == 0 && year % 400 != 0);
}

int DaysInMonth(int month, int year) {
  switch (month) {
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return month >= 1 && month <= 12 ? 31 : 0;
  }
}

int32_t DayNumber(int month, int day, int year) {
  if (year < 1900 || year > 32767 || day < 1 || day > DaysInMonth(month, year)) return 0;
  int32_t total = static_cast<int32_t>(year - 1900) * 365;
  // Only every fourth year can be a leap year, so the count steps by four
  // from 1900 (itself no leap year) and asks each candidate.
  for (int y = 1900; y < year; y += 4)
    if (IsLeapYear(y)) ++total;
  for (int m = 1; m < month; ++m) total += DaysInMonth(m, year);
  return total + day;
}

bool DayDate(int32_t dayNumber, int& month, int& day, int& year) {
  if (dayNumber < 1) return false;
  int32_t left = dayNumber;
  int y = 1900;
  while (left > (IsLeapYear(y) ? 366 : 365)) left -= IsLeapYear(y++) ? 366 : 365;
  int m = 1;
  while (left > DaysInMonth(m, y)) left -= DaysInMonth(m++, y);
  month = m;
  day = static_cast<int>(left);
  year = y;
  return true;
}

int WeekdayIndex(int month, int day, int year) {
  int32_t n = DayNumber(month, day, year);
  return n == 0 ? 0 : static_cast<int>(n % 7) + 1;
}

}  // namespace crv
