// crvsi, System Information.
#include "companions/sysinfo/crvsi.h"

// Runs CRVSI, then returnToShell; the exit status is what runCompanion returns.
int main(int argc, char** argv) {
  return crv::runCompanion(crv::systemInfo(), argc, argv, [](const std::string& tail) {
    crv::CRVSI(tail);
    crv::returnToShell();
  });
}
