// crvpr, Printers.
#include "companions/printers/crvpr.h"

// Hands CRVPR the command tail, and calls returnToShell when it comes back.
int main(int argc, char** argv) {
  return crv::runCompanion(crv::printersInfo(), argc, argv, [](const std::string& tail) {
    crv::CRVPR(tail);
    crv::returnToShell();
  });
}
