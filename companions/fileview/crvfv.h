// File View: a full-screen viewer of one file of a DOS drive, as text (code
// page 437 or UTF-8) or as hex, paged on demand so that files of any size
// open at once.
#pragma once

#include <string>

#include "companions/frame/frame.h"

namespace crv {

// The program's frame: name, title and the F1 help.
const CompanionInfo& fileViewInfo();

// Show the file until Esc; what it covered is put back afterwards. Returns
// 0, or the DOS error code when the file cannot be shown (nothing is shown
// then). title: the name on the title line ("" for the DOS path).
int VIEWFILE(const std::string& dosPath, const std::string& title = "");

// The program: the path is the command tail. A missing path, a directory,
// a device or an unreadable file is reported in a box.
void CRVFV(const std::string& tail);

// The words of a DOS error code for the viewer's messages.
std::string viewErrorText(int code);

}  // namespace crv
