// The host directory behind a drive, looked at directly: for our DOS's
// utilities and commands that report or keep what the drive layer's DOS
// view leaves out (CHKDSK's links and hidden entries, long host names kept
// by XCOPY, MOVE, BACKUP and RESTORE, host modification times to the
// second), and for the Archive Viewer's extraction, whose long names from
// the archive have no DOS name to go by. Every path here is a host path the drive layer resolved;
// nothing here knows drives or DOS names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crv {

// What a host path holds.
struct HostStat {
  bool link = false;  // a symbolic link (hostEntry only; hostTarget follows it)
  bool dir = false;
  bool file = false;  // a regular file
  uint64_t size = 0;
  int64_t mtime = 0;    // seconds since the epoch
  int64_t mtimeNs = 0;  // the same to the nanosecond, where the file system keeps it
  uint64_t device = 0, inode = 0;
};

// The entry itself, a symbolic link as a link (lstat); false when there is none.
bool hostEntry(const std::string& path, HostStat& out);
// What the path leads to, links followed (stat); false when nothing (a
// broken link, a missing name).
bool hostTarget(const std::string& path, HostStat& out);

// The names a host directory holds, without "." and "..", in the order the
// host lists them; false when the directory cannot be read.
bool hostDirNames(const std::string& dir, std::vector<std::string>& names);
// The target a symbolic link names, as written in the link ("" when the
// path is no link or cannot be read).
std::string hostLinkText(const std::string& path);
// The path with every link, "." and ".." resolved ("" when it cannot be).
std::string hostRealPath(const std::string& path);
// Whether the file can be opened for reading now (a FIFO does not block).
bool hostReadable(const std::string& path);

// Make a directory; true also when the name is a directory or anything else
// already (the caller looks it up next).
bool makeHostDir(const std::string& path, unsigned mode);
// A symbolic link at path whose target is text, put in place of a file or
// link of that name in one rename; false when it cannot be made or a
// directory is there.
bool makeHostSymlink(const std::string& text, const std::string& path);
// Give a file a second name where nothing has that name yet (a hard link),
// then drop the first one. False, with the first name kept, when the new
// name is taken or cannot be linked.
bool hostLinkOver(const std::string& from, const std::string& to);
// Set a file's modification time to the second, leaving its access time
// (a link's own time, not its target's).
bool setHostFileTime(const std::string& path, int64_t seconds);

// Make a directory and the ones above it that are missing; true when the
// path is a directory now.
bool makeHostDirs(const std::string& path);

// A rename of host paths, replacing a file at `to`.
enum class HostRename { Done, OtherFileSystem, SourceGone, Refused };
HostRename renameHost(const std::string& from, const std::string& to);

// Two host paths swapped in one step (each takes the other's entry), so
// that at no moment is either name missing. Unsupported where the file
// system cannot swap; the caller then renames one after the other.
enum class HostExchange { Done, Unsupported, Refused };
HostExchange exchangeHost(const std::string& a, const std::string& b);

// Host names are bytes, and the desktop spells them in UTF-8. While one of
// these lives, this thread's character type is UTF-8, whatever locale the
// program runs in (our programs set none, so it is the C locale's ASCII):
// a library that converts names between the locale and UTF-8 (the archive
// library's pax headers) then takes a UTF-8 name as it is, and only a name
// that is no UTF-8 is left as raw bytes. Without a UTF-8 locale on the host
// nothing changes.
class Utf8Names {
 public:
  Utf8Names();
  ~Utf8Names();
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  void* previous_ = nullptr;
};

// A whole file's bytes from one host descriptor into another (the
// descriptors behind two drive-layer handles, Dos::hostFd), in the kernel
// where the two allow it (copy_file_range), else through a buffer; once all
// of it is in, the copy takes the source's access and modification times.
// A source that gets shorter meanwhile ends the copy there.
enum class HostCopy { Done, ReadError, WriteError, DiskFull };
HostCopy copyHostFile(int in, int out);
// The first `length` bytes of `in` (from its start, whatever its position)
// into `out` where it stands, the same way; `copied` says how many went in,
// fewer than `length` when the source got shorter meanwhile (still Done).
HostCopy copyHostBytes(int in, int out, int64_t length, int64_t& copied);

// Whether two host files hold the same bytes (false when either cannot be read).
bool sameHostBytes(const std::string& a, const std::string& b);

// Files read straight from the host one after another, most often one
// directory's files in turn: the directory is held open while its files are
// opened, so that the kernel does not walk the whole path for each one.
class HostFileReader {
 public:
  HostFileReader() = default;
  ~HostFileReader();
  HostFileReader(const HostFileReader&) = delete;
  HostFileReader& operator=(const HostFileReader&) = delete;

  // Open a regular file (the one open before is closed), with its size and
  // modification time from the open file; false when it cannot be opened
  // or is no regular file.
  bool open(const std::string& path, uint64_t& size, int64_t& mtime);
  // Up to n bytes from offset; 0 at the end of the file or on an error.
  size_t read(void* buf, size_t n, uint64_t offset);
  void close();

 private:
  int dirFd_ = -1, fd_ = -1;
  std::string dirPath_;
};

// A file written beside its place under a fresh name (".NAME.part", else
// ".NAME.part1" and on) and renamed over the place once it is complete, so
// that a failure or a kill leaves the old file or none, never half of one.
// An unfinished file goes with the writer. On a false, error() has the words.
class HostFileWriter {
 public:
  HostFileWriter() = default;
  ~HostFileWriter();
  HostFileWriter(const HostFileWriter&) = delete;
  HostFileWriter& operator=(const HostFileWriter&) = delete;

  // Start the file for `target` (whose directory must be there).
  bool begin(const std::string& target);
  bool write(const void* data, size_t n);
  // All the bytes of the regular file `source` (a link is not followed).
  bool copyFrom(const std::string& source);
  // Put the file in place, modified at `mtime` (seconds since the epoch),
  // executable by its owner when asked.
  bool finish(int64_t mtime, bool executable);
  // Drop the unfinished file.
  void discard();
  const std::string& error() const { return error_; }

 private:
  bool failed(const std::string& why);
  int fd_ = -1;
  std::string target_, part_, error_;
};

// A symbolic link holding `text` put at `target` the same way: made beside
// it under a fresh name and renamed over it. False with the words in error.
bool placeHostLink(const std::string& text, const std::string& target, std::string& error);

// A file that another handle is writing, handed to the disk in steps while
// it grows (without waiting for it), so that a final sync has little left to
// wait for.
class HostWriteback {
 public:
  explicit HostWriteback(const std::string& path);
  ~HostWriteback();
  HostWriteback(const HostWriteback&) = delete;
  HostWriteback& operator=(const HostWriteback&) = delete;

  // The file has `written` bytes now: from `step` bytes on since the last
  // hand-over, what is new starts on its way to the disk.
  void grew(uint64_t written, uint64_t step);

 private:
  int fd_ = -1;
  uint64_t synced_ = 0;
};

}  // namespace crv
