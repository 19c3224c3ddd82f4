/*
 * Wraps POSIX and Linux file calls so that callers get plain results: a bool, an enum, or an empty
 * string instead of errno. The single-call helpers come first, then the copy loop that both
 * copyHostFile and HostFileWriter::copyFrom run on. HostFileWriter and placeHostLink share one
 * scheme, building the new entry beside its target under a partName and renaming it into place. A
 * writer goes through begin, then write or copyFrom, then finish, and a failure after begin
 * discards the part file. Descriptors are members set to -1 when closed, which lets close and
 * discard be called repeatedly.
 */
#include "platform/dos/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/dos/unique_fd.h"

namespace crv {

namespace {

void fill(const struct stat& st, HostStat& out) {
  out.link = S_ISLNK(st.st_mode);
  out.dir = S_ISDIR(st.st_mode);
  out.file = S_ISREG(st.st_mode);
  out.size = static_cast<uint64_t>(st.st_size);
  out.mtime = st.st_mtime;
  out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out.device = st.st_dev;
  out.inode = st.st_ino;
}

}  // namespace

bool hostEntry(const std::string& path, HostStat& out) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  fill(st, out);
  return true;
}

bool hostTarget(const std::string& path, HostStat& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  fill(st, out);
  return true;
}

bool hostDirNames(const std::string& dir, std::vector<std::string>& names) {
  UniqueDir d(::opendir(dir.c_str()));
  if (!d) return false;
  while (dirent* e = ::readdir(d.get())) {
    std::string n = e->d_name;
    // Names are appended; what the vector held before the call stays in it.
    if (n != "." && n != "..") names.push_back(n);
  }
  return true;
}

std::string hostLinkText(const std::string& path) {
  char to[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t len = ::readlink(path.c_str(), to, sizeof to - 1);
  return len > 0 ? std::string(to, static_cast<size_t>(len)) : std::string();
}

std::string hostRealPath(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool hostReadable(const std::string& path) {
  // O_NONBLOCK makes opening a FIFO that has no writer return at once instead of waiting for one.
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)).get() >= 0;
}

bool makeHostDir(const std::string& path, unsigned mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST;
}

bool makeHostSymlink(const std::string& text, const std::string& path) {
  std::string error;
  return placeHostLink(text, path, error);
}

bool hostLinkOver(const std::string& from, const std::string& to) {
  // link fails when the new name exists, where rename would replace it. That is what keeps an
  // existing file at `to` from being overwritten.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool setHostFileTime(const std::string& path, int64_t seconds) {
  struct timespec ts[2];
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(seconds);
  ts[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW) == 0;
}

bool makeHostDirs(const std::string& path) {
  struct stat st;
  // An existing path ends the recursion. For /a/b/c with only /a present, the calls go down to /a,
  // then make /a/b and /a/b/c on the way back up.
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeHostDirs(path.substr(0, slash))) return false;
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // Someone else may have made the directory since the stat above, and a path with a trailing
  // slash was already made by the recursive call. Both count as success if a directory is there.
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

HostRename renameHost(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return HostRename::Done;
  if (errno == EXDEV) return HostRename::OtherFileSystem;
  return errno == ENOENT ? HostRename::SourceGone : HostRename::Refused;
}

HostExchange exchangeHost(const std::string& a, const std::string& b) {
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
    return HostExchange::Done;
  return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? HostExchange::Unsupported
                                                                : HostExchange::Refused;
}

namespace {
// Made once and kept for the program's life: a locale object costs a
// file read, and threads may share it.
locale_t utf8Ctype() {
  // A failed newlocale is kept as well: the null result stays for the whole run, and Utf8Names
  // then does nothing.
  static const locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return made;
}
}  // namespace

Utf8Names::Utf8Names() {
  // uselocale changes the calling thread only, so the object must be destroyed on the thread that
  // made it. previous_ stays null when no switch happened, and the destructor then restores
  // nothing.
  if (locale_t l = utf8Ctype()) previous_ = ::uselocale(l);
}

