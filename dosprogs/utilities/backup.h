// BACKUP source:\[path][name] target: [/S] [/F] [/M] [/A] [/D:date] [/L[:file]]
//
// Copies the source's files (with /S those of its subdirectories too) into a
// backup set on the target (dosprogs/utilities/backupset.h): on a floppy-kind drive
// diskette after diskette, each asked for and its old files moved to the
// host's trash first; on a fixed drive into target:\BACKUP\.
//   /S  subdirectories too          /M  only files with the archive bit,
//   /F  the whole diskette emptied      which is cleared once the set is
//       (not only its root's files)     complete
//   /A  add to the set on the target /D:date  files changed on or after date
//   /L  append the log to BACKUP.LOG in the source's root (or the file given)
// Errorlevel: 0 done, 1 no files to back up, 2 some files could not be
// read, 3 ended by the user, 4 ended by an error.
#pragma once

#include "dosprogs/utilities/console.h"

namespace crv {

constexpr int kBackupAborted = 3;

int BACKUP(UtilContext& u, const UtilArgs& args);

}  // namespace crv
