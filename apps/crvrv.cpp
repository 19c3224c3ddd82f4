// crvrv, Set Volume.
#include "companions/volume/crvrv.h"

#include "platform/frame/program.h"

// Runs CRVRV under runProgram, with no returnToShell call following it.
int main(int argc, char** argv) {
  return crv::runProgram("crvrv", argc, argv, [](const std::string& tail) { crv::CRVRV(tail); });
}
