// RESTORE backup: target:[path][name] [/S] [/P] [/M] [/N] [/B:date] [/A:date]
//
// Restores files from a set made by BACKUP (dosprogs/utilities/backupset.h), diskette
// after diskette, to the places they were backed up from on the target
// drive: with a path, only files from that directory (with /S also from its
// subdirectories), with a bare drive every file of the set. Directories,
// dates, times and attributes are made again.
//   /P  ask before replacing a file that is read-only or newer than the backup
//   /M  only files changed (archive bit) or deleted since the backup
//   /N  only files that no longer exist
//   /B:date, /A:date  only files backed up with a date on or before / after
// Each file is written under a temporary name and put in place only when
// it is whole, so a damaged or incomplete set never leaves partial data over
// a good file. Errorlevel: 0 done, 1 no files to restore, 3 ended by the
// user, 4 ended by an error (a damaged or incomplete set among them).
#pragma once

#include "dosprogs/utilities/console.h"

namespace crv {

constexpr int kRestoreAborted = 3;

int RESTORE(UtilContext& u, const UtilArgs& args);

}  // namespace crv
