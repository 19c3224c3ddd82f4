// The mouse pointer calls every command and dialogue makes. They talk to the
// mouse driver directly and ignore the shell's mouse flag, which only the
// menu engine honours.
#pragma once

namespace crv {

// The mouse driver call: function number in fn, the driver's answers come
// back in all four.
void MOUSECALL(int& fn, int& b, int& c, int& d);
// Show the pointer (three show calls, so that it is visible again after up
// to three MOUSEOFF calls) and hide it (one hide call).
void MOUSEON();
void MOUSEOFF();

}  // namespace crv
