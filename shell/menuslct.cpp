#include "shell/menuslct.h"

#include "commands/browse/dirtree.h"
#include "commands/dirops/dirops.h"
#include "commands/disk/diskops.h"
#include "commands/disk/ramdisk.h"
#include "commands/disk/reboot.h"
#include "commands/fileops/crvsh.h"
#include "commands/fileops/fileattr.h"
#include "commands/fileops/filecmds.h"
#include "kit/dirscan1.h"
#include "kit/miscops.h"
#include "kit/mouse.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "shell/dispatch.h"

namespace crv {

namespace {

// Exit: the sign-off starts from a clear yellow-on-blue screen.
[[noreturn]] void exitCommand() {
  MOUSEOFF();
  Console& con = pc().console;
  con.color(14, 1);
  con.resetScrollRegion();
  con.cls();
  SIGNOFF();
}

// Directory List and Change Directory leave their last screen; the
// dispatcher clears it.
void directoryList() {
  DIRSCAN2();
  clearWorkArea();
}

void changeDirectory() {
  DIRTREE();
  clearWorkArea();
}

// The program runner restarts the shell when the user gives up; otherwise
// the chosen program is in RunFile for the dialogue that runs it.
void runProgram() {
  RUNDIR();
  RUNPROG2(RunFile);
}

using Handler = void (*)();

struct Command {
  int menu;
  int item;
  Handler run;  // nullptr: the command's module is not part of the shell yet
};

// Every entry of the nine menus with its command; separators have none.
constexpr Command kCommands[] = {
    // File
    {1, 1, COMPARE},
    {1, 2, COPYFILE},
    {1, 3, DELFILE},
    {1, 4, MERGE},
    {1, 5, MOVEFILE},
    {1, 6, RENAME},
    {1, 8, FILEATTR},
    {1, 10, directoryList},
    // Directory
    {2, 1, changeDirectory},
    {2, 3, DEFAULTDIR},
    {2, 4, MAKEDIR},
    {2, 5, MOVEDIR},
    {2, 6, DELETDIR},
    {2, 7, NAMEDIR},
    {2, 9, directoryList},
    // Disk
    {3, 1, BACKUPDRV},
    {3, 2, RESTOREDRV},
    {3, 4, [] { REPLACEBY("crvfm"); }},
    {3, 5, CHANGEDRV},
    {3, 6, CHECKDRV},
    {3, 7, MAKERAMDRV},
    {3, 8, SHOWDRV},
    {3, 9, COPYDISK},
    {3, 10, SETVOLUM},
    {3, 11, REBOOT},
    {3, 13, [] { REPLACEBY("crvpk"); }},
    {3, 15, directoryList},
    // Office, Printers
    {4, kAnyItem, [] { REPLACEBY("crvom"); }},
    {5, kAnyItem, [] { REPLACEBY("crvpr"); }},
    // Tools
    {6, 1, [] { REPLACEBY("crvav"); }},
    {6, 2, FILEFIND},
    {6, 3, CRVSH},
    {6, 4, FILEVIEW},
    {6, 6, SHELLDOS},
    {6, 8, SCANTM},
    {6, 10, runProgram},
    // Utilities
    {7, 1, [] { REPLACEBY("crvpa"); }},
    {7, 3, DATESET},
    {7, 4, TIMESET},
    {7, 6, [] { REPLACEBY("crvsi"); }},
    {7, 8, [] { REPLACEBY("crvkb"); }},
    {7, 10, [] { REPLACEBY("crvcl"); }},
    // Help, Exit
    {8, kAnyItem, HELPCMD},
    {9, kAnyItem, exitCommand},
};

}  // namespace

std::vector<CommandPlace> commandPlaces() {
  std::vector<CommandPlace> places;
  for (const Command& c : kCommands) places.push_back({c.menu, c.item});
  return places;
}

void MENUSLCT(int menu, int item) {
  for (const Command& c : kCommands) {
    if (c.menu != menu || (c.item != kAnyItem && c.item != item)) continue;
    if (c.run) c.run();
    return;
  }
}

}  // namespace crv
