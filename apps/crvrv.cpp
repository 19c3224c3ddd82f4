// crvrv, Set Volume.
#include "volume/crvrv.h"

#include "platform/program.h"

// Hands the command tail to CRVRV; returnToShell is not called here.
int main(int argc, char** argv) {
  return crv::runProgram("crvrv", argc, argv, [](const std::string& tail) { crv::CRVRV(tail); });
}
