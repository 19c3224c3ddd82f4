#include "util/setdate.h"

#include <cstdio>
#include <string>

#include "platform/pc/machine.h"
#include "util/dates.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kFieldFg = 0, kFieldBg = 7;  // the active field: black on light grey

// Box, heading centred on column left + 8, and the divider under the clock line.
void drawFrame(int top, int left, int style, int fg, int bg, const char* heading) {
  DRAWBOX(top, left, top + 4, left + 15, style, fg, bg, "");
  PRINTAT(top, -(left + 8), fg, bg, heading);
  DIVIDER(top + 2, left, top + 2, left + 15, horizontalDividerFor(style), fg, bg);
  pc().console.showCursor(false);
}

// The line under the heading: blank the inside of the row, then the text.
void showLine(int top, int left, int fg, int bg, const std::string& text, int col = 2) {
  PRINTAT(top + 1, left + 1, fg, bg, std::string(14, ' '));
  PRINTAT(top + 1, left + col, fg, bg, text);
}

void drawField(int row, int col, const std::string& text, bool active, int fg, int bg) {
  if (active)
    PRINTAT(row, col, kFieldFg, kFieldBg, text);
  else
    PRINTAT(row, col, fg, bg, text);
}

std::string twoChars(int n, bool zeroPad) {
  char buf[12];  // room for any int, though the fields hold two digits
  std::snprintf(buf, sizeof buf, zeroPad ? "%02d" : "%2d", n);
  return buf;
}

// One key from the keyboard, or "" after waiting for the next event (or the
// deadline) when none was there.
Key nextKey(int64_t deadline) {
  Key k = pc().inkey();
  if (k.empty()) pc().waitEvent(deadline);
  return k;
}

// A field value one step up or down, wrapping from hi to lo and back.
int stepped(int value, int step, int lo, int hi) {
  value += step;
  return value > hi ? lo : value < lo ? hi : value;
}

bool isKey(const Key& k, int c) {
  return k.size() == 1 && static_cast<unsigned char>(k[0]) == c;
}

}  // namespace

void SETDATE(int top, int left, int style, int fg, int bg) {
  drawFrame(top, left, style, fg, bg, "[ SET DATE ]");
  std::string today = pc().clock.dateText();
  int month = 0, day = 0, year = 0;
  PARSEDATE(today, month, day, year);
  std::string shown;
  DATETEXT(today, shown, 1);
  showLine(top, left, fg, bg, shown);

  int field = 1;
  for (;;) {
    int last = 0;
    MONTHLEN(month, year, last);
    if (day > last) day = last;
    int row = top + 3;
    drawField(row, left + 2, twoChars(day, false), field == 1, fg, bg);
    drawField(row, left + 5, kMonthAbbrevs[month - 1], field == 2, fg, bg);
    drawField(row, left + 9, std::to_string(year), field == 3, fg, bg);

    Key k = nextKey(-1);
    if (k.empty()) continue;
    if (isKey(k, '+') || isKey(k, '-')) {
      int d = isKey(k, '+') ? 1 : -1;
      if (field == 1) day = stepped(day, d, 1, last);
      if (field == 2) month = stepped(month, d, 1, 12);
      if (field == 3) {
        if (d < 0 && year == 1980) ERRBEEP();  // only this wrap sounds
        year = stepped(year, d, 1980, 2999);
      }
    } else if (isKey(k, keys::kTab)) {
      field = field % 3 + 1;
    } else if (isKey(k, keys::kEnter)) {
      std::string date;
      MAKEDATE(month, day, year, date);
      // The DOS clock holds 1980 to 2099 only; the year field offers more.
      // A refused date is said in the box and the dialogue stays open, so the
      // user can correct it or leave with Esc; the clock keeps its date.
      if (date.empty() || !pc().clock.setDate(month, day, year)) {
        showLine(top, left, fg, bg, "Year 1980-2099", 1);
        ERRBEEP();
        continue;
      }
      DATETEXT(date, shown, 1);
      showLine(top, left, fg, bg, shown);
      return;
    } else if (isKey(k, keys::kEsc)) {
      return;
    } else {
      ERRBEEP();
    }
  }
}

void SETTIME(int top, int left, int style, int fg, int bg) {
  drawFrame(top, left, style, fg, bg, "[ SET TIME ]");
  int hour = 0, minute = 0, second = 0;
  PARSETIME(pc().clock.timeText(), hour, minute, second);

  int field = 1;
  for (;;) {
    std::string now;
    TIMETEXT(pc().clock.timeText(), now);
    showLine(top, left, fg, bg, now);
    int row = top + 3;
    int shownHour = hour >= 13 ? hour - 12 : hour;
    drawField(row, left + 2, twoChars(shownHour, false), field == 1, fg, bg);
    PRINTAT(row, left + 4, fg, bg, ":");
    drawField(row, left + 5, twoChars(minute, true), field == 2, fg, bg);
    PRINTAT(row, left + 7, fg, bg, ":");
    drawField(row, left + 8, twoChars(second, true), field == 3, fg, bg);
    PRINTAT(row, left + 10, fg, bg, hour >= 12 ? " pm" : " am");

    // The running time above the fields changes once a second: sleep until
    // then unless a key comes first.
    Key k = nextKey(pc().clock.monoMs() + pc().clock.msToNextSecond());
    if (k.empty()) continue;
    if (isKey(k, '+') || isKey(k, '-')) {
      int d = isKey(k, '+') ? 1 : -1;
      if (field == 1) hour = stepped(hour, d, 0, 23);
      if (field == 2) minute = stepped(minute, d, 0, 59);
      if (field == 3) second = stepped(second, d, 0, 59);
    } else if (isKey(k, keys::kTab)) {
      field = field % 3 + 1;
    } else if (isKey(k, keys::kEnter)) {
      std::string time;
      MAKETIME(hour, minute, second, time);
      if (time.empty() || !pc().clock.setTime(hour, minute, second)) {
        ERRBEEP();
        continue;
      }
      TIMETEXT(time, now);
      showLine(top, left, fg, bg, now);
      return;
    } else if (isKey(k, keys::kEsc)) {
      return;
    } else {
      ERRBEEP();
    }
  }
}

}  // namespace crv
