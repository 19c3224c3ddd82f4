// crvom, the office manager.
#include "office/crvom.h"

int main(int argc, char** argv) {
  return crv::runCompanion(crv::officeInfo(), argc, argv, [](const std::string& tail) {
    if (crv::CRVOM(tail)) crv::returnToShell();
  });
}
