/*
 * Reads the first line of the shared configuration file through the DOS layer in 256-byte blocks,
 * stopping at the first CR, LF or Ctrl+Z.
 */
#include "platform/dos/config.h"

#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"

namespace crv {

int readConfigLine(Dos& dos, std::string& line, bool& empty) {
  line.clear();
  // Stays true when the open fails too, so look at the return code first.
  empty = true;
  DosFile file(dos);
  int rc = file.open(kConfigFile, openmode::kRead);
  if (rc != doserr::kOk) return rc;
  bool ended = false;
  char buf[256];
  while (!ended && line.size() < 32767) {
    size_t got = 0;
    rc = dos.read(file.handle(), buf, sizeof buf, got);
    if (rc != doserr::kOk || got == 0) break;
    empty = false;
    for (size_t i = 0; i < got && !ended; ++i) {
      char c = buf[i];
      if (c == '\r' || c == '\n' || c == '\x1A')
        ended = true;
      else
        line.push_back(c);
    }
  }
  return rc;
}

}  // namespace crv
