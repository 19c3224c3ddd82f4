// SORT, an external command of our DOS.
#include "dosprogs/commands/commands.h"

int main(int argc, char** argv) {
  return crv::doscmd::run("SORT", argc, argv, crv::doscmd::SORT);
}
