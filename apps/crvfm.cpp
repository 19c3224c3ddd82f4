// crvfm, Format Drive.
#include "companions/format/crvfm.h"

// Gives CRVFM the command tail; an exception leaving it would skip returnToShell.
int main(int argc, char** argv) {
  return crv::runCompanion(crv::formatInfo(), argc, argv, [](const std::string& tail) {
    crv::CRVFM(tail);
    crv::returnToShell();
  });
}
