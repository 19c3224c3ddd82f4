// Dates and times as the programs pass them around: date texts MM-DD-YYYY and
// time texts HH:MM:SS (the DOS clock's forms), month and weekday names, and
// the day count from 1 January 1899. Routines that find their input invalid
// leave their text result unchanged, so callers initialise results first.
#pragma once

#include <string>

namespace crv {

extern const char* const kWeekdayNames[7];
extern const char* const kMonthNames[12];
extern const char* const kMonthAbbrevs[12];

void LEAPYEAR(int year, int& isLeap);
void MONTHLEN(int month, int year, int& days);
void PARSEDATE(const std::string& date, int& month, int& day, int& year);
void PARSETIME(const std::string& time, int& hour, int& minute, int& second);
void MONTHNAME(int month, std::string& name, int abbrev);
void DATETEXT(const std::string& date, std::string& result, int style);
void TIMETEXT(const std::string& time, std::string& result);
void MAKEDATE(int month, int day, int year, std::string& result);
void MAKETIME(int hour, int minute, int second, std::string& result);
void WEEKDAY1(int month, int day, int year, std::string& dayName);
void DATEA2R(int month, int day, int year, long& dayNumber);

// The decimal value of a field: leading blanks skipped, reading stops at the
// first non-digit, no digits read as 0.
int fieldValue(const std::string& text);

}  // namespace crv
