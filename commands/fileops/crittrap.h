// The critical-error trap: while it is on, a disk error (write-protected,
// not ready, general failure) does not stop the program; the trap records it
// and the DOS call that met it fails with 19 + the critical-error number.
#pragma once

namespace crv {

// Save the current critical-error handler, install the trap, code = 0.
void TRAPON();
// After each DOS call, with its failure flag and result: when a critical
// error was caught, the call counts as failed with result = code + 18.
void TRAPCHECK(int& failed, int& result);
// Put the saved handler back.
void TRAPOFF();
// The trap's code: 0, or critical-error number + 1 of the first error.
int TRAPCODE();

// The trap on for one scope: TRAPON when it starts, TRAPOFF when it ends,
// also when a restart unwinds through it, so that the trap never stays
// installed behind the routine that wanted it.
class TrapScope {
 public:
  TrapScope() { TRAPON(); }
  ~TrapScope() { TRAPOFF(); }
  TrapScope(const TrapScope&) = delete;
  TrapScope& operator=(const TrapScope&) = delete;
};

}  // namespace crv
