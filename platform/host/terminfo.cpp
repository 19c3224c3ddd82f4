#include "platform/host/terminfo.h"

#include <curses.h>
#include <term.h>

namespace crv {

int terminfoAlternateScreen(const char* termType) {
  if (!termType || !*termType) return -1;
  TERMINAL* before = cur_term;
  int err = 0;
  // Descriptor -1: only the entry is read, nothing of a terminal is asked.
  if (setupterm(termType, -1, &err) != OK || err != 1) {
    if (before) set_curterm(before);
    return -1;
  }
  const char* smcup = tigetstr("smcup");
  const int has = smcup && smcup != reinterpret_cast<const char*>(-1) && *smcup ? 1 : 0;
  del_curterm(cur_term);
  if (before) set_curterm(before);
  return has;
}

}  // namespace crv
