/*
 * Runs the scheduler's dialogue for one day, from the command tail to the saved record. CRVAP
 * opens the diary, turns the tail into a date and goes on to ShowDay, or to ShowUsage when the
 * year comes back as 0. ShowDay looks the day up, draws its title and slots, and lets
 * EnterAppointments change its own copy of the record, which goes to the files when the user
 * answers Y. Hours, slots and screen rows are tied together by slotOfHour and an offset of 4, so
 * the view and the entry loop must keep the same arithmetic.
 */
#include "scheduler/crvap.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/dos/dosnames.h"
#include "platform/pc/machine.h"
#include "util/center.h"
#include "util/fastprnt.h"
#include "util/showtims.h"

namespace crv {

const char* const kDayTitleMonths[12] = {"January",   "Feburary", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
const char* const kDayTitleWeekdays[7] = {"Sunday",   "Monday", "Tueday",  "Wednsday",
                                          "Thursday", "Friday", "Saturday"};

namespace {

const std::string kRule39(39, '\xC4');

// The command line as the program reads it: upper case, no blanks around it.
std::string commandText(const std::string& tail) {
  size_t b = tail.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = tail.find_last_not_of(" \t");
  return dosUpper(tail.substr(b, e - b + 1));
}

// Slots 0-4 are 7-11 a.m., 5 is noon, 6-11 are 1-6 p.m.; slot s is on row s + 4.
int slotOfHour(int hour) {
  // Hours from 7 up count from 7, and 1 to 6 follow noon: 9 gives slot 2 (row 6), 12 gives 5 (row
  // 9), 3 gives 8 (row 12). The caller has already held the hour to 1..12.
  return hour >= 7 ? hour - 7 : (hour == 12 ? 5 : hour + 5);
}

// "##:00 a.m. ", "12:00 noon " or "##:00 p.m. ": the hour as the prompt shows it.
std::string hourText(int slot) {
  char buf[32];
  if (slot < 5)
    std::snprintf(buf, sizeof buf, "%2d:00 a.m. ", slot + 7);
  else if (slot == 5)
    std::snprintf(buf, sizeof buf, "12:00 noon ");
  else
    std::snprintf(buf, sizeof buf, "%2d:00 p.m. ", slot - 5);
  return buf;
}

// The hour label and the slot, as one line of the day view.
std::string slotLine(const DayRecord& slots, int slot) {
  // Each hour label is 11 characters wide, so the texts line up; with the three characters here
  // and the slot's 50 a line takes 64 columns.
  return hourText(slot) + "\xAF\xB3 " + SlotText(slots, slot);
}

}  // namespace

int NumberAtStart(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0;
  bool digits = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      value += (text[i] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits) return 0;
  // Reading stopped at the first character that does not fit, so "25-92" gives 25. The limits
  // below come before the cast because a double beyond int's range has no defined conversion.
  value = std::nearbyint(negative ? -value : value);
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int>(value);
}

void ParseCommandDate(const std::string& commandTail, int& month, int& day, int& year) {
  std::string text = commandText(commandTail);
  if (text.empty()) {
    DateTime today = pc().clock.now();
    month = today.month;
    day = today.day;
    year = today.year;
    return;
  }
  size_t dash = text.find('-');
  if (dash == std::string::npos) {
    month = day = year = 0;
    return;
  }
  month = NumberAtStart(text);
  // The text is taken from behind the dash, which would otherwise read as a minus sign. In "12--5"
  // the second dash does, and the day -5 is refused below.
  day = NumberAtStart(std::string_view(text).substr(dash + 1));
  bool yearOk;
  size_t dash2 = text.find('-', dash + 1);
  if (dash2 != std::string::npos) {
    year = NumberAtStart(std::string_view(text).substr(dash2 + 1));
    // 92 becomes 1992 and 5 becomes 1905; 100 to 1899 stay as typed and fail the range.
    if (year < 100) year += 1900;
    yearOk = year >= 1900 && year <= 2500;
  } else {
    year = pc().clock.now().year;
    yearOk = true;
  }
  // DaysInMonth is 0 for a month outside 1..12, so 13-1 fails here without a test of its own; day
  // 0 would pass that comparison and needs the separate one.
  if (!yearOk || day < 1 || DaysInMonth(month, year) < day) year = 0;
}

void ShowUsage(const std::string& commandTail) {
  static const char* const kLines[] = {"Scheduler expects a date in the format",
                                       "MM-DD-YY or MM-DD-YYYY. (A two-digit",
                                       "year is assumed to be in the twentieth",
                                       "century.)  You may also enter the date",
                                       "as MM-DD, in which case the program",
                                       "supplies the current year for you.",
                                       "If you enter no date at all on the",
                                       "command line, Scheduler uses the",
                                       "current date as the default."};
  Console& con = pc().console;
  con.color(14, 1);
  auto line = [&con](const std::string& text) {
    con.print(text);
    con.newline();
  };
  line("");
  line(kRule39);
  if (commandText(commandTail).find("HELP") == std::string::npos) {
    line("Not a valid date.");
    line("");
  }
  for (const char* l : kLines) line(l);
  line(kRule39);
}

std::string DateTitle(int month, int day, int year) {
  int weekday = WeekdayIndex(month, day, year);
  std::string title = weekday ? kDayTitleWeekdays[weekday - 1] : "";
  title += " ";
  if (month >= 1 && month <= 12) title += kDayTitleMonths[month - 1];
  return title + Console::numberText(day) + "," + Console::numberText(year);
}

void ShowSlots(const DayRecord& slots) {
  Console& con = pc().console;
  for (int s = 0; s < kSlotCount; ++s) {
    con.locate(s + 4, 1);
    con.print(slotLine(slots, s));
    con.newline();
  }
  SHOWTITLE();
}

void ClearRow(int row) {
  SHOWTITLE();
  FASTPRNT(std::string(80, ' '), row, 1, pc().console.attr());
}

bool EnterAppointments(DayRecord& slots) {
  Machine& m = pc();
  Console& con = m.console;
  bool changed = false;
  for (;;) {
    // Set anew on each pass, because an entry ends with the region narrowed to its slot's two
    // rows.
    con.setScrollRegion(19, 23);
    con.cls();
    SHOWTITLE();
    CENTER("Enter the hour, [1] to [12],", 19);
    con.locate(20, 18);
    con.print("for a new appointment, or enter [X] to EXIT: ");
    std::string answer = m.lineInput();
    con.newline();
    std::string upper = commandText(answer);
    // An X anywhere in the answer leaves, and it is looked for before the number: "9x" exits.
    if (upper.find('X') != std::string::npos) break;
    int hour = NumberAtStart(answer);
    if (hour < 1 || hour > 12) continue;
    // Set before the text is typed, so an empty line, which blanks the slot, also leads to the
    // save question.
    changed = true;
    int slot = slotOfHour(hour);
    int row = slot + 4;
    con.print(hourText(slot) + "appointment: ");
    StoreSlot(slots, slot, m.wholeLineInput());
    ClearRow(row);
    // Two rows, so that the line feed after the line cannot scroll the view.
    con.setScrollRegion(row, row + 1);
    con.print(slotLine(slots, slot));
    con.newline();
  }
  con.resetScrollRegion();
  con.locate(22, 17);
  con.showCursor(false);
  if (!changed) return false;
  con.print("Save the appointments just entered? [Y] or [N] ");
  char letter = 0;
  while (letter != 'Y' && letter != 'N') {
    Key k = m.waitKey();
    // Keys that arrive as more than one byte are passed over; the loop waits for Y or N in either
    // case.
    if (k.size() == 1) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
  }
  con.print(std::string(1, letter));
  return letter == 'Y';
}

void ShowDay(AppointmentFiles& files, int month, int day, int year) {
  int32_t key = DayNumber(month, day, year);
  DayRecord slots;
  int32_t record = files.FindRecord(key);
  // Without a record the slots stay zero bytes, which SlotText shows as blanks.
  if (record != 0) files.ReadDayRecord(record, slots);

  Console& con = pc().console;
  std::string title = DateTitle(month, day, year);
  con.locate(1, 28);
  con.print(title);
  con.locate(2, 28);
  con.print(std::string(title.size(), '\xC4'));
  ShowSlots(slots);

  if (EnterAppointments(slots)) files.SaveDay(key, slots, record);
}

void CRVAP(const std::string& commandTail) {
  Console& con = pc().console;
  con.resetScrollRegion();
  con.color(14, 1);
  con.cls();
  AppointmentFiles files;
  // Opened before the tail is looked at, so the missing-index screen can end the program even when
  // the tail asked for HELP.
  files.OpenAppointmentFiles();
  int month = 0, day = 0, year = 0;
  ParseCommandDate(commandTail, month, day, year);
  if (year != 0) {
    con.cls();
    ShowDay(files, month, day, year);
    con.color(14, 1);
    con.cls();
  } else {
    ShowUsage(commandTail);
  }
}

}  // namespace crv
