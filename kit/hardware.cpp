#include "kit/hardware.h"

#include "platform/dos/dos.h"
#include "platform/pc/machine.h"

namespace crv {

int16_t DRIVEREADY(int drive) {
  if (drive < 0 || drive > 3 || !pc().dos) return 0;
  Dos& dos = drives();
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (dos.mediaReadable(drive)) return -1;
    dos.dropCaches();  // the reset before the next attempt
  }
  return 0;
}

}  // namespace crv
