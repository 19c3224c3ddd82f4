// The shapes every dialogue of the shell is built from: a style-6 box in
// yellow on blue, centred lines, a timed message, and the give-up path that
// shows why, pauses, clears the work area and restarts the shell. Commands
// use these instead of repeating the calls.
#pragma once

#include <string>
#include <string_view>

namespace crv {

// Dialogue colours.
constexpr int kDlgFg = 14, kDlgBg = 1;    // yellow on blue
constexpr int kGoodFg = 10, kBadFg = 12;  // light green, light red

// DRAWBOX(top, left, bottom, right, 6, 14, 1, "").
void dialogBox(int top, int left, int bottom, int right);

// CENTER text on row in fg on blue (the colours stay set to fg on blue).
void say(std::string_view text, int row, int fg = kDlgFg);

// Line input at (row, col) in yellow on blue.
std::string askLine(int row, int col);

// Clear the work area, draw the box, centre each line from row top + 1.
void messageBox(int top, int left, int bottom, int right,
                std::initializer_list<std::string_view> lines, int fg = kDlgFg);

// Clear the work area, show the lines in the box for n seconds (a key ends
// it early and stays queued), then clear the work area again.
void notice(int top, int left, int bottom, int right, std::initializer_list<std::string_view> lines,
            double seconds);

// Set the colours fg on bg and clear the whole screen in them.
void clearScreen(int fg, int bg);

// Pause n seconds (a key ends it early and stays queued).
void pauseFor(double seconds);

// Give up the command: box (top..bottom, left..right) with the lines, pause,
// clear the work area, restart the shell. Never returns.
[[noreturn]] void abandon(int top, int left, int bottom, int right,
                          std::initializer_list<std::string_view> lines, double seconds = 2,
                          int fg = kDlgFg);

// Give up a command inside its own box: blank the box's inside, centre the
// text on row, pause 2 s, clear the work area, show the pointer and restart
// the shell. Never returns.
[[noreturn]] void refuse(int top, int bottom, int left, int right, std::string_view text,
                         int row = 7);

}  // namespace crv
