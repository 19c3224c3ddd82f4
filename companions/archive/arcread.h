// Reading archives of every format libarchive knows (ZIP, TAR with any
// compression, 7-Zip, CAB, LHA, ARJ, RAR, ISO 9660, CPIO): the list of
// entries, an integrity test, and extraction that never writes outside the
// directory chosen. Paths here are host paths; the viewer turns the DOS
// paths the user types into them.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace crv {

struct ArchiveEntry {
  std::string path;  // as stored, "/" between parts
  int64_t size = 0;
  int64_t packed = -1;  // -1 when the format does not tell it per entry
  time_t mtime = 0;
  bool dir = false;
  bool symlink = false;
  bool encrypted = false;
  std::string linkTarget;  // symbolic or hard link target
  bool hardlink = false;
  unsigned mode = 0644;
};

struct ArchiveListing {
  std::vector<ArchiveEntry> entries;
  std::string format;  // "ZIP 2.0 (deflation)", "GNU tar format" ...
  bool solid = false;  // one compressed stream: packed sizes only in total
  uint64_t fileSize = 0;
};

// Read the list; false with libarchive's words in error when the file is
// not an archive it can read or is damaged (the entries read so far stay).
// A ZIP is listed from its central directory alone where that tells all
// that a reading of the whole file would.
bool listArchive(const std::string& hostPath, ArchiveListing& out, std::string& error);
// The list of a ZIP from its central directory alone, the same as
// libarchive's reading of the whole file gives it (out.fileSize set by the
// caller). False where the archive holds something only that reading tells
// the way libarchive tells it (names in a legacy code page, links, extra
// fields of other systems, a damaged directory).
bool listZipDirectory(const std::string& hostPath, ArchiveListing& out);
// The list through libarchive's reading of the whole file, whatever the
// format: what listArchive falls back on (out.fileSize set by the caller).
bool listArchiveWhole(const std::string& hostPath, ArchiveListing& out, std::string& error);

// Why an entry must not be written under a destination directory ("" when
// it may): an absolute name, a ".." part, a link that leads out.
std::string unsafeReason(const ArchiveEntry& e);

// Progress of a long pass: entries done and all; false stops it.
using ArchiveProgress = std::function<bool(size_t done, size_t total)>;

// Read every entry's data. Each problem is one line in problems ("NAME:
// what went wrong"); false when there was any or the pass was stopped.
bool testArchive(const std::string& hostPath, size_t total, std::vector<std::string>& problems,
                 const ArchiveProgress& progress);

enum class Overwrite { Yes, No, All, Stop };

struct ExtractReport {
  std::vector<std::string> lines;  // one per entry not extracted, and why
  size_t extracted = 0, refused = 0, skipped = 0, failed = 0;
  bool stopped = false;
};

// Extract the entries whose indices are chosen (all when empty) into the
// host directory destDir. An entry that would land outside destDir, or go
// through a symbolic link found there, is refused; an existing name is
// replaced only when ask() says so; each file is written beside its place
// under a temporary name and renamed when complete, so a failure leaves
// nothing half written.
ExtractReport extractArchive(const std::string& hostPath, const std::vector<size_t>& chosen,
                             const std::string& destDir,
                             const std::function<Overwrite(const std::string& name)>& ask,
                             const ArchiveProgress& progress);

// The data of one entry (by index) into the host file out; false with the
// reason in error ("protected by a password" for an encrypted entry).
bool extractOne(const std::string& hostPath, size_t index, const std::string& out,
                std::string& error);

}  // namespace crv