Utf8Names::~Utf8Names() {
  if (previous_) ::uselocale(static_cast<locale_t>(previous_));
}

bool sameHostBytes(const std::string& a, const std::string& b) {
  UniqueFile fa(std::fopen(a.c_str(), "rb")), fb(std::fopen(b.c_str(), "rb"));
  bool same = fa && fb;
  while (same) {
    char x[65536], y[65536];
    // fread comes up short only at the end or on an error, so differing counts mean differing
    // files. Two equal files of 70000 bytes compare 65536, then 4464, then 0 bytes, which ends the
    // loop.
    size_t na = std::fread(x, 1, sizeof x, fa.get()), nb = std::fread(y, 1, sizeof y, fb.get());
    if (na != nb || std::memcmp(x, y, na) != 0) same = false;
    if (na == 0) break;
  }
  return same;
}

HostCopy copyHostBytes(int in, int out, int64_t length, int64_t& copied) {
  copied = 0;
  bool kernel = true;
  std::vector<char> buf;
  while (copied < length) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(length - copied, int64_t{1} << 30));
    if (kernel) {
      // The source offset is passed explicitly on both paths, while `out` advances by its own
      // position. `copied` is therefore the only progress to keep, and the switch to the buffer
      // can happen midway without losing or repeating bytes.
      off_t pos = copied;
      ssize_t k = ::copy_file_range(in, &pos, out, nullptr, want, 0);
      if (k > 0) {
        copied += k;
        continue;
      }
      if (k < 0 && errno == EINTR) continue;
      if (k < 0 && (errno == ENOSPC || errno == EDQUOT)) return HostCopy::DiskFull;
      if (k < 0 && errno == EIO) return HostCopy::WriteError;
      // Not between these two (another file system, a pipe, a kernel
      // without it), or a file the kernel will not say the end of: through
      // a buffer instead, which also finds a source that got shorter.
      kernel = false;
      continue;
    }
    buf.resize(1 << 20);
    ssize_t k = ::pread(in, buf.data(), std::min(want, buf.size()), static_cast<off_t>(copied));
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return HostCopy::ReadError;
    if (k == 0) break;  // the source got shorter meanwhile
    // write may take only part of the chunk; the loop goes on from w. `copied` grows only once the
    // whole chunk is out, so after a write error it can be less than what reached `out`.
    for (ssize_t w = 0; w < k;) {
      ssize_t n = ::write(out, buf.data() + w, static_cast<size_t>(k - w));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        return n < 0 && (errno == ENOSPC || errno == EDQUOT) ? HostCopy::DiskFull
                                                             : HostCopy::WriteError;
      w += n;
    }
    copied += k;
  }
  return HostCopy::Done;
}

HostCopy copyHostFile(int in, int out) {
  struct stat st {};
  if (::fstat(in, &st) != 0) return HostCopy::ReadError;
  int64_t copied = 0;
  if (HostCopy c = copyHostBytes(in, out, st.st_size, copied); c != HostCopy::Done) return c;
  // These times were read before the copy, since reading may change the source's access time. They
  // are set last because each write would move the modification time again.
  timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(out, times);
  return HostCopy::Done;
}

HostFileReader::~HostFileReader() {
  close();
  if (dirFd_ >= 0) ::close(dirFd_);
}

bool HostFileReader::open(const std::string& path, uint64_t& size, int64_t& mtime) {
  close();
  const size_t slash = path.rfind('/');
  // Without a slash, rfind gives npos and slash + 1 wraps to 0, so dir is empty and the path is
  // opened as given.
  const std::string dir = path.substr(0, slash + 1);
  if (dir != dirPath_) {
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    dirPath_ = dirFd_ >= 0 ? dir : std::string();
  }
  // A directory that cannot be opened for reading may still let its files be opened, so the full
  // path is tried then.
  fd_ = dirFd_ < 0 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC)
                   : ::openat(dirFd_, path.c_str() + slash + 1, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    return false;
  }
  size = static_cast<uint64_t>(st.st_size);
  mtime = st.st_mtime;
  return true;
}

