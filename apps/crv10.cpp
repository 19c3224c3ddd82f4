// crv10, the shell: the menu bar desktop.
#include "shell/crv10.h"

#include "platform/program.h"

int main(int argc, char** argv) {
  return crv::runProgram("crv10", argc, argv, [](const std::string& tail) {
    crv::CRV10START();
    crv::MAINMENU(tail);
  });
}
