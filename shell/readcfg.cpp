#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "shell/miscops.h"

namespace crv {

void READCFG(std::string& drive) {
  Dos& dos = *pc().dos;
  int h = 0;
  int rc = dos.open("C:\\CRV.CFG", openmode::kRead, h);
  if (rc != doserr::kOk) throw FatalError(dosErrorText(rc));
  // The first line, up to its carriage return or line feed.
  std::string line;
  bool any = false;
  char buf[256];
  for (;;) {
    size_t got = 0;
    rc = dos.read(h, buf, sizeof buf, got);
    if (rc != doserr::kOk) {
      dos.close(h);
      throw FatalError(dosErrorText(rc));
    }
    if (got == 0) break;
    any = true;
    std::string chunk(buf, got);
    size_t end = chunk.find_first_of("\r\n");
    line += chunk.substr(0, end);
    if (end != std::string::npos) break;
  }
  dos.close(h);
  if (!any) throw FatalError("Input past end of file");
  drive = line;
}

}  // namespace crv
