#include "shell/crv10.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "kit/mouse.h"
#include "kit/restart.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "shell/menuslct.h"
#include "shell/reminder.h"
#include "util/fastprnt.h"
#include "util/showtims.h"

namespace crv {

const char* const MenuBar =
    "  File  Directory  Disk  Office  Printers  Tools  Utilities         Help  Exit  ";

namespace {

constexpr int kBarAttr = 112;                // black on light grey
constexpr uint8_t kBelowDesktopAttr = 0x1E;  // the blank blue the mode switch leaves

// The menu table as a list of numbers and texts: for each of menus 1 to 8
// its entry count and box width, then per entry its text, hot position,
// enabled flag and mark. The last pair is never read: menu 9 keeps no entries.
using Datum = std::variant<int, const char*>;
// clang-format off
constexpr Datum kMenuData[] = {
    // 1 File
    10, 16,
    "Compare Files", 1, 1, 0,   "Copy File(s)", 2, 1, 0,    "Delete File(s)", 1, 1, 0,
    "Merge Files", 1, 1, 0,     "Move File(s)", 3, 1, 0,    "Rename File(s)", 1, 1, 0,
    "~", 0, 0, 0,               "Set Attributes", 1, 1, 0,  "~", 0, 0, 0,
    "Directory List", 2, 1, 0,
    // 2 Directory
    9, 19,
    "Change Directory", 1, 1, 0,  "~", 0, 0, 0,                 "Default Directory", 1, 1, 0,
    "Make Directory", 1, 1, 0,    "Move Directory", 2, 1, 0,    "Remove Directory", 1, 1, 0,
    "Rename Directory", 3, 1, 0,  "~", 0, 0, 0,                 "Directory List", 2, 1, 0,
    // 3 Disk
    15, 18,
    "Backup Drive", 1, 1, 0,   "Restore Drive", 1, 1, 0,     "~", 0, 0, 0,
    "Format Drive", 1, 1, 0,   "Change Drive", 1, 1, 0,      "Check Drive", 2, 1, 0,
    "Create RAM Drive", 4, 1, 0, "Default Drive", 1, 1, 0,   "Disk Copy", 4, 1, 0,
    "Set Volume", 1, 1, 0,     "System Reboot", 2, 1, 0,     "~", 0, 0, 0,
    "Park Drive", 1, 1, 0,     "~", 0, 0, 0,                 "Directory List", 2, 1, 0,
    // 4 Office, 5 Printers
    0, 0,
    0, 0,
    // 6 Tools
    10, 16,
    "Archive Viewer", 1, 1, 0,  "File Find", 6, 1, 0,      "File Search", 6, 1, 0,
    "File View", 6, 1, 0,       "~", 0, 0, 0,              "Shell To DOS", 10, 1, 0,
    "~", 0, 0, 0,               "Scan(tm)", 1, 1, 0,       "~", 0, 0, 0,
    "Run Program", 1, 1, 0,
    // 7 Utilities
    10, 21,
    "Programmer's Acces.", 1, 1, 0,  "~", 0, 0, 0,          "Date Set", 1, 1, 0,
    "Time Set", 1, 1, 0,             "~", 0, 0, 0,          "System Information", 1, 1, 0,
    "~", 0, 0, 0,                    "Keyboard Functions", 1, 1, 0,  "~", 0, 0, 0,
    "Conversions", 1, 1, 0,
    // 8 Help
    0, 0,
    // 9 Exit: never read
    0, 0,
};
// clang-format on

class DataReader {
 public:
  int number() { return std::get<int>(kMenuData[next_++]); }
  const char* text() { return std::get<const char*>(kMenuData[next_++]); }

