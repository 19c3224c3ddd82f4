// MORE, an external command of our DOS.
#include "dosprogs/commands/commands.h"

int main(int argc, char** argv) {
  return crv::doscmd::run("MORE", argc, argv, crv::doscmd::MORE);
}
