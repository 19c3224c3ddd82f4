#include "shell/dispatch.h"

#include <cctype>

#include "kit/dialog.h"
#include "kit/menurun.h"
#include "kit/miscops.h"
#include "kit/mouse.h"
#include "kit/restart.h"
#include "kit/wipe.h"
#include "platform/dos/dosnames.h"
#include "platform/host/products.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command.h"
#include "shell/helpmate.h"
#include "util/center.h"
#include "util/drives.h"
#include "util/setdate.h"
#include "util/showtims.h"

namespace crv {

namespace {

std::string homeDir() {
  std::string drive;
  READCFG(drive);
  return drive + ":\\crv310\\";
}

// The name dialogue File Find and File View share: box 3-14-7-67, the
// question on row 4, the answer read at row 5, column 16.
std::string askFileName(const char* question) {
  dialogBox(3, 14, 7, 67);
  say(question, 4);
  return askLine(5, 16);
}

constexpr const char* kNameNeeded = "A filename must be entered.";

}  // namespace

std::string companionFile(const std::string& name) {
  return homeDir() + name + ".EXE";
}

void REPLACEBY(const std::string& name) {
  MOUSEOFF();
  // A companion of a package of its own that is not installed (Printers
  // without corvelle-print): the package to install, and the desktop again,
  // instead of a shell that ends on a file not found.
  const OwnProgram* own = findOwnProgram(name);
  if (own && own->package && ownProgramFile(*own).empty()) {
    pc().console.color(kDlgFg, kDlgBg);
    messageBox(3, 10, 7, 70,
               {"This program is not installed.",
                std::string("Install the package ") + own->package + " to use it."});
    pc().waitKey();
    clearWorkArea();
    RESTART();
  }
  replaceProgram(companionFile(name));
}

void SETVOLUM() {
  MOUSEOFF();
  runFromMenu(homeDir() + "crvrv");
}

void DEFAULTDIR() {
  MOUSEOFF();
  std::string dir;
  CURDIR(dir);
  clearWorkArea();
  dialogBox(3, 13, 5, 67);
  say("The current default directory is: " + dir, 4);
  pauseFor(3);
  clearWorkArea();
  MOUSEON();
}

void FILEFIND() {
  MOUSEOFF();
  std::string name = askFileName("Enter the filename you wish to find.");
  if (name.empty()) {
    // The refusal stays on the screen until the next command clears it.
    WIPE(3, 7, 14, 67, 1);
    dialogBox(3, 14, 7, 67);
    say(kNameNeeded, 5);
    pauseFor(2);
    MOUSEON();
    return;
  }
  MOUSEOFF();
  clearScreen(kDlgFg, kDlgBg);
  runCommand("crvff " + name);
  pc().waitKey();
  clearScreen(kDlgFg, kDlgBg);
  SHOWTITLE();
  MOUSEON();
}

void FILEVIEW() {
  MOUSEOFF();
  clearWorkArea();
  std::string name = askFileName("Enter the full PATH\\FILENAME.EXT you wish to view.");
  if (name.empty()) {
    WIPE(3, 7, 14, 67, 1);
    say(kNameNeeded, 5);
    pauseFor(2);
    clearWorkArea();
    MOUSEON();
    return;
  }
  MOUSEOFF();
  runFromMenu("crvfv " + name);
  MOUSEON();
  SHOWTITLE();
}

void SHELLDOS() {
  MOUSEOFF();
  clearScreen(7, 0);
  CENTER("Type EXIT to return to Corvelle.", 2);
  CENTER(" ", 3);
  // The prompt starts at the beginning of row 3, under the notice.
  pc().console.locate(3, 1);
  runCommand("");
  clearWorkArea();
  pc().console.color(kDlgFg, kDlgBg);
  SHOWTITLE();
  MOUSEON();
}

void SCANTM() {
  MOUSEOFF();
  pc().console.color(kDlgFg, kDlgBg);
  // The SCAN that runs is our own, with the ClamAV engine built in; what it
  // can lack is the signatures, which the user installs.
  messageBox(3, 10, 7, 70,
             {"SCAN needs ClamAV's virus signatures.", "Continue with the operation?"});
  Key answer = pc().waitKey();
  if (answer != "y" && answer != "Y") {
    clearWorkArea();
    RESTART();
  }
  messageBox(3, 10, 7, 70, {"What drive(s) do you wish to scan?", "example - C: D: E:"});
  std::string drives = askLine(6, 35);
  clearScreen(7, 0);
  runCommand("scan " + drives);
  clearWorkArea();
  MOUSEON();
  SHOWTITLE();
}

void RUNPROG2(std::string& runFile) {
  clearWorkArea();
  dialogBox(3, 10, 7, 70);
  // The message shows the name as the runner left it, padded as its entry
  // table holds it; the command line gets it without the padding, so that
  // exactly one blank comes before the options.
  say("You have chosen to run " + dosUpper(runFile), 4);
  say("Command line options: ", 5);
  std::string options = askLine(6, 12);
  MOUSEOFF();
  clearScreen(pc().console.fg(), pc().console.bg());
  runFile.erase(runFile.find_last_not_of(' ') + 1);
  if (!options.empty()) runFile = runFile + " " + options;
  runFromMenu(runFile);
  runFile.clear();
  pc().console.color(kDlgFg, kDlgBg);
  clearWorkArea();
  MOUSEON();
}

namespace {
// Date Set and Time Set: the dialogue at row 6, column 32, in a style-2 box.
void clockDialog(void (*dialog)(int, int, int, int, int)) {
  MOUSEOFF();
  clearWorkArea();
  dialog(6, 32, 2, kDlgFg, kDlgBg);
  clearWorkArea();
  MOUSEON();
}
}  // namespace

void DATESET() {
  clockDialog(SETDATE);
}

void TIMESET() {
  clockDialog(SETTIME);
}

void HELPCMD() {
  MOUSEOFF();
  clearScreen(kDlgFg, kDlgBg);
  SHOWTITLE();
  HELPMATE(112, "Corvelle Info", 0, "");
  pc().console.color(kDlgFg, kDlgBg);
  RESTART();
}

}  // namespace crv
