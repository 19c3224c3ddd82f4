// crvff, File Find: looks for the files its command line names.
#include "companions/filefind/crvff.h"

int main(int argc, char** argv) {
  return crv::runCompanion(crv::fileFindInfo(), argc, argv,
                           [](const std::string& tail) { crv::CRVFF(tail); });
}
