// crvcl, Conversions.
#include "companions/conversions/crvcl.h"

// Runs CRVCL on the command tail, then returnToShell once it returns normally.
int main(int argc, char** argv) {
  return crv::runCompanion(crv::conversionsInfo(), argc, argv, [](const std::string& tail) {
    crv::CRVCL(tail);
    crv::returnToShell();
  });
}
