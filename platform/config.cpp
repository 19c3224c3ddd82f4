/*
 * Reads the first line of kConfigFile in 256-byte pieces up to CR, LF or 0x1A; empty is false once
 * a byte is read, so a blank first line differs from a file without content.
 */
#include "platform/config.h"

#include "platform/dos.h"

namespace crv {

int readConfigLine(Dos& dos, std::string& line, bool& empty) {
  line.clear();
  empty = true;
  int h = 0;
  int rc = dos.open(kConfigFile, openmode::kRead, h);
  if (rc != doserr::kOk) return rc;
  bool ended = false;
  char buf[256];
  while (!ended && line.size() < 32767) {
    size_t got = 0;
    rc = dos.read(h, buf, sizeof buf, got);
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
  dos.close(h);
  return rc;
}

}  // namespace crv
