// The DOS drives and files, over host directories. The routines of the
// system call these services the way they would call DOS: by drive number,
// DOS path and file handle, with DOS error codes as results. The host side
// (case, long names, permissions, extended attributes, errno) stays in here.
//
// Paths: "C:\DIR\FILE.TXT", "A:FILE.TXT" (relative to A's current
// directory), "\X" (root of the current drive), "X"; "/" works like "\".
// A DOS path is resolved component by component under the drive's root;
// ".." at a root stays at the root, so no DOS path leaves its drive.
// Host names that are not valid 8.3 names are listed under stable aliases
// (LONG~K3F.TXT, from a hash of the host name), which resolve back to them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive.h"

namespace crv {

// DOS error codes, as DOS reports them.
namespace doserr {
constexpr int kOk = 0;
constexpr int kInvalidFunction = 1;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInvalidAccess = 12;
constexpr int kInvalidDrive = 15;
constexpr int kCurrentDirectory = 16;  // removing the current directory
constexpr int kNotSameDevice = 17;
constexpr int kNoMoreFiles = 18;
// 19 to 31: the critical errors, 19 + critical-error number.
constexpr int kWriteProtect = 19;
constexpr int kDriveNotReady = 21;
constexpr int kGeneralFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kLockViolation = 33;
constexpr int kDiskFull = 39;  // a write-behind buffer that met a full disk, at close
constexpr int kFileExists = 80;
}  // namespace doserr

// Critical-error numbers, as DOS hands them to the critical-error handler.
namespace critical {
constexpr int kWriteProtect = 0;
constexpr int kNotReady = 2;
constexpr int kGeneralFailure = 12;
}  // namespace critical

// Attribute bits of a directory entry.
namespace attr {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolume = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
}  // namespace attr

// A file's time and date in the packed DOS form.
struct DosStamp {
  uint16_t time = 0;  // bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2
  uint16_t date = 0;  // bits 9-15 years since 1980, 5-8 month, 0-4 day
};

// The free-space service's four values. The counts are wider than DOS's 16
// bits so that large host file systems report their true size.
struct DiskFree {
  uint64_t sectorsPerCluster = 0;
  uint64_t bytesPerSector = 0;
  uint64_t freeClusters = 0;
  uint64_t totalClusters = 0;
};

// Open modes (the DOS open service's mode byte): access in bits 0-2,
// sharing in bits 4-6.
namespace openmode {
constexpr uint8_t kRead = 0x00;
constexpr uint8_t kWrite = 0x01;
constexpr uint8_t kReadWrite = 0x02;
constexpr uint8_t kCompat = 0x00;
constexpr uint8_t kDenyAll = 0x10;
constexpr uint8_t kDenyWrite = 0x20;
constexpr uint8_t kDenyRead = 0x30;
constexpr uint8_t kDenyNone = 0x40;
}  // namespace openmode

enum class Seek { Set = 0, Current = 1, End = 2 };

// The search record of find first / find next: 43 bytes, laid out as DOS
// does (search state in bytes 0-20, attribute at 21, time word at 22, date
// word at 24, size at 26, 8.3 name at 30 ended by a zero byte).
constexpr size_t kSearchRecordSize = 43;

// A DOS path resolved to the host.
struct Resolved {
  int drive = 0;        // 0 = A
  std::string dos;      // full DOS path, upper case, as listed ("C:\DIR\FILE.TXT")
  std::string host;     // host path (for a new name: the name it would get)
  bool exists = false;  // the last component exists
  bool isDir = false;
  std::string device;  // "NUL", "CON", ... when the name is a DOS device
  // The host name of the last component ("long name.txt").
  std::string hostName() const { return host.substr(host.rfind('/') + 1); }
};

// What a DOS name meant when it was picked: the host entry (path, device
// and inode), or that nothing was there. A command that acts later checks
// that the name still means that entry, so that a change of the directory
// meanwhile can never make it act on another file.
struct Pin {
  std::string dos;  // the name as given
  std::string host;
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  // The birth time, where the file system keeps one: an inode number
  // freed by a deletion may be given to the next new file at once.
  int64_t born = 0;
};

// Whether two pins found the same host entry (or both nothing at one place).
bool sameEntry(const Pin& a, const Pin& b);

class Dos {
 public:
  explicit Dos(std::vector<Drive> drives, int currentDrive = 2);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // ---- Drives
  const Drive* drive(int n) const;  // 0 = A; nullptr when not mapped
  // A drive's volume label changed (stored by another program); an
  // unmapped drive changes nothing.
  void setLabel(int n, const std::string& label);
  bool driveValid(int n) const { return drive(n) != nullptr; }
  int currentDrive() const;
  // Select a drive (an invalid one changes nothing); returns the number of
  // drive letters (26), as DOS does.
  int selectDrive(int n);
  // A floppy is ready when its directory exists and can be read; a fixed
  // drive when its root can be read.
  bool driveReady(int n) const;
  // Whether the drive can read its root directory now (opens and reads it).
  bool mediaReadable(int n) const;
  int freeSpace(int n, DiskFree& out);  // n = 0 for A
  static void version(int& major, int& minor) {
    major = 6;
    minor = 22;
  }

