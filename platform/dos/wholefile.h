// Whole files through the DOS file services: read one into memory, and put
// one in place so that a failure or a kill leaves the old file or the new
// one, never half of either, with the old file's DOS attributes kept. Both
// answer with a DOS error code (doserr::kOk when it went well).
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

}  // namespace crv
