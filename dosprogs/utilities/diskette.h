// Diskettes in a floppy-kind drive: asking for one, erasing it (its files go
// to the host's trash), and finding a backup set's diskettes on it.
#pragma once

#include <string>

#include "dosprogs/utilities/backupset.h"
#include "dosprogs/utilities/console.h"

namespace crv {

// "Press any key to continue . . .", then the drive must be ready: DOS's
// "Not ready error reading drive A" with Abort, Retry, Fail until it is.
// False after Fail; Abort ends the utility.
bool insertDiskette(UtilContext& u, int drive);
// The second half of that: the not-ready question until the drive is ready.
bool waitReady(UtilContext& u, int drive);

// Move the files in the drive's root (with `everything`, its directories
// too) to the host's trash. False, with the reason shown, when one cannot
// be moved; what was moved stays in the trash.
bool eraseDiskette(UtilContext& u, int drive, bool everything);

// The diskette of a backup set that says it is the set's last, in setDir
// (asked for first on a floppy); false when there is none.
bool findLastDisk(UtilContext& u, int drive, const std::string& setDir, bool floppy,
                  BackupControl& last);

// A fixed drive's \BACKUP\ made ready for a new set: made when missing, an
// older set's files moved to the trash. False, with the reason shown.
bool prepareSetDir(UtilContext& u, const std::string& setDir);

// Move one DOS file or directory to the host's trash; false with the reason.
bool trashDosEntry(UtilContext& u, const std::string& dosPath);

}  // namespace crv
