#include "util/showtims.h"

#include <cstdio>
#include <string>

#include "platform/pc/machine.h"
#include "util/center.h"
#include "util/dates.h"

namespace crv {

const char* const kTitleText =
    "Corvelle                                                            Version 3.10";
static_assert(
    std::char_traits<char>::length(
        "Corvelle                                                            Version 3.10") == 80);

void SHOWTIME() {
  Machine& m = pc();
  Console& con = m.console;
  con.color(14, 1);
  con.locate(2, 68);
  std::string t = m.clock.timeText();
  int h = fieldValue(t.substr(0, 2));
  std::string rest = t.substr(t.size() - 6);
  char hh[16];
  if (h == 0) {
    con.print("12" + rest + " a.m.");
  } else if (h < 12) {
    std::snprintf(hh, sizeof hh, "%2d", h);
    con.print(hh + rest + " a.m.");
  } else if (h == 12) {
    con.print(t + " p.m.");
  } else {
    std::snprintf(hh, sizeof hh, "%2d", h - 12);
    con.print(hh + rest + " p.m.");
  }
  con.newline();

  std::string date = m.clock.dateText();
  std::string longDate = date;
  DATETEXT(date, longDate, 2);
  int month = 0, day = 0, year = 0;
  PARSEDATE(date, month, day, year);
  std::string weekday;
  WEEKDAY1(month, day, year, weekday);
  std::string line = weekday + ", " + longDate;
  // The date line's length changes with the weekday and month names; blank
  // the rest of its field so that a shorter date leaves nothing of a longer one.
  if (line.size() < 67) line.append(67 - line.size(), ' ');
  con.locate(2, 1);
  con.print(line);
  con.newline();
}

void SHOWTITLE() {
  Console& con = pc().console;
  con.color(0, 7);
  CENTER(kTitleText, 25);
  con.color(14, 1);
}

}  // namespace crv
