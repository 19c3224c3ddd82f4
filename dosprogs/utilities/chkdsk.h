// CHKDSK [drive:][path] [/F] [/V]
//
// DOS's report on a drive: volume, serial number, total space, bytes in
// hidden files, directories and user files, bytes available, allocation
// units and memory. Then what a DOS user needs to know about the host
// directory behind the drive: files that cannot be read, broken links and
// links that lead out of the drive, entries the drive layer does not show,
// host names that differ only in case, long names shown under aliases (each
// one with /V), and temporary files an interrupted copy or restore left.
//   /F  removes those temporary files, and nothing else
//   /V  lists every file
// Errorlevel: 0 nothing to report, 1 findings (or a bad drive or switch).
#pragma once

#include "dosprogs/utilities/console.h"

namespace crv {

constexpr int kChkdskAborted = 3;

int CHKDSK(UtilContext& u, const UtilArgs& args);

// Whether a name is one of the temporary files our programs write beside
// the file they make (COPY's CRVCP000.$$$, RESTORE's CRVRS000.$$$, the
// control file's CRVCT000.$$$; CRVCTL.$$$ of older versions). Not the
// scheduler's CRV310.$$$: the spare index of a save cut short, which tells
// its next run that the record past the index belongs to no day.
bool isOwnTemporary(const std::string& name);

}  // namespace crv
