// The shell's desktop as a terminal shows it, for end-to-end tests and
// benchmarks that start crv10 and wait for it before typing.
#pragma once

#include <string>

#include "tests/support/pty_harness.h"

namespace crv::test {

// The menu bar on row 1.
extern const std::string kDesktopBar;

// The whole desktop is on the terminal: the menu bar in its colours and the
// bottom line, the last part of a frame to arrive, with the version in
// black on grey.
bool desktopShown(const PtyProgram& p);

// The shell runs a program of its own in its PC screen now (Set Volume, a
// DOS prompt's program): such a program starts on the desktop's screen, so
// the desktop alone does not tell that it has ended.
bool runsAProgram(const PtyProgram& p);

// Read output until the desktop is shown and no program the shell started
// still runs (keys typed now reach the shell); a test failure (with the
// screen) when that is not within the harness's usual time.
void waitForDesktop(PtyProgram& p);

// Alt with the menu's hot letter, then, once its box is open (keys typed
// before that are thrown away), the entry's hot letter.
void chooseFromMenu(PtyProgram& p, char menu, char entry);

// Tools, Shell To DOS, from the desktop; returns once the prompt is shown.
void openDosPrompt(PtyProgram& p);

// The row shows the text somewhere.
bool rowHas(const PtyProgram& p, int row, const std::string& text);

// Some row of the screen shows the text.
bool screenHas(const PtyProgram& p, const std::string& text);

// Read output until some row shows the text; a test failure (with the
// screen) when none does within the harness's usual time.
void waitUntilShown(PtyProgram& p, const std::string& text);

}  // namespace crv::test
