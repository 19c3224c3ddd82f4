// The shell's main program module: start-up, the menu table and the idle
// loop at the menu bar.
//
// A program runs CRV10START() once (yellow on blue, the whole screen
// cleared) and then MAINMENU with its command tail. MAINMENU never returns:
// the program ends inside a command (ProgramExit from the sign-off, a
// companion program replacing the shell) or with a FatalError.
#pragma once

#include <functional>
#include <string>

#include "shell/pulldown.h"

namespace crv {

// The menu bar, 80 characters.
extern const char* const MenuBar;

// The display switches, found anywhere in the command tail in any case.
struct Crv10Switches {
  int mouseFlag = 1;  // 0 with "IM": the menu engine makes no mouse calls
  int rows = 25;      // 43 with "43", 50 with "50" (which wins)
  bool bw = false;    // "BW": recognised; the desktop keeps its colours
};
Crv10Switches readSwitches(const std::string& commandTail);

// The nine menus as the built-in list of numbers and texts gives them, with
// the title hot positions set.
MenuTable loadMenuTable();

// Program start: yellow on blue and the whole screen cleared.
void CRV10START();

// The dispatcher MAINMENU hands a choice to; the default one is MENUSLCT.
using Dispatcher = std::function<void(int menu, int item)>;

[[noreturn]] void MAINMENU(const std::string& commandTail);
// The same with a dispatcher of the caller's choosing (the idle loop and the
// restart are exercised this way with commands of a test's own).
[[noreturn]] void MAINMENU(const std::string& commandTail, const Dispatcher& dispatch);

}  // namespace crv