  // ---- Directories. drive: 0 = current, 1 = A. The path comes back without
  // drive and leading "\" ("" for the root), as DOS gives it.
  int getCurrentDir(int drive, std::string& path);
  int changeDir(const std::string& path);
  int makeDir(const std::string& path);
  // A directory that is a symbolic link is removed as the link: its target,
  // elsewhere, is not part of this directory and is left as it is.
  int removeDir(const std::string& path);
  // The directory entry at path is a symbolic link (to a directory or not);
  // whatever walks a tree to delete it removes such an entry and never goes
  // in, as the target may be anywhere.
  bool isLink(const std::string& path);
  // Whether a host path the drive layer resolved on a drive is a symbolic
  // link that leads out of the drive or nowhere (see foundLeadsOut).
  bool leadsOut(int drive, const std::string& hostPath);
  // Make the drive and directory holding a host directory current; false
  // when no drive maps it (nothing changes then).
  bool enterHostDir(const std::string& hostDir);

  // ---- Paths
  int resolve(const std::string& path, Resolved& out);
  // The host directory of a drive's current directory ("" when invalid).
  std::string hostCurrentDir(int drive);

  // ---- Whole-tree walks
  // The entries of a directory (a DOS path) as its listing holds them: the
  // 8.3 name, the host name and whether it is a directory, without reading
  // each entry's inode. With pick, only the directories and the files pick
  // chooses (by 8.3 and host name) are listed, the files with their size
  // and stamp: a tree walk reads the inodes of what it reports and nothing
  // else. Symbolic links count as what they lead to; links a drive does not
  // follow are left out.
  struct Name {
    std::string alias;
    std::string host;
    bool dir = false;
    bool detailed = false;  // size and stamp below were read
    uint64_t size = 0;
    DosStamp stamp{};
  };
  using NamePick = std::function<bool(std::string_view alias, std::string_view host)>;
  int listNames(const std::string& dosDir, std::vector<Name>& out, const NamePick& pick = {});

  // Every entry of a directory (a DOS path) as its listing holds it, the
  // drive's hidden dot names left out, with only what the caller asks for
  // read from the host: a walk of a big tree costs one status call per
  // entry it needs the size or time of, and an attribute read only where
  // the attributes are shown or filter. Symbolic links are looked at in
  // full (where they lead, whether the drive follows them) whatever is
  // asked. Entries the drive does not list (a link it does not follow, a
  // name gone since the listing was read) come with shown false.
  struct ScanWant {
    bool status = false;     // size, time and mode of the files
    bool dirStatus = false;  // the same of the directories
    bool attrs = false;      // the attribute byte (status read too)
    bool readable = false;   // whether each file can be opened for reading
  };
  struct Scanned {
    std::string alias;  // the 8.3 name as listed
    std::string host;   // the host name
    bool shown = true;
    bool dir = false;
    bool special = false;   // neither a file nor a directory (a pipe, a device)
    bool link = false;      // a symbolic link
    bool broken = false;    // a link that leads nowhere
    bool outside = false;   // a link out of the drive, or nowhere (see foundLeadsOut)
    uint64_t linkSize = 0;  // the link's own size
    bool statted = false;   // the fields below were read
    uint64_t size = 0;
    int64_t mtime = 0;
    DosStamp stamp{};
    uint8_t attrs = 0;     // with attrs asked for (the directory bit always)
    bool readable = true;  // with readable asked for
  };
  // hostDir, when given, gets the directory's host path.
  int scanDir(const std::string& dosDir, const ScanWant& want, std::vector<Scanned>& out,
              std::string* hostDir = nullptr);

