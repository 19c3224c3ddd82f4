// The frame every companion program stands in: the screen layout, the help
// box on F1, input from the keyboard and the mouse, messages, and the ending.
//
//   row 1        title line (black on light grey): the program's title
//   rows 2..24   the program's own work area
//   row 25       key line (black on light grey): the keys that work now
//
// A companion's main() is one call:
//
//   int main(int argc, char** argv) {
//     return crv::runCompanion(kInfo, argc, argv, [](const std::string& tail) { ... });
//   }
//
// runCompanion starts the program as the main programs start (settings,
// drives, terminal; platform/frame/program.h), clears the screen yellow on blue,
// draws both lines, resets and shows the mouse pointer, and gives the
// terminal back however the body ends. Inside the body the program reads
// its input with nextInput(), which answers F1 itself with the help box, and
// shows problems with showMessage(). A program run through the command
// interpreter simply returns; one that replaced the shell ends with
// returnToShell().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/keyboard.h"

namespace crv {

struct CompanionInfo {
  const char* name;               // host program name ("crvfv"), for error reports
  const char* title;              // shown centred on the title line ("File View")
  std::vector<std::string> help;  // the lines of the F1 box
};

// Row numbers of the layout.
constexpr int kTitleRow = 1, kWorkTop = 2, kWorkBottom = 24, kKeyRow = 25;
constexpr int kBarAttr = 112;  // black on light grey

int runCompanion(const CompanionInfo& info, int argc, char** argv,
                 const std::function<void(const std::string& tail)>& body);

// Redraw the title line: the program's title, and text (a file name) at the
// right when given.
void drawTitleLine(std::string_view text = {});
// The key line: keys separated by two blanks ("F1 Help  Esc Quit").
void drawKeyLine(std::string_view keys);
// Blank the work area in the dialogue colours.
void clearWork();

// A count with commas between groups of three digits ("1,234,567").
std::string withCommas(uint64_t n);

// Keeps the screen and the cursor (its place and whether it shows) while a
// box or a view covers them and puts them back when it goes out of scope.
class ScreenKeeper {
 public:
  ScreenKeeper();
  ~ScreenKeeper();
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

 private:
  std::vector<uint16_t> cells_;  // character and attribute of every cell
  bool cursor_;
  int row_, col_;  // where the cursor stood
  int unwinding_;  // exceptions in flight when the screen was kept
};

// One thing the user did.
struct Input {
  Key key;           // a key, or empty
  int clickRow = 0;  // a left-button press at this cell (0: none)
  int clickCol = 0;
  int wheel = 0;  // wheel notches: negative up (towards the start), positive down
  bool none() const { return key.empty() && clickRow == 0 && wheel == 0; }
  bool is(int ch) const { return key.size() == 1 && static_cast<unsigned char>(key[0]) == ch; }
  bool isExt(int scan) const {
    return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == scan;
  }
  // The key as an upper-case letter or digit, 0 for anything else.
  int letter() const;
};

// Wait for the next key, click or wheel movement until the monotonic
// deadline (-1: no deadline; the current time: just look). F1 opens the help
// box and is not returned. An empty Input means the deadline passed.
Input nextInput(int64_t deadlineMono = -1);
// Milliseconds of the machine's monotonic clock, for deadlines.
int64_t nowMs();

// The help box: the program's help lines in a framed box over the work
// area, until a key is pressed; what it covered is put back.
void showHelp();

// A message in a framed box in the middle of the screen (the first line in
// light red when alert), "Press any key to continue." under it; waits for a
// key and puts back what the box covered.
void showMessage(const std::vector<std::string>& lines, bool alert = true);

// Line input on a row of its own: the prompt, then the answer typed after
// it. Esc gives up (false); the row is redrawn by the caller afterwards.
bool promptLine(int row, std::string_view prompt, std::string& answer);

// End a program that replaced the shell: start the shell again from the
// home directory (the home drive of C:\CRV.CFG, \CRV310\CRV10.EXE). Never
// returns; a missing shell ends the program with an error report.
[[noreturn]] void returnToShell();

}  // namespace crv
