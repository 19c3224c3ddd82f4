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
// (asked for first on a floppy); false when there is none. Where several
// say so (an addition to the set that did not finish), the first: that is
// where RESTORE ends the set.
bool findLastDisk(UtilContext& u, int drive, const std::string& setDir, bool floppy,
                  BackupControl& last);

// A new set for a fixed drive's \BACKUP\ is built beside it, in
// \BACKUP.$$$\, and takes its place only once it is whole: until then the
// old set stays as it was, whatever happens to the new one.
std::string sideSetDir(const std::string& setDir);   // "D:\BACKUP.$$$\"
std::string asideSetDir(const std::string& setDir);  // "D:\BACKUP.OLD\"
// The side directory made, empty: what a killed backup left there (and in
// the old set's place of a swap it did not finish) is moved to the trash
// first. False, with the reason shown.
bool prepareSideSet(UtilContext& u, const std::string& setDir);
// The side directory removed after a backup that failed (it is empty then).
void dropSideSet(UtilContext& u, const std::string& setDir);
// The whole new set put in the set directory's place in one step (two
// renames where the file system cannot swap); the old set's files then go
// to the trash, and whatever else the directory held stays in it. False,
// with the reason shown, when the new set could not be put in place (the
// old one is then still there).
bool swapInSideSet(UtilContext& u, const std::string& setDir);

// Move one DOS file or directory to the host's trash; false with the reason.
bool trashDosEntry(UtilContext& u, const std::string& dosPath);

}  // namespace crv
