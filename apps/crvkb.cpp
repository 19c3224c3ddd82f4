// crvkb, Keyboard Functions.
#include "companions/keytest/crvkb.h"

// Runs CRVKB to its end before returnToShell, both within one callback.
int main(int argc, char** argv) {
  return crv::runCompanion(crv::keyTestInfo(), argc, argv, [](const std::string& tail) {
    crv::CRVKB(tail);
    crv::returnToShell();
  });
}
