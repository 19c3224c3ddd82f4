// One question to the terminfo database, kept apart from the terminal module:
// <term.h> defines macros (lines, columns, bell ...) that would clash with
// ordinary names there.
#pragma once

namespace crv {

// What the terminfo entry of the terminal type says about an alternate
// screen (the smcup capability): 1 it has one, 0 it has none, -1 the type is
// not in the database (nothing known).
int terminfoAlternateScreen(const char* termType);

}  // namespace crv
