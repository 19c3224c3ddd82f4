/*
 * Runs the office menu and starts the tool chosen from it. CRVOM redraws the menu after each tool,
 * since the tools use the same screen, and ends on Esc or the return entry. Notepad, the phone
 * book and the calculator are called directly; the appointments, export and import run CRVAP.EXE
 * as a command, with the file names gathered here by prompt or file selector. EDIT is a separate
 * way into Notepad that leaves the screen ready for the prompt.
 */
#include "companions/office/crvom.h"

#include "companions/frame/listbox.h"
#include "companions/office/calcscreen.h"
#include "companions/office/notepad.h"
#include "companions/office/phonescreen.h"
#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/miscops.h"
#include "kit/mouse.h"
#include "kit/restart.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command.h"
#include "util/util5.h"

namespace crv {

namespace {

// The values are the positions of the menu's entries, so this order and the list given to setItems
// in CRVOM must change together.
enum Entry {
  kCalendar,
  kAppointments,
  kExport,
  kImport,
  kNotepad,
  kPhoneBook,
  kCalculator,
  kReturn
};

// Ends in a backslash, so callers append a file name or a subdirectory directly.
std::string homeDir() {
  std::string drive;
  READCFG(drive);
  return drive + ":\\CRV310\\";
}

// Strips spaces only, not tabs. An answer of nothing but spaces becomes empty and so counts as no
// answer in the callers.
std::string trimmed(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void runAppointments() {
  MOUSEOFF();
  runCommand(homeDir() + "CRVAP.EXE");
  MOUSEON();
}

// The scheduler without its screen: what it printed stays up until a key.
void runScheduler(const std::string& options) {
  MOUSEOFF();
  Machine& m = pc();
  m.console.color(7, 0);
  m.console.cls();
  runCommand(homeDir() + "CRVAP.EXE " + options);
  m.console.newline();
  m.console.print("Press any key to return to the Office menu.");
  // Without this wait the menu would clear the scheduler's output before it could be read.
  m.waitKey();
  MOUSEON();
}

void exportAsked() {
  const std::string fallback = homeDir() + "DATA\\DIARY.ICS";
  std::string name;
  clearWork();
  // A false return from the prompt gives up the export, while an empty answer is a valid one and
  // picks the fallback.
  if (!promptLine(24, "Export to (Enter for " + fallback + "): ", name)) return;
  name = trimmed(name);
  runScheduler("--export " + (name.empty() ? fallback : name));
}

// The calendar file is picked with the shell's file selector: the first
// name tagged.
void importAsked() {
  try {
    // The selector reports through the globals FILESPEC and PICKNAMES, read below. A Restart
    // thrown from it is caught here and only leads back to the menu.
    DIRSCAN1();
  } catch (const Restart&) {
    return;
  }
  // Keeps everything up to and including the last backslash: C:\DATA\*.ICS gives C:\DATA\. With no
  // backslash, rfind returns npos, adding 1 wraps to 0, and the directory is empty.
  const std::string dir = FILESPEC.substr(0, FILESPEC.rfind('\\') + 1);
  std::string name;
  // Blank entries are passed over, and once name is set later tags are ignored.
  for (const std::string& n : PICKNAMES)
    if (name.empty() && !unpadded(n).empty()) name = dir + unpadded(n);
  clearWork();
  if (name.empty()) {
    showMessage({"No file was tagged (Space tags a file)."}, false);
    return;
  }
  std::string answer;
  if (!promptLine(24, "Import " + name + "; add to slots that hold text? [Y] or [N] ", answer))
    return;
  // Only an answer starting with y or Y appends; plain Enter imports without that option.
  const bool append = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
  runScheduler("--import " + name + (append ? " --append" : ""));
}

void notepadAsked() {
  const std::string fallback = homeDir() + "NOTE.TXT";
  std::string name;
  clearWork();
  if (!promptLine(24, "File to edit (Enter for " + fallback + "): ", name)) return;
  name = trimmed(name);
  // Cleared a second time to take the prompt off the screen before the editor draws.
  clearWork();
  NOTEPAD(name.empty() ? fallback : name);
}

}  // namespace

void EDIT(const std::string& tail) {
  std::string file = trimmed(tail);
  if (file.empty()) {
    clearWork();
    if (!promptLine(24, "File to edit: ", file)) return;
    file = trimmed(file);
    // A blank answer ends here, before the screen is cleared again.
    if (file.empty()) return;
  }
  clearWork();
  NOTEPAD(file);
  // Back at the prompt the screen is the prompt's again, as after DOS's EDIT.
  Machine& m = pc();
  m.console.color(7, 0);
  m.console.cls();
  m.console.showCursor(true);
}

const CompanionInfo& officeInfo() {
  static const CompanionInfo info{
      "crvom",
      "Office",
      {"Office", "", "Up/Down and Enter, a click, or the bright letter choose a tool:",
       "  Calendar       the month calendar (it comes back here)",
       "  Appointments   today's appointments",
       "  Export         the appointments to an iCalendar file (.ICS) for other calendars",
       "  Import         a calendar's .ICS file, picked with the file selector, into the",
       "                 slots; a slot that holds another text is named, not overwritten",
       "  Notepad        edit a text file: F2 save, F5 find, F7 replace, F8 go to line,",
       "                 F9 wrap, Shift+arrows mark, ^X ^C ^V cut copy paste, ^Z undo",
       "  Phone Book     cards; type to search, Ins add, Enter edit, Del delete",
       "  Calculator     typed or clicked, with a paper tape",
       "  Return         back to the desktop (Esc does the same)"}};
  return info;
}

bool CRVOM(const std::string& tail) {
  if (std::string file = trimmed(tail); !file.empty()) {
    NOTEPAD(file);
    return false;
  }
  ListBox menu(6, 26, 15, 54, "Office");
  // The ampersand marks the hot letter. Calculator uses l, as C already belongs to Calendar.
  menu.setItems({"&Calendar", "&Appointments", "&Export appointments", "&Import appointments",
                 "&Notepad", "&Phone Book", "Ca&lculator", "&Return to Corvelle"});
  menu.select(0);
  for (;;) {
    clearWork();
    drawTitleLine();
    pc().console.showCursor(false);
    drawKeyLine("F1 Help  Up/Down Choose  Enter Start  Esc Return to Corvelle");
    // -1 means nothing chosen yet; the inner loop redraws and reads until an entry is picked.
    int chosen = -1;
    while (chosen < 0) {
      menu.draw();
      Input in = nextInput();
      if (in.is(keys::kEsc)) return true;
      // Enter is taken first, then whatever the list box handles itself, and only then the hot
      // letters. Input handled by the list starts a tool only when clickedSelected says so;
      // otherwise it leaves chosen at -1.
      if (in.is(keys::kEnter))
        chosen = menu.selected();
      else if (menu.handle(in))
        chosen = menu.clickedSelected() ? menu.selected() : -1;
      else if (int hot = menu.hotEntry(in.letter()); hot >= 0)
        chosen = hot;
    }
    // Moves the bar to an entry picked by hot letter, so it is still there when the tool returns.
    menu.select(chosen);
    switch (chosen) {
      case kCalendar:
        // The calendar hands over to the office manager when it ends.
        MOUSEOFF();
        replaceProgram(homeDir() + "CRVAI.EXE");
      case kAppointments:
        runAppointments();
        break;
      case kExport:
        exportAsked();
        break;
      case kImport:
        importAsked();
        break;
      case kNotepad:
        notepadAsked();
        break;
      case kPhoneBook:
        PHONEBOOK(homeDir() + "DATA\\PHONE.VCF");
        break;
      case kCalculator:
        CALCULATOR();
        break;
      // Takes in kReturn, with the same result as Esc.
      default:
        return true;
    }
  }
}

}  // namespace crv