  // ---- Find first / find next over the 43-byte search record.
  int findFirst(const std::string& spec, uint8_t attrMask, std::string& record);
  int findNext(std::string& record);
  // The rest of a search counted instead of found one by one, for a caller
  // that only wants to know how many more entries match. Each kind of entry
  // (files; directories, "." and ".." among them; the volume label) is
  // counted, skipped, or asked about: only then is its attribute byte read
  // and handed to ask. The names are those of the listing as it was read,
  // the way find next would give them. The record is left at the end.
  enum class Tally { Count, Skip, Ask };
  struct Tallies {
    Tally files = Tally::Ask, dirs = Tally::Ask, label = Tally::Ask;
  };
  int countRest(std::string& record, Tallies kinds, const std::function<bool(uint8_t)>& ask,
                int& count);
  // The size of the entry a search record holds. The record's own field
  // has 32 bits and reads FFFFFFFFh for anything from 4 GB up; this is the
  // file's real size (the field's value when the entry is gone).
  uint64_t foundSize(const std::string& record);
  // The host path of the entry the record last found ("" for "." and "..",
  // the volume label, or none): for a program that walks a whole tree, so
  // that it need not look every name up again. Not a DOS service.
  std::string foundHostPath(const std::string& record);
  // Whether the entry the record last found is a symbolic link that leads
  // out of its drive (or nowhere: broken, or into a loop of links): a walk
  // of the tree takes it as the link it is and never goes through it.
  // Entries the listing knows to be no link cost no look at the host.
  bool foundLeadsOut(const std::string& record);

  // ---- Attributes
  int getAttributes(const std::string& path, uint8_t& attrs);
  int setAttributes(const std::string& path, uint8_t attrs);

  // ---- Files by handle. Handles buffer host I/O (read-ahead, write-behind);
  // an error then surfaces at the write, commit or close that meets it.
  int open(const std::string& path, uint8_t mode, int& handle);
  // Create or truncate, with the attributes given (archive is always set).
  int create(const std::string& path, uint8_t attrs, int& handle);
  // Create only when the name does not exist yet (kFileExists otherwise).
  int createNew(const std::string& path, uint8_t attrs, int& handle);
  // A write of 0 bytes sets the file's length to the current position.
  int read(int handle, void* buf, size_t n, size_t& got);
  int write(int handle, const void* buf, size_t n, size_t& done);
  int seek(int handle, int64_t offset, Seek whence, int64_t& pos);
  int close(int handle);
  // Write the buffers and have the host put the file on disk (fsync).
  int commit(int handle);
  // Write every handle's buffers and have the host put all that was written
  // to the drive's file system on disk (n = 0 for A): DOS's disk reset, one
  // call where committing many files one by one would wait for each.
  int flushDrive(int n);
  // Byte-range locks, seen by other processes too (open file description
  // locks): kLockViolation when another holder has the range.
  int lock(int handle, uint64_t offset, uint64_t length);
  int unlock(int handle, uint64_t offset, uint64_t length);
  // Wait for the whole file, shared among readers or for one writer alone,
  // as programs that update one data file in turn do (not a DOS service).
  // Closing the handle gives the lock back as well.
  int lockFile(int handle, bool exclusive);
  int unlockFile(int handle);
  int getFileTime(int handle, DosStamp& stamp);
  int setFileTime(int handle, DosStamp stamp);

  // ---- Files by name
  int rename(const std::string& from, const std::string& to);
  // Put a finished file in place of another one in one step (the host's
  // rename over an existing name, with the directory synced), for data files
  // that must never be seen half written. Not a DOS service.
  int replace(const std::string& from, const std::string& to);
  int remove(const std::string& path);

