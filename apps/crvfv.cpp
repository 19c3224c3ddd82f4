// crvfv, File View: shows the file named on its command line.
#include "companions/fileview/crvfv.h"

int main(int argc, char** argv) {
  return crv::runCompanion(crv::fileViewInfo(), argc, argv,
                           [](const std::string& tail) { crv::CRVFV(tail); });
}
