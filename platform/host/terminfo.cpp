#include "platform/host/terminfo.h"

#include <curses.h>
#include <term.h>

namespace crv {

namespace {

// Runs read with the type's entry as the current terminal, then puts back
// the one before; false when the type is not in the database.
template <typename Read>
bool withEntry(const char* termType, Read read) {
  if (!termType || !*termType) return false;
  TERMINAL* before = cur_term;
  int err = 0;
  // Descriptor -1: only the entry is read, nothing of a terminal is asked.
  if (setupterm(termType, -1, &err) != OK || err != 1) {
    if (before) set_curterm(before);
    return false;
  }
  read();
  del_curterm(cur_term);
  if (before) set_curterm(before);
  return true;
}

// A string capability of the current entry, without its padding ("$<2>",
// delays for terminals of the serial line); empty when it has none.
std::string capability(const char* name) {
  const char* v = tigetstr(name);
  if (!v || v == reinterpret_cast<const char*>(-1)) return "";
  std::string s = v;
  for (size_t at; (at = s.find("$<")) != std::string::npos;) {
    const size_t end = s.find('>', at);
    if (end == std::string::npos) break;
    s.erase(at, end - at + 1);
  }
  return s;
}

}  // namespace

int terminfoAlternateScreen(const char* termType) {
  int has = -1;
  withEntry(termType, [&] { has = capability("smcup").empty() ? 0 : 1; });
  return has;
}

bool terminfoLineDrawing(const char* termType, TerminfoLines* out) {
  return withEntry(termType,
                   [&] {
                     out->acsc = capability("acsc");
                     out->enter = capability("smacs");
                     out->leave = capability("rmacs");
                     out->enable = capability("enacs");
                   }) &&
         !out->acsc.empty() && !out->enter.empty() && !out->leave.empty();
}

}  // namespace crv
