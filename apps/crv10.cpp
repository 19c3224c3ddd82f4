// crv10, the shell: the menu bar desktop. "crv10 --install" links the
// product's programs into the home directory and reports what it did.
#include "shell/crv10.h"

#include <cstring>

#include "platform/frame/program.h"
#include "shell/install.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--install") == 0)
    return crv::runWithoutScreen("crv10", [] { crv::INSTALLCMD(); });
  return crv::runProgram("crv10", argc, argv, [](const std::string& tail) {
    // An installation made by an older version gains the newer programs.
    std::vector<std::string> quiet;
    crv::LINKPROGS(false, quiet);
    crv::CRV10START();
    crv::MAINMENU(tail);
  });
}
