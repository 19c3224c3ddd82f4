/*
 * Converts between clock texts, numbers, names and a day count. Texts are cut at fixed positions
 * and each piece goes through fieldValue; the separators are not checked. Results come back
 * through reference parameters without a status, so a caller detects a refusal by the value it put
 * there beforehand. No routine keeps state between calls.
 */
#include "util/dates.h"

#include <cstdio>

namespace crv {

const char* const kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kMonthAbbrevs[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int fieldValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long v = 0;
  // The limit is tested before each digit, so v ends at 999999999 at most and fits an int; further
  // digits are ignored.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000)
    v = v * 10 + (text[i++] - '0');
  return static_cast<int>(negative ? -v : v);
}

static bool isLeap(int y) {
  return y % 400 == 0 || (y % 100 != 0 && y % 4 == 0);
}

void LEAPYEAR(int year, int& leap) {
  leap = isLeap(year) ? 1 : 0;
}

void MONTHLEN(int month, int year, int& days) {
  static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // days keeps the caller's value for a bad month.
  if (month < 1 || month > 12) return;
  days = lengths[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
}

void PARSEDATE(const std::string& date, int& month, int& day, int& year) {
  // A short text gives zeros, and DATETEXT relies on month 0 failing its range check.
  if (date.size() < 10) {
    month = day = year = 0;
    return;
  }
  month = fieldValue(date.substr(0, 2));
  day = fieldValue(date.substr(3, 2));
  year = fieldValue(date.substr(date.size() - 4));
}

void PARSETIME(const std::string& time, int& hour, int& minute, int& second) {
  // Unlike PARSEDATE, a short text leaves the three numbers as they were.
  if (time.size() < 8) return;
  hour = fieldValue(time.substr(0, 2));
  minute = fieldValue(time.substr(3, 2));
  second = fieldValue(time.substr(time.size() - 2));
}

void MONTHNAME(int month, std::string& name, int abbrev) {
  if (month < 1 || month > 12) return;
  name = abbrev == 1 ? kMonthAbbrevs[month - 1] : kMonthNames[month - 1];
}

// The year as the last five characters of five blanks and the number's text
// with its sign position: a four-digit year gets exactly one blank before it.
static std::string yearField(int year) {
  std::string s =
      "     " + std::string(year < 0 ? "-" : " ") + std::to_string(year < 0 ? -year : year);
  return s.substr(s.size() - 5);
}

// yearField brings its own leading blank, so none is added before the year: style 1 turns
// \"02-04-1992\" into \"04 Feb 1992\".
void DATETEXT(const std::string& date, std::string& result, int style) {
  if (date.size() < 10) return;
  int month = 0, day = 0, year = 0;
  PARSEDATE(date, month, day, year);
  if (month < 1 || month > 12) return;
  char dd[16];
  std::snprintf(dd, sizeof dd, "%02d", day % 100);
  if (style == 1)
    result = std::string(dd) + " " + kMonthAbbrevs[month - 1] + yearField(year);
  else
    result = std::string(kMonthNames[month - 1]) + " " + dd + yearField(year);
}

void TIMETEXT(const std::string& time, std::string& result) {
  if (time.size() < 8) return;
  int h = fieldValue(time.substr(0, 2));
  const char* suffix = h >= 12 ? " pm" : " am";
  // Hour 12 stays 12 and midnight stays 0: \"13:29:00\" becomes \" 1:29:00 pm\", \"00:10:05\"
  // becomes \" 0:10:05 am\".
  if (h >= 13) h -= 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", h);
  result = std::string(buf) + time.substr(2, 6) + suffix;
}

void MAKEDATE(int month, int day, int year, std::string& result) {
  if (month < 1 || month > 12 || year < 1 || year >= 10000) return;
  int days = 0;
  MONTHLEN(month, year, days);
  if (day < 1 || day > days) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month, day, year);
  result = buf;
}

void MAKETIME(int hour, int minute, int second, std::string& result) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
  result = buf;
}

void DATEA2R(int month, int day, int year, long& dayNumber) {
  // Each digit less '1' corrects the estimate of 30 days per earlier month. March has '0', so 60 -
  // 1 = 59 days come before it, and a leap year adds one more after February.
  static const char kStarts[] = "120112234455";
  if (month < 1 || month > 12) month = 1;
  long n = 30L * (month - 1) + (kStarts[month - 1] - '1') + (day - 1);
  int y = year < 100 ? 1900 + year : year;
  if (isLeap(y) && month > 2) ++n;
  for (int k = 1899; k < y; ++k) n += isLeap(k) ? 366 : 365;
  dayNumber = n;
}

// Day 0, 1 January 1899, was a Sunday, which is index 0. For 4 February 1992 the count is 34001,
// remainder 2, Tuesday. The second modulo keeps the index within 0 to 6 when the count is
// negative.
void WEEKDAY1(int month, int day, int year, std::string& dayName) {
  long n = 0;
  DATEA2R(month, day, year, n);
  dayName = kWeekdayNames[((n % 7) + 7) % 7];
}

}  // namespace crv
