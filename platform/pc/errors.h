// How a program ends early. The programs use no exceptions for their own
// control flow except these two, both caught in main():
//   FatalError   - the error report of a failure the dialogue does not handle
//                  ("File not found" and the like); the terminal is restored
//                  and the message printed.
//   ProgramExit  - the normal end from deep inside a dialogue (sign-off).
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
