// The host's errno as DOS reports it: the map is pure, so that it is tested
// with a table; the drive layer adds the critical-error handler's call.
#pragma once

namespace crv {

// The critical-error number of an errno (a write-protected, missing or
// failing medium), or -1 for an ordinary error.
int criticalOfErrno(int err);
// The DOS code of an ordinary errno; missing is what a name that is not
// there means to the caller (file or path not found).
int dosCodeOfErrno(int err, int missing);

}  // namespace crv
