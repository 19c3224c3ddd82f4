// TREE, an external command of our DOS.
#include "dosprogs/commands/commands.h"

int main(int argc, char** argv) {
  return crv::doscmd::run("TREE", argc, argv, crv::doscmd::TREE);
}
