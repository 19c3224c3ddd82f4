// How a program ends early. Errors are returned, not thrown (DOS error
// codes in the drive layer, bool plus message in the host services, the
// routines' out-parameters); exceptions are for control flow only, and six
// are thrown (docs/ARCHITECTURE.md, "Errors"):
//   FatalError      - (here) a failure no dialogue handles; the frame gives
//                     the terminal back and prints "NAME: message", status 1.
//   ProgramExit     - (here) the end from deep inside a dialogue (sign-off),
//                     with its status; caught in the program frame.
//   Restart         - (kit/restart.h) a command giving up its dialogue,
//                     caught in MAINMENU's outermost loop.
//   LineAbort       - (platform/prompt/linecon.h) Ctrl+C at a line program's
//                     question; runLineProgram ends with the abort errorlevel.
//   UtilAbort       - (dosprogs/utilities/console.h) LineAbort under the disk
//                     utilities' name.
//   ScriptExhausted - (platform/host/headless.h) a scripted run's keys ran
//                     out; caught by the tests, benchmarks and fuzz targets.
#pragma once

#include <stdexcept>
#include <string>

namespace crv {

struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ProgramExit {
  int code = 0;
};

}  // namespace crv
