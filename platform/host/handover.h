// The PC screen handed from one of our programs to another one it runs in
// that screen, as video memory, the cursor and the mouse driver stay as they
// are when a DOS program starts another: the child's first frame is drawn
// over what is already shown and sends only what it changes.
//
// The parent puts the screen into a sealed memory file (readable only through
// this user's processes, never changed after it is written) and the child
// inherits its descriptor, named by CORVELLE_SCREEN_FD. Only our own programs
// that draw the PC screen get either: the interpreter decides by the table of
// products, so no host program ever sees them. The child takes the variable
// out of its environment and closes the descriptor at once, so nothing it
// starts inherits them. A file that is not ours, damaged, or of another size
// is ignored, and the child starts from an empty screen as before.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/screen.h"

namespace crv {

class Machine;

constexpr const char* kHandoverVariable = "CORVELLE_SCREEN_FD";

struct ScreenHandover {
  int rows = 25;
  std::vector<Cell> cells;  // rows * 80, row by row from the top left
  int cursorRow = 1, cursorCol = 1;
  bool cursorVisible = true;
  int mouseRow = 1, mouseCol = 1;  // the pointer's cell
};

// What the machine shows now.
ScreenHandover captureScreen(Machine& m);

// The hand-over's bytes: a tag, the sizes, the cursor and pointer, the cells
// and a CRC-32 of all that. decodeHandover gives nothing for anything that
// is not exactly such a text: another tag, a row count that is no text mode,
// a length that does not fit the rows, a position off the screen, a wrong
// checksum.
std::string encodeHandover(const ScreenHandover& h);
std::optional<ScreenHandover> decodeHandover(std::string_view bytes);

// A sealed memory file holding the hand-over, close-on-exec; -1 when none
// can be made (the child then starts as without one).
int handoverFile(const ScreenHandover& h);

// In a program just started: the screen handed over by the one that started
// it, or nothing. Removes the variable from the environment either way and
// closes the descriptor it names when that is a hand-over file of ours; any
// other descriptor a damaged variable names is left alone.
std::optional<ScreenHandover> takeHandover();

// Start the machine from a hand-over: cells, cursor and pointer, and the
// backend told that its display shows them already. Only when the row count
// is the machine's own (a program starts in 25 rows; a parent in 43 or 50
// rows hands over a screen it cannot start from): false otherwise, with
// nothing changed.
bool adoptHandover(Machine& m, const ScreenHandover& h);

}  // namespace crv
