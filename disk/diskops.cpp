#include "disk/diskops.h"

#include <cctype>
#include <string>

#include "disk/radio.h"
#include "platform/command.h"
#include "platform/machine.h"
#include "shell/crv10.h"
#include "shell/dialog.h"
#include "shell/wipe.h"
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
std::string shown(Key key) {
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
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

// The desktop back after a utility: its output is replaced at once.
void closeUtility() {
  clearWorkArea();
  SHOWTITLE();
  MOUSEON();
}

}  // namespace

void BACKUPDRV() {
  const QuestionBox box{21, 61};
  box.open();
  std::string drive, target;
  if (!box.ask("What drive do you wish to backup? ", drive, kNotFoundOneBlank)) return;
  if (!box.ask("What is the source drive to use? ", target)) return;
  runUtility("backup " + drive + ":\\ " + target + ": /s /f /l", kDlgFg, kDlgBg);
  closeUtility();
}

void RESTOREDRV() {
  const QuestionBox box{20, 61};
  box.open();
  std::string drive, backup;
  if (!box.ask("Which drive do you want to restore? ", drive)) return;
  if (!box.ask("What drive contains the backup disk? ", backup)) return;
  runUtility("restore " + backup + ": " + drive + ":", kDlgFg, kDlgBg);
  closeUtility();
}

void CHECKDRV() {
  const QuestionBox box{20, 62};
  box.open();
  std::string drive;
  if (!box.ask("What drive do you wish to check?", drive)) return;
  // The report stays on the screen until the user has read it.
  runUtility("chkdsk " + drive + ": /f", 7, 0);
  pc().console.color(7, 0);
  CENTER("Press any key to continue.", 23);
  pc().waitKey();
  closeUtility();
}

void COPYDISK() {
  const QuestionBox box{21, 60};
  box.open();
  std::string source, target;
  if (!box.ask("What is the source drive? ", source)) return;
  if (!box.ask("What is the target drive? ", target)) return;
  runUtility("diskcopy " + source + ": " + target + ":", kDlgFg, kDlgBg);
  closeUtility();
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
