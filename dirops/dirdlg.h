// Pieces the directory dialogues share.
#pragma once

#include <string>
#include <string_view>

namespace crv {

// Start a dialogue: pointer hidden, yellow on blue, the work area cleared
// and the box drawn.
void openDialogue(int top, int left, int bottom, int right);

// Give up with the question's box still up: blank the inside of the box
// (border rows top and bottom, border columns left and right), centre the
// text on row, pause 2 s, clear the work area, show the pointer and restart
// the shell. Never returns.
[[noreturn]] void refuseInBox(int top, int bottom, int left, int right, std::string_view text,
                              int row);

// The end of every directory dialogue: work area cleared, pointer shown.
void endDialogue();

// The text in upper case, as the messages show typed answers.
std::string upperCased(std::string s);

}  // namespace crv
