// Pieces the directory browsing commands share: the give-up path with the
// pointer shown again, and the file selector's dialogue in the two forms the
// file commands and the program runner use.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace crv {

// Box (style 6) with the centred lines on the cleared work area, a pause,
// the work area cleared, the pointer shown, the shell restarted.
[[noreturn]] void giveUp(int top, int left, int bottom, int right,
                         std::initializer_list<std::string_view> lines, double seconds = 2);

// The not-ready message for a floppy drive letter, then give up.
[[noreturn]] void floppyNotReady(char letter);

// How the selector dialogue differs between the file selector and the
// program runner.
struct SelectorForm {
  const char* example;  // the second prompt line
  bool floppyCheck;     // FLOPPYCHK after the answer
  bool emptyIsCurrent;  // an empty answer lists the current directory (else refused)
  int lastCountRow;     // the count line's lowest row
  int jumpAbove;        // count + 5 above this puts the count line on lastCountRow at once
  bool showTitle;       // redraw the title line before returning
};

// The file selector's dialogue: prompt, answer, listing, tagging; FILESPEC
// and PICKNAMES are left as the selector leaves them.
void runSelector(const SelectorForm& form);

}  // namespace crv
