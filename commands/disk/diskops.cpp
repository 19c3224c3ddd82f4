#include "commands/disk/diskops.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "commands/disk/radio.h"
#include "kit/dialog.h"
#include "kit/menurun.h"
#include "kit/mouse.h"
#include "kit/wipe.h"
#include "platform/dos/dosnames.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command.h"
#include "util/center.h"
#include "util/drives.h"
#include "util/showtims.h"

namespace crv {

namespace {

constexpr const char* kNoDrive = "A drive must be chosen.";
constexpr const char* kNotFound = ": does not exist.  Please try again.";
// Backup Drive's first question has always said it with one blank.
constexpr const char* kNotFoundOneBlank = ": does not exist. Please try again.";

bool isNoAnswer(const Key& key) {
  return key == "\r" || key == "\xff";
}

// Messages show a drive answer in capitals; the command line keeps it as typed.
std::string shown(const Key& key) {
  return dosUpper(key);
}

// The question box of the four utility dialogues: rows 3-5 between the
// columns given; prompts and messages on row 4.
struct QuestionBox {
  int left, right;

  void open() const {
    MOUSEOFF();
    pc().console.color(kDlgFg, kDlgBg);
    clearWorkArea();
    dialogBox(3, left, 5, right);
  }

  // Row 4 inside the box, blanked.
  void blankLine() const { WIPE(3, 5, left, right, kDlgBg); }

  void refuse(const std::string& text) const {
    blankLine();
    say(text, 4);
    pauseFor(2);
    clearWorkArea();
  }

  // Show the drives, ask, read one key; false when the answer was refused
  // (the reason shown and the work area cleared).
  bool ask(const char* question, std::string& drive, const char* notFound = kNotFound) const {
    blankLine();
    DRIVEPICK();
    say(question, 4);
    drive = pc().waitKey();
    if (isNoAnswer(drive)) {
      refuse(kNoDrive);
      return false;
    }
    // Only a single letter naming a drive passes, so nothing else typed
    // here ever reaches a command line.
    int valid = 0;
    DRVVALID(drive, valid);
    if (!valid) {
      refuse(shown(drive) + notFound);
      return false;
    }
    return true;
  }
};

// The utility runs on the whole screen, cleared in the colours given.
void runUtility(const std::string& line, int fg, int bg) {
  clearScreen(fg, bg);
  runCommand(line);
}

// The same, for the utilities whose screen the desktop replaces at once:
// a failure's report is held until a key is pressed.
void runUtilityHeld(const std::string& line, int fg, int bg) {
  clearScreen(fg, bg);
  runFromMenu(line);
}

// The desktop back after a utility: its output is replaced at once.
void closeUtility() {
  clearWorkArea();
  SHOWTITLE();
  MOUSEON();
}

using LineFor = std::string (*)(const std::string& first, const std::string& second);

// Backup, Restore and Disk Copy: two drives asked for, the command line built
// from them, and the desktop back as soon as the utility ends (after a key when it failed).
void twoDriveUtility(const QuestionBox& box, const char* firstQuestion, const char* secondQuestion,
                     LineFor line, const char* firstNotFound = kNotFound) {
  box.open();
  std::string first, second;
  if (!box.ask(firstQuestion, first, firstNotFound)) return;
  if (!box.ask(secondQuestion, second)) return;
  runUtilityHeld(line(first, second), kDlgFg, kDlgBg);
  closeUtility();
}

}  // namespace

void BACKUPDRV() {
  twoDriveUtility(
      {21, 61}, "What drive do you wish to backup? ", "What is the source drive to use? ",
      [](const std::string& drive, const std::string& target) {
        return "backup " + drive + ":\\ " + target + ": /s /f /l";
      },
      kNotFoundOneBlank);
}

void RESTOREDRV() {
  twoDriveUtility({20, 61}, "Which drive do you want to restore? ",
                  "What drive contains the backup disk? ",
                  [](const std::string& drive, const std::string& backup) {
                    return "restore " + backup + ": " + drive + ":";
                  });
}

void CHECKDRV() {
  const QuestionBox box{20, 62};
  box.open();
  std::string drive;
  if (!box.ask("What drive do you wish to check?", drive)) return;
  // The report stays on the screen until the user has read it.
  runUtility("chkdsk " + drive + ": /f", 7, 0);
  Console& con = pc().console;
  con.color(7, 0);
  // On a row of its own: row 23 under a short report; under a longer one
  // the row the report left the cursor on (a line feed at the bottom row
  // scrolls the report up), never over its last line.
  int row = con.row();
  if (con.col() > 1) {
    con.newline();
    row = con.row();
  }
  CENTER("Press any key to continue.", std::max(row, 23));
  pc().waitKey();
  closeUtility();
}

void COPYDISK() {
  twoDriveUtility({21, 60}, "What is the source drive? ", "What is the target drive? ",
                  [](const std::string& source, const std::string& target) {
                    return "diskcopy " + source + ": " + target + ":";
                  });
}

void CHANGEDRV() {
  MOUSEOFF();
  pc().console.color(kDlgFg, kDlgBg);
  clearWorkArea();
  Key key = DRIVEASK();
  if (isNoAnswer(key)) {
    notice(3, 21, 5, 61, {kNoDrive}, 2);
    return;
  }
  int valid = 0;
  DRVVALID(key, valid);
  if (!valid) {
    notice(3, 10, 5, 70, {shown(key) + kNotFound}, 2);
    return;
  }
  int selected = 0;
  SELDRIVE(key, selected);
  clearWorkArea();
  MOUSEON();
}

void SHOWDRV() {
  MOUSEOFF();
  pc().console.color(kDlgFg, kDlgBg);
  std::string drive;
  CURDRIVE(drive);
  notice(3, 20, 5, 60, {"The current default drive is Drive " + shown(drive)}, 3);
  MOUSEON();
}

}  // namespace crv
