// MEM, an external command of our DOS.
#include "dosprogs/commands/commands.h"

int main(int argc, char** argv) {
  return crv::doscmd::run("MEM", argc, argv, crv::doscmd::MEM);
}
