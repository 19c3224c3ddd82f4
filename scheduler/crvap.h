// The scheduler program: one day's twelve hourly slots from 7 a.m. to 6 p.m.,
// taken from the command line, retyped by hour and saved on request.
#pragma once

#include <string>
#include <string_view>

#include "scheduler/appfiles.h"

namespace crv {

// The program's own spellings, as its users have always seen them.
extern const char* const kDayTitleMonths[12];   // "January", "Feburary", ...
extern const char* const kDayTitleWeekdays[7];  // "Sunday", "Monday", "Tueday", "Wednsday", ...

// The number at the start of a text: leading blanks skipped, an optional
// sign, digits with an optional fraction, taken to the nearest integer (ties
// to even); 0 when no number starts the text. Values beyond 16 bits are held
// at -32768 or 32767, which no date or hour accepts.
int NumberAtStart(std::string_view text);

// The date of a command tail ("12-25-92", " 2- 4- 1992", "12-25", "" for
// today); year 0 when it names no valid date from 1900 to 2500.
void ParseCommandDate(const std::string& commandTail, int& month, int& day, int& year);

// The help text from the cursor down, with "Not a valid date." unless the
// tail asked for HELP.
void ShowUsage(const std::string& commandTail);

// "Tueday Feburary 4, 1992".
std::string DateTitle(int month, int day, int year);

// Rows 4 to 15: each slot behind its hour label; then the title line.
void ShowSlots(const DayRecord& slots);

// The hour-and-text loop on rows 19 to 23 and the save question; true when
// the user entered something and answered Y.
bool EnterAppointments(DayRecord& slots);

// The title line again, then the row blanked in the current colours.
void ClearRow(int row);

// The whole dialogue for one valid date, saving through the open files.
void ShowDay(AppointmentFiles& files, int month, int day, int year);

// The program. The tail is what follows the program name, as DOS passes it:
// the arguments joined by single blanks after a leading blank, so that the
// calendar's " 2- 4- 1992" (split by the interpreter into "2-" "4-" "1992")
// and a typed "12-25-92" both arrive whole.
void CRVAP(const std::string& commandTail);

}  // namespace crv
