// The backup set that BACKUP writes and RESTORE reads, in standard forms so
// that other tools open it too. Each diskette (or, on a fixed disk, each
// piece in target:\BACKUP\) holds:
//
//   BACKUP.nnn   a POSIX pax archive (what tar and libarchive read) of the
//                files: names relative to the source drive's root, as the
//                host spells them, modification time, read-only as the mode,
//                hidden/system/archive as the extended attribute
//                user.DOSATTRIB where they differ from a plain file's.
//   CONTROL.nnn  a short INI text saying which set and diskette this is,
//                whether it is the last one, the archive's length and
//                XXH3-64 checksum (xxHash's documented 64-bit hash, which
//                keeps up with the disk), and which entries are pieces of a file that spans
//                diskettes (the first entry continuing one begun before, the
//                last one going on on the next).
//
// The archive is complete before its control file appears (written under a
// temporary name and renamed), so a diskette without a control file, or
// whose archive does not match it, is an interrupted backup; RESTORE takes
// a set as whole only when diskettes 1 to n carry the same set and n says
// it is the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace crv {

struct BackupControl {
  std::string set;  // one set's identity, shared by its diskettes
  int disk = 1;
  bool last = false;
  std::string source;  // "C:\WORK"
  std::string date;    // MM-DD-YYYY and HH:MM:SS of the backup
  std::string time;
  uint64_t bytes = 0;     // the archive's length
  uint64_t checksum = 0;  // its XXH3-64
  uint64_t entries = 0;
  // The first entry is a piece starting at this offset of a file of
  // `continuesTotal` bytes (0, 0: it is a whole entry).
  uint64_t continuesAt = 0;
  uint64_t continuesTotal = 0;
  // The last entry goes on on the next diskette.
  bool continued = false;
};

std::string backupArchiveName(int disk);  // "BACKUP.001"
std::string backupControlName(int disk);  // "CONTROL.001"
std::string backupControlText(const BackupControl& c);
// False when the text is no control file of this format.
bool parseBackupControl(const std::string& text, BackupControl& c);

// The directory holding the set on a drive: the root of a floppy-kind
// drive, \BACKUP\ on a fixed one ("A:\", "D:\BACKUP\").
std::string backupSetDir(char letter, bool floppy);

// The archive's checksum, fed as its bytes are written or read.
class SetChecksum {
 public:
  SetChecksum();
  ~SetChecksum();
  SetChecksum(const SetChecksum&) = delete;
  SetChecksum& operator=(const SetChecksum&) = delete;
  void update(const void* data, size_t n);
  uint64_t digest() const;

 private:
  void* state_;
};

// No control file is longer than this: reading one stops there.
inline constexpr size_t kLongestControlFile = 1u << 20;

}  // namespace crv