 private:
  size_t next_ = 0;
};

}  // namespace

Crv10Switches readSwitches(const std::string& commandTail) {
  size_t b = commandTail.find_first_not_of(' ');
  std::string tail = b == std::string::npos ? std::string() : commandTail.substr(b);
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  auto has = [&](const char* s) { return tail.find(s) != std::string::npos; };
  Crv10Switches sw;
  sw.bw = has("BW");
  if (has("IM")) sw.mouseFlag = 0;
  if (has("43")) sw.rows = 43;
  if (has("50")) sw.rows = 50;
  return sw;
}

MenuTable loadMenuTable() {
  MenuTable t;
  for (int m = 1; m <= MenuTable::kMenus; ++m) t.TitleHot[m] = 1;
  t.TitleHot[2] = 2;  // D"i"rectory
  t.TitleHot[9] = 2;  // E"x"it
  DataReader data;
  for (int m = 1; m <= 8; ++m) {
    t.ItemCount[m] = data.number();
    t.BoxWidth[m] = data.number();
    for (int k = 1; k <= t.ItemCount[m]; ++k) {
      t.ItemText[m][k] = data.text();
      t.ItemHot[m][k] = data.number();
      t.ItemOn[m][k] = data.number();
      t.ItemMark[m][k] = data.number();
    }
  }
  return t;
}

void CRV10START() {
  Console& con = pc().console;
  con.color(14, 1);
  con.cls();
}

namespace {

// In the tall modes the desktop keeps rows 26 and below blank; a program run
// through the command interpreter (a long TYPE at the DOS prompt) may have
// written there, so they are blanked whenever a command gives the screen back.
void clearBelowDesktop() {
  Screen& s = pc().screen;
  const Cell blank{' ', kBelowDesktopAttr};
  for (int r = 26; r <= s.rows(); ++r)
    for (int c = 1; c <= Screen::kCols; ++c) s.at(r, c) = blank;
}

// The desktop from its start: the text mode the switches ask for, the menu
// bar and title, then the loop that opens a menu on Alt or a click on the
// bar and dispatches the item chosen, and waits for input or the clock
// line in between. It never returns: it leaves only by an exception (a
// restart, the sign-off, a fatal error).
[[noreturn]] void runMainMenu(const std::string& commandTail, const Dispatcher& dispatch) {
  Machine& m = pc();
  Console& con = m.console;
  con.color(14, 1);
  Crv10Switches sw = readSwitches(commandTail);
  if (sw.rows != m.screen.rows()) {
    int adapter = 0, segment = 0;
    VIDEOTYPE(adapter, segment);
    if (adapter < 3)
      throw FatalError("Text mode of " + std::to_string(sw.rows) +
                       " rows not supported by the display");
    m.setTextRows(sw.rows);
    // The mode switch leaves the screen grey on black; the desktop's work
    // area and the rows below it are blank blue.
    con.cls();
  }
  clearBelowDesktop();

  MenuTable table = loadMenuTable();
  FASTPRNT(MenuBar, 1, 1, kBarAttr);
  MOUSEON();
  SHOWTITLE();
  int remembered = 1;
  const std::string bar = MenuBar;

  for (;;) {
    SHOWTIME();
    MOUSEON();
    int item = 1;
    uint8_t shift = m.keyboard.shift17();
    int fn = 3, b = 0, c = 0, d = 0;
    MOUSECALL(fn, b, c, d);
    int row = d / 8 + 1;
    if ((b == 1 && row == 1) || (shift & Keyboard::kAltBit)) {
      m.keyboard.flush();  // keys typed while idle are not menu keys
      bool chosen = PULLDOWN(bar, 1, 1, kBarAttr, 124, 7, 79, table, sw.mouseFlag, 1, remembered, 4,
                             1, remembered, item);
      if (chosen) dispatch(remembered, item);
      clearBelowDesktop();
      fn = 2;
      MOUSECALL(fn, b, c, d);
      FASTPRNT(MenuBar, 1, 1, kBarAttr);
      fn = 1;
      MOUSECALL(fn, b, c, d);
      continue;
    }
    if (remindIfDue()) continue;
    // Nothing to do until input arrives, the clock line must change or an
    // hour begins that may have an appointment to remind of.
    int64_t deadline = m.clock.monoMs() + m.clock.msToNextSecond();
    if (const int64_t hour = reminderDeadline(); hour >= 0) deadline = std::min(deadline, hour);
    m.waitEvent(deadline);
  }
}

}  // namespace

void MAINMENU(const std::string& commandTail, const Dispatcher& dispatch) {
  for (;;) {
    try {
      runMainMenu(commandTail, dispatch);
    } catch (const Restart&) {
      // The abandoned command, the dispatcher and the idle loop are gone;
      // start again from the first step.
    }
  }
}

void MAINMENU(const std::string& commandTail) {
  MAINMENU(commandTail, [](int menu, int item) { MENUSLCT(menu, item); });
}

}  // namespace crv
