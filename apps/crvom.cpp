// crvom, the office manager; started as "edit" (the DOS prompt's EDIT), it
// is Notepad alone.
#include "companions/office/crvom.h"

#include <strings.h>

#include <cstring>

int main(int argc, char** argv) {
  const char* name = std::strrchr(argv[0], '/');
  const bool edit = strcasecmp(name ? name + 1 : argv[0], "edit") == 0;
  // By its own name in error reports and --help.
  crv::CompanionInfo info = crv::officeInfo();
  if (edit) info.name = "edit";
  return crv::runCompanion(info, argc, argv, [edit](const std::string& tail) {
    if (edit)
      crv::EDIT(tail);
    else if (crv::CRVOM(tail))
      crv::returnToShell();
  });
}
