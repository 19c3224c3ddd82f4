// crvav, Archive Viewer: lists an archive and extracts from it, then starts
// the shell again.
#include "companions/archive/crvav.h"

int main(int argc, char** argv) {
  return crv::runCompanion(crv::archiveViewInfo(), argc, argv,
                           [](const std::string& tail) { crv::CRVAV(tail); });
}