  // Move a file into a directory (DOS paths, on any drives) under its own
  // host name in one rename of the host, where both are on one host file
  // system: at every moment the file is whole in one of the two places. It
  // arrives as a copy and a delete would leave it (its name, bytes and
  // time; the archive bit set), replacing a file of that host name there.
  // Refused where the copy would differ or the delete fail, for the caller
  // to copy instead: kNotSameDevice across host file systems (and across
  // mounts of one), kAccessDenied for a read-only file, a symbolic link, a
  // file with other names, a destination name held by anything but a
  // writable plain file, or a destination that is the file's own directory.
  int moveInto(const std::string& file, const std::string& destDir);

  // The DOS path of the entry of a directory that has exactly this host
  // name (not a case twin of it); kFileNotFound when there is none.
  int entryNamed(const std::string& dir, const std::string& hostName, std::string& path);

  // ---- Pins (not DOS services)
  int pin(const std::string& path, Pin& out);
  // True while the pin's name resolves to the same host entry (or still to
  // nothing, for a pin on a name that did not exist).
  bool pinHolds(const Pin& p);

  // ---- Whole files written beside their destination (not DOS services).
  // A temporary file "CRVCPnnn.$$$" in the directory of `beside` (a DOS
  // path), held locked while it is written; temporary files there that no
  // running program holds (left by one that was killed) are removed first,
  // whichever program of ours made them ("CRV", two letters, a number).
  // stem: another program's five letters ("CRVRS" for RESTORE's files).
  int createTemp(const std::string& beside, int& handle, const char* stem = "CRVCP");
  // Put a temporary file in the place of `target` in one rename over the
  // host name, then close it. hostName, when given, is the host name the
  // file takes in target's directory (the name of the file it was made
  // from) instead of the entry target names. The data is synced first when
  // an existing file is replaced, and file and directory are synced when
  // durable is set (before a source is deleted). expect, when given, must
  // still hold for the destination. On failure the temporary file is
  // removed and the destination is left as it was.
  int finishTemp(int handle, const std::string& target, const std::string& hostName = {},
                 const Pin* expect = nullptr, bool durable = false);
  // Copy a host file (one a walk found on a drive) into a directory of a
  // drive (a DOS path) as a new file named hostName, at a copy tool's cost:
  // the bytes go in the kernel into a file that has no name yet and takes
  // its name only once it is whole, with the source's times, so that no
  // half-written file is ever seen. kFileExists when the name is taken
  // (replacing a file goes through createTemp and finishTemp instead);
  // kDiskFull for a full disk; kFileNotFound when the source cannot be
  // read; kInvalidFunction where the file system cannot make a file without
  // a name (the caller copies the other way then).
  int copyNew(const std::string& srcHost, const std::string& destDir, const std::string& hostName);
  // Give up a temporary file: closed and removed.
  void discardTemp(int handle);
  // The host descriptor behind a handle (-1 for a device), for bytes moved
  // in the kernel; what is written through it bypasses the handle's buffer.
  int hostFd(int handle);

  // ---- Critical errors (write-protected, not ready, general failure). The
  // handler gets the critical-error number; the failing call then returns
  // 19 + that number. Returns the handler that was installed before.
  using CriticalHandler = std::function<void(int number)>;
  CriticalHandler setCriticalHandler(CriticalHandler handler);

  // Writes to the CON device go here when set; otherwise CON is refused.
  std::function<void(const char*, size_t)> conOut;

  // Forget every cached directory listing (aliases are rebuilt on next use).
  void dropCaches();

  struct Impl;

 private:
  int attributeTarget(const std::string& path, Resolved& r, struct stat& st);
  std::unique_ptr<Impl> impl_;  // all the state: drives, directories, caches, handles
};

// The bytes a medium's files and directories take in 512-byte units, and
// the free-space figures of a drive with a capacity cut down to it (the
// host's free room still limits them).
uint64_t mediumUsedBytes(const std::string& root);
void limitToCapacity(const std::string& root, uint64_t capacity, DiskFree& out);

// The error report for a DOS code, in the words the programs' run-time
// messages use ("File not found", "Path not found", "Disk not ready", ...).
const char* dosErrorText(int code);

// Packed DOS stamp from host seconds since the epoch, in local time; years
// before 1980 give 1 January 1980, after 2107 31 December 2107.
DosStamp stampFromEpoch(int64_t seconds);
int64_t epochFromStamp(DosStamp stamp);

}  // namespace crv
