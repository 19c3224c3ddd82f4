/*
 * Shows a month on the full screen and lets the arrow keys move the selected day. One
 * CalendarState runs through everything: the key loop looks each key up in a table, and the
 * handler found there either changes the date and repaints the whole month or only sets a flag.
 * The loop acts on those flags before it waits for another key, so the scheduler and the office
 * manager are started from the loop's side and not from inside a handler.
 */
#include "calendar/crvai.h"

#include <array>
#include <string>

#include "platform/pc/machine.h"
#include "platform/prompt/command.h"
#include "scheduler/appfiles.h"
#include "scheduler/daynum.h"
#include "util/showtims.h"

namespace crv {

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2500;

constexpr int kYellow = 14, kBlue = 1, kBlack = 0, kLightGrey = 7;

// CP437 arrows and the single horizontal line.
constexpr char kArrowLeft = '\x1B', kArrowRight = '\x1A', kArrowUp = '\x18', kArrowDown = '\x19';
constexpr char kHorizontal = '\xC4';

// Grid geometry: week rows from row 8, seven 4-character cells from column 23.
constexpr int kTitleRow = 4, kLettersRow = 6, kRuleRow = 7, kFirstWeekRow = 8;
constexpr int kGridCol = 23, kCellWidth = 4;

// Moves by month or year keep the day number where they can: 31 March becomes 29 February in 1992
// and 28 February in 1993. Call it after month and year have changed, since the limit is read from
// them.
void cutDayToMonth(CalendarState& s) {
  int days = DaysInMonth(s.month, s.year);
  if (s.day > days) s.day = days;
}

void redraw(const CalendarState& s) {
  DrawMonth(s.month, s.day, s.year);
}

void printAt(int row, int col, const std::string& text) {
  pc().console.locate(row, col);
  pc().console.print(text);
}

}  // namespace

std::string MonthName(int month) {
  static constexpr std::array<const char*, 12> kNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return "";
  return kNames[month - 1];
}

void DrawMonth(int month, int day, int year) {
  int first = WeekdayIndex(month, 1, year);
  int days = DaysInMonth(month, year);
  std::string name = MonthName(month);

  Console& con = pc().console;
  con.color(kYellow, kBlue);
  con.resetScrollRegion();
  con.cls();

  // The name is centred on column 28 and the year follows 15 blanks later, so its column shifts
  // with the name: "February" starts in column 24 and its year in 47, "May" in 27 and 45.
  printAt(kTitleRow, 28 - static_cast<int>(name.size()) / 2,
          name + std::string(15, ' ') + std::to_string(year));
  printAt(kLettersRow, 26, "S   M   T   W   T   F   S");
  printAt(kRuleRow, 25, std::string(26, kHorizontal));

  // The counter runs through the cells: the first day goes in the cell of
  // its weekday, every later cell takes the next day until the month is done.
  int i = 0;
  int row = kFirstWeekRow;
  do {
    con.locate(row, kGridCol);
    for (int weekday = 1; weekday <= 7; ++weekday) {
      // February 1992 starts on weekday 7: six blank cells leave i at 0, the seventh makes it 1,
      // and the other 28 days fill four more rows. Once i equals days, the rest of the row is
      // blank.
      if ((i == 0 && weekday == first) || (i > 0 && i < days)) {
        ++i;
        std::string digits = (i < 10 ? " " : "") + std::to_string(i);
        // These blanks come before the colour change, so only the two digit positions are
        // highlighted. They also put the units digit of the first cell in column 26, under its
        // letter.
        con.print("  ");
        if (i == day) con.color(kBlack, kLightGrey);
        con.print(digits);
        con.color(kYellow, kBlue);
      } else {
        con.print("    ");
      }
    }
    ++row;
    // A month whose 1st found no cell (no weekday for the date) ends after
    // one empty row instead of never.
  } while (i > 0 && i < days);

  SHOWTITLE();
  DrawKeyLegend();
}

void DrawKeyLegend() {
  struct LegendRow {
    std::string keys;
    const char* label;
  };
  const std::string ctrl = "Ctrl-";
  const LegendRow rows[] = {
      {std::string{kArrowLeft, ' ', kArrowRight}, "New Day"},
      {std::string{kArrowUp, ' ', kArrowDown}, "New Week"},
      {ctrl + kArrowLeft + ' ' + ctrl + kArrowRight, "New Month"},
      {ctrl + kArrowUp + ' ' + ctrl + kArrowDown, "New Year"},
      {"Enter", "Day's Schedule"},
      // Esc quits too; it is the key shown where Ctrl+Enter may come as
      // Enter, which would open the day instead.
      {pc().backend.sendsCtrlEnter() ? "Ctrl-Enter" : "Esc", "Quit"},
  };
  constexpr int kKeyCol = 18, kLabelCol = 53;
  pc().console.color(kYellow, kBlue);
  int row = 15;
  for (const LegendRow& r : rows) {
    std::string line(kLabelCol - 1, ' ');
    // The keys overwrite as many blanks as they are long, so the line stays 52 characters and each
    // label starts in column 53.
    line.replace(kKeyCol - 1, r.keys.size(), r.keys);
    printAt(row++, 1, line + r.label);
  }
}

