/*
 * Turns a failed or empty configuration read into a FatalError; drive is assigned last, so a throw
 * leaves the caller's text untouched.
 */
#include "kit/miscops.h"
#include "platform/dos/config.h"
#include "platform/dos/dos.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"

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
