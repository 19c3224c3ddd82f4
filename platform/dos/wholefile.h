// Whole files through the DOS file services: read one into memory, and put
// one in place so that a failure or a kill leaves the old file or the new
// one, never half of either, with the old file's DOS attributes kept. Both
// answer with a DOS error code (doserr::kOk when it went well). And whether a
// file changed since it was read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"

namespace crv {

// The file's bytes, opened in `mode` (the callers that must see a file
// another program is writing open it deny-none). Reading stops once `most`
// bytes are in, for files that can be no longer than that. `bytes` is left
// as it was on a failure.
int readWholeFile(Dos& dos, const std::string& path, std::string& bytes,
                  uint8_t mode = openmode::kRead | openmode::kDenyWrite,
                  size_t most = std::string::npos);
// Write `bytes` beside `path`, commit them, and replace `path` with them in
// one step; the old file is untouched on a failure. A read-only file, a
// directory or a device is refused (kAccessDenied).
int saveWholeFile(Dos& dos, const std::string& path, const std::string& bytes);

// A file as it is on the disk at one moment: which host entry the name
// leads to (another program that saves by writing a new file and renaming
// it over the old one makes a new entry), and that entry's size and
// modification time (one that rewrites the file in place changes those).
// A program that reads a file and saves it much later compares the version
// it read with the one there now, so as not to undo another's change.
struct FileVersion {
  Pin entry;
  bool present = false;  // a file was there (whatever the listing last said)
  uint64_t size = 0;
  int64_t modifiedNs = 0;
};

// The version of the file at a DOS path now; a name with nothing behind it
// gives a version that is not present.
FileVersion fileVersion(Dos& dos, const std::string& path);
// Whether two versions are the same file, unchanged.
bool sameVersion(const FileVersion& a, const FileVersion& b);

}  // namespace crv