void FlushKeyboard() {
  while (!pc().inkey().empty()) {
  }
}

// On 1 January 1900 no branch applies and the same date is drawn again.
void PreviousDay(CalendarState& s) {
  if (s.day > 1) {
    --s.day;
  } else if (s.month > 1) {
    --s.month;
    s.day = DaysInMonth(s.month, s.year);
  } else if (s.year > kFirstYear) {
    --s.year;
    s.month = 12;
    s.day = 31;
  }
  redraw(s);
}

void NextDay(CalendarState& s) {
  if (s.day < DaysInMonth(s.month, s.year)) {
    ++s.day;
  } else if (s.month == 12) {
    ++s.year;
    s.month = 1;
    s.day = 1;
  } else {
    ++s.month;
    s.day = 1;
  }
  redraw(s);
}

// Week moves stay inside the month: day 8 goes to 1, while day 7 does not move and nothing is
// redrawn.
void PreviousWeek(CalendarState& s) {
  if (s.day <= 7) return;
  s.day -= 7;
  redraw(s);
}

// In a month of 30 days, 23 goes to 30 and 24 stays.
void NextWeek(CalendarState& s) {
  if (s.day + 7 > DaysInMonth(s.month, s.year)) return;
  s.day += 7;
  redraw(s);
}

// In January 1900 the date stays as it is, but the month is still redrawn.
void PreviousMonth(CalendarState& s) {
  if (s.month > 1) {
    --s.month;
  } else if (s.year > kFirstYear) {
    --s.year;
    s.month = 12;
  }
  cutDayToMonth(s);
  redraw(s);
}

void NextMonth(CalendarState& s) {
  if (s.month < 12) {
    ++s.month;
  } else if (s.year < kLastYear) {
    ++s.year;
    s.month = 1;
  }
  cutDayToMonth(s);
  redraw(s);
}

void PreviousYear(CalendarState& s) {
  if (s.year <= kFirstYear) return;
  --s.year;
  cutDayToMonth(s);
  redraw(s);
}

void NextYear(CalendarState& s) {
  if (s.year >= kLastYear) return;
  ++s.year;
  cutDayToMonth(s);
  redraw(s);
}

void ShowSelectedDay(CalendarState& s) {
  s.show = true;
}

void QuitCalendar(CalendarState& s) {
  s.quit = true;
}

bool HandleCalendarKey(const Key& key, CalendarState& s) {
  struct Binding {
    Key key;
    void (*handler)(CalendarState&);
  };
  // A new key needs only a row here. The first match wins, and two keys share the quit handler.
  static const Binding kBindings[] = {
      {keys::ext(keys::kLeft), PreviousDay},       {keys::ext(keys::kRight), NextDay},
      {keys::ext(keys::kUp), PreviousWeek},        {keys::ext(keys::kDown), NextWeek},
      {keys::ext(keys::kCtrlLeft), PreviousMonth}, {keys::ext(keys::kCtrlRight), NextMonth},
      {keys::ext(keys::kCtrlUp), PreviousYear},    {keys::ext(keys::kCtrlDown), NextYear},
      {keys::ch(keys::kEnter), ShowSelectedDay},   {keys::ch(keys::kCtrlEnter), QuitCalendar},
      {keys::ch(keys::kEsc), QuitCalendar},
  };
  for (const Binding& b : kBindings) {
    if (b.key == key) {
      b.handler(s);
      return true;
    }
  }
  return false;
}

std::string SchedulerCommandLine(int month, int day, int year) {
  // No blank is added after the program name, because the sign position of the month's number
  // already separates the two.
  return "CRVAP" + Console::numberText(month) + "-" + Console::numberText(day) + "-" +
         Console::numberText(year);
}

void ShowSchedule(const CalendarState& s) {
  std::string line = SchedulerCommandLine(s.month, s.day, s.year);
  // Keys typed ahead are dropped here so that they do not reach the scheduler.
  FlushKeyboard();
  runCommand(line);
  // The scheduler had the screen in the meantime, so the month is painted anew.
  redraw(s);
}

void QuitToOfficeManager() {
  FlushKeyboard();
  replaceProgram(ReadHomeDrive() + ":\\crv310\\crvom");
}

void CRVAI(const std::string& /*commandTail*/) {
  DateTime today = pc().clock.now();
  CalendarState s;
  s.month = today.month;
  s.day = today.day;
  s.year = today.year;
  redraw(s);
  while (!s.quit) {
    if (s.show) {
      ShowSchedule(s);
      // The state is const in ShowSchedule, so the flag is cleared here; left set, it would open
      // the same day again without end.
      s.show = false;
      continue;
    }
    HandleCalendarKey(pc().waitKey(), s);
  }
  QuitToOfficeManager();
}

}  // namespace crv
