#include "commands/disk/reboot.h"

#include <cstring>
#include <string>

#include "platform/host/exec.h"
#include "platform/pc/errors.h"

namespace crv {

void REBOOT() {
  // The new image starts as from power-on, in the directory the desktop was
  // first started in.
  int err = restartProgram();
  if (err == 0) throw FatalError("System Reboot failed: command line unreadable");
  throw FatalError(std::string("System Reboot failed: ") + std::strerror(err));
}

}  // namespace crv
