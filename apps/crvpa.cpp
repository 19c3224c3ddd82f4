// crvpa, Programmer's Accessories.
#include "companions/programmer/crvpa.h"

// Pairs programmerInfo() with a callback that runs CRVPA, then returnToShell unconditionally.
int main(int argc, char** argv) {
  return crv::runCompanion(crv::programmerInfo(), argc, argv, [](const std::string& tail) {
    crv::CRVPA(tail);
    crv::returnToShell();
  });
}
