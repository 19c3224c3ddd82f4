// crvom, the office manager: a menu of the office tools (the calendar, the
// day's appointments, Notepad, the phone book, the calculator) and the way
// back to the desktop. Given a file name it is Notepad on that file alone.
#pragma once

#include <string>

#include "companions/frame/frame.h"

namespace crv {

const CompanionInfo& officeInfo();
// The menu until Return to Corvelle or Esc (true: start the shell again), or
// Notepad on the file the tail names (false: just end).
bool CRVOM(const std::string& tail);
// The DOS prompt's EDIT: Notepad on the file the tail names, or on one it
// asks for.
void EDIT(const std::string& tail);

}  // namespace crv
