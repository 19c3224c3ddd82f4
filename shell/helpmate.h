// The help viewer of the Help menu: a framed, scrollable text window. It
// keeps what it covers and puts it back when it is left with Esc, so the
// caller finds the screen (and an empty keyboard) as it left them.
#pragma once

#include <string>
#include <vector>

namespace crv {

// colour: the window's attribute (112 = black on light grey); title: the
// window's heading; topic: the first line shown (0 = the top); helpFile: a
// DOS path of a text file to show, or "" for the desktop's own help.
void HELPMATE(int colour, const std::string& title, int topic, const std::string& helpFile);

// The desktop's own help text, one screen line each.
const std::vector<std::string>& desktopHelp();

}  // namespace crv
