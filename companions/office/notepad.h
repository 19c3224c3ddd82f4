// Notepad: a full-screen editor for DOS text files (code page 437 or UTF-8,
// CR LF or LF kept as found), with insert and overwrite, blocks marked with
// Shift and the arrows or with the mouse, cut, copy and paste, find and
// replace, go to line, word wrap for display and undo. Saving puts the whole
// file in place at once and keeps its DOS attributes.
#pragma once

#include <string>

namespace crv {

// Edit the file (a DOS path; a new file when it does not exist) until the
// user leaves; leaving with unsaved changes asks first.
void NOTEPAD(const std::string& path);

}  // namespace crv
