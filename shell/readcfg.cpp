/*
 * Takes one configuration line into the caller's string, which changes only after both the DOS
 * error and the empty case have been ruled out by a FatalError.
 */
#include "platform/config.h"
#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "shell/miscops.h"

namespace crv {

void READCFG(std::string& drive) {
  std::string line;
  bool empty = false;
  int rc = readConfigLine(drives(), line, empty);
  if (rc != doserr::kOk) throw FatalError(dosErrorText(rc));
  if (empty) throw FatalError("Input past end of file");
  drive = line;
}

}  // namespace crv
