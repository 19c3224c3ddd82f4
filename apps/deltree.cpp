// DELTREE, an external command of our DOS.
#include "dosprogs/commands/commands.h"

int main(int argc, char** argv) {
  return crv::doscmd::run("DELTREE", argc, argv, crv::doscmd::DELTREE);
}
