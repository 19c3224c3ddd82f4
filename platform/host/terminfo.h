// One question to the terminfo database, kept apart from the terminal module:
// <term.h> defines macros (lines, columns, bell ...) that would clash with
// ordinary names there.
#pragma once

#include <string>

namespace crv {

// What the terminfo entry of the terminal type says about an alternate
// screen (the smcup capability): 1 it has one, 0 it has none, -1 the type is
// not in the database (nothing known).
int terminfoAlternateScreen(const char* termType);

// The type's line-drawing set: acsc (pairs of a VT100 line-drawing
// character and the terminal's own for it), the strings that switch to it
// and back (smacs, rmacs), and what makes it available first (enacs, often
// none). False when the type is unknown or lacks any of the first three.
struct TerminfoLines {
  std::string acsc, enter, leave, enable;
};
bool terminfoLineDrawing(const char* termType, TerminfoLines* out);

}  // namespace crv
