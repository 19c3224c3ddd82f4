// The month calendar: a month grid with the selected day highlighted, moved
// by day, week, month and year with the arrow keys; Enter opens the selected
// day in the scheduler, Ctrl+Enter hands over to the office manager.
#pragma once

#include <string>

#include "platform/pc/keyboard.h"

namespace crv {

// The selected date and the two flags that the key handlers set.
struct CalendarState {
  int month = 1, day = 1, year = 1900;
  bool show = false;  // open the selected day in the scheduler
  bool quit = false;  // end the calendar and start the office manager
};

// "January" .. "December"; "" outside 1..12.
std::string MonthName(int month);

// The whole screen for the selected date: month title, weekday letters, the
// week rows with the selected day black on light grey, title line, legend.
void DrawMonth(int month, int day, int year);
// The six legend rows (15 to 20).
void DrawKeyLegend();
// Read and discard keys until none is pending.
void FlushKeyboard();

// The key handlers. Each moves the selected date as its key does (never
// before 1 January 1900) and redraws, or sets its flag.
void PreviousDay(CalendarState& s);      // Left
void NextDay(CalendarState& s);          // Right
void PreviousWeek(CalendarState& s);     // Up
void NextWeek(CalendarState& s);         // Down
void PreviousMonth(CalendarState& s);    // Ctrl+Left
void NextMonth(CalendarState& s);        // Ctrl+Right
void PreviousYear(CalendarState& s);     // Ctrl+Up
void NextYear(CalendarState& s);         // Ctrl+Down
void ShowSelectedDay(CalendarState& s);  // Enter
void QuitCalendar(CalendarState& s);     // Ctrl+Enter

// Run the handler bound to a key; false (and nothing done) for other keys.
bool HandleCalendarKey(const Key& key, CalendarState& s);

// The scheduler's command line for a date: "CRVAP 2- 4- 1992" for 4 February
// 1992 (each number with its sign position).
std::string SchedulerCommandLine(int month, int day, int year);
// Open the selected day in the scheduler, wait for it, redraw the month.
void ShowSchedule(const CalendarState& s);
// End the calendar and start the office manager of the home directory named
// by the configuration file. Does not return: a missing configuration file or
// program ends the calendar with an error report.
[[noreturn]] void QuitToOfficeManager();

// The program: today's month, the key loop, then the hand-over. The calendar
// takes no arguments; the tail is accepted and ignored.
void CRVAI(const std::string& commandTail);

}  // namespace crv