size_t HostFileReader::read(void* buf, size_t n, uint64_t offset) {
  if (fd_ < 0) return 0;
  const ssize_t got = ::pread(fd_, buf, n, static_cast<off_t>(offset));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// The directory descriptor stays open for the next open call; only the destructor or a change of
// directory closes it.
void HostFileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// The fresh names beside a target, in the order they are tried.
std::string partName(const std::string& target, int i) {
  // The part name keeps the target's directory because rename works only within one file system.
  // /d/A.TXT gives /d/.A.TXT.part for 0 and /d/.A.TXT.part1 for 1.
  const size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "." + name + ".part" + (i ? std::to_string(i) : "");
}

}  // namespace

HostFileWriter::~HostFileWriter() {
  discard();
}

bool HostFileWriter::failed(const std::string& why) {
  error_ = why;
  discard();
  return false;
}

bool HostFileWriter::begin(const std::string& target) {
  discard();
  error_.clear();
  target_ = target;
  for (int i = 0; fd_ < 0; ++i) {
    part_ = partName(target, i);
    // O_EXCL refuses a name that exists, even as a link, so the part file is always one this
    // writer created.
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) {
      // A non-empty part_ means a file that discard may delete; nothing was created here.
      part_.clear();
      error_ = "cannot create the file";
      return false;
    }
  }
  return true;
}

bool HostFileWriter::write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t k = ::write(fd_, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return failed("Disk full or not writable");
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool HostFileWriter::copyFrom(const std::string& source) {
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (!in || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return failed("cannot read " + source);
  int64_t copied = 0;
  const HostCopy c = copyHostBytes(in.get(), fd_, st.st_size, copied);
  if (c == HostCopy::ReadError) return failed("cannot read " + source);
  if (c != HostCopy::Done) return failed("Disk full or not writable");
  return true;
}

bool HostFileWriter::finish(int64_t mtime, bool executable) {
  // Set after the last write, which would otherwise replace the time. The access time is left
  // alone.
  struct timespec ts[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
  ::futimens(fd_, ts);
  struct stat st;
  if (executable && ::fstat(fd_, &st) == 0) ::fchmod(fd_, (st.st_mode & 07777) | S_IXUSR);
  // fd_ becomes -1 before the result is known, so that discard, called by failed, does not close
  // it a second time. close can still report a write error that was held back.
  if (::close(std::exchange(fd_, -1)) != 0) return failed("Disk full or not writable");
  if (::rename(part_.c_str(), target_.c_str()) != 0) return failed(std::strerror(errno));
  // The file now belongs to the target name, so the destructor must find nothing to delete.
  part_.clear();
  return true;
}

void HostFileWriter::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!part_.empty()) ::unlink(part_.c_str());
  part_.clear();
}

bool placeHostLink(const std::string& text, const std::string& target, std::string& error) {
  for (int i = 0;; ++i) {
    const std::string part = partName(target, i);
    // symlink cannot replace an existing entry, hence the fresh name and the rename.
    if (::symlink(text.c_str(), part.c_str()) != 0) {
      if (errno == EEXIST) continue;
      error = std::strerror(errno);
      return false;
    }
    if (::rename(part.c_str(), target.c_str()) == 0) return true;
    // Taken before the unlink, which may change errno.
    error = std::strerror(errno);
    ::unlink(part.c_str());
    return false;
  }
}

HostWriteback::HostWriteback(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

HostWriteback::~HostWriteback() {
  if (fd_ >= 0) ::close(fd_);
}

void HostWriteback::grew(uint64_t written, uint64_t step) {
  // `written` must not fall below synced_, or the unsigned difference wraps. With a step of 100,
  // calls at 60, 130 and 200 hand over only bytes 0 to 130, at the second call; at 200 just 70 are
  // new.
  if (fd_ < 0 || written - synced_ < step) return;
  ::sync_file_range(fd_, static_cast<off_t>(synced_), static_cast<off_t>(written - synced_),
                    SYNC_FILE_RANGE_WRITE);
  synced_ = written;
}

}  // namespace crv
