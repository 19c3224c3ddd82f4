// crvpk, Park Drive.
#include "companions/park/crvpk.h"

// Calls returnToShell after CRVPK whatever it did, short of an exception.
int main(int argc, char** argv) {
  return crv::runCompanion(crv::parkInfo(), argc, argv, [](const std::string& tail) {
    crv::CRVPK(tail);
    crv::returnToShell();
  });
}
