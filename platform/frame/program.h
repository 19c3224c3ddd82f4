// What every program's main() does around its body: the settings and the
// drives, the shared DOS clock, the terminal, one Machine; then the body with
// the command tail; at the end the terminal given back before any message.
#pragma once

#include <functional>
#include <string>

#include "platform/host/options.h"

namespace crv {

// Run body(tail) on the user's terminal, after standardOptions. Returns the
// exit status: the code of a ProgramExit, 0 when the body returns, 1 after an
// error report (printed to standard error once the terminal is restored,
// prefixed by the name).
int runProgram(const char* name, int argc, char** argv,
               const std::function<void(const std::string& tail)>& body);

// Run body with the settings, the drives and the DOS clock but no screen, for
// work done from the host's command line (crv10 --install). What body
// prints goes to standard output as it is; a wait for input is an error.
// Returns as runProgram does.
int runWithoutScreen(const char* name, const std::function<void()>& body);

}  // namespace crv
