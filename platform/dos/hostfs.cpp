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
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  return true;
}

std::string hostLinkText(const std::string& path) {
  char to[4096];
  ssize_t len = ::readlink(path.c_str(), to, sizeof to - 1);
  return len > 0 ? std::string(to, static_cast<size_t>(len)) : std::string();
}

std::string hostRealPath(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool hostReadable(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool makeHostDir(const std::string& path, unsigned mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST;
}

bool makeHostSymlink(const std::string& text, const std::string& path) {
  if (::symlink(text.c_str(), path.c_str()) == 0) return true;
  if (errno != EEXIST) return false;
  // Something is there: an entry that is no directory gives way to the
  // link; a directory stays.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  const std::string temp = path + ".crv-link";
  ::unlink(temp.c_str());
  if (::symlink(text.c_str(), temp.c_str()) != 0) return false;
  if (::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool hostLinkOver(const std::string& from, const std::string& to) {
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
  static const locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return made;
}
}  // namespace

Utf8Names::Utf8Names() {
  if (locale_t l = utf8Ctype()) previous_ = ::uselocale(l);
}

Utf8Names::~Utf8Names() {
  if (previous_) ::uselocale(static_cast<locale_t>(previous_));
}

bool sameHostBytes(const std::string& a, const std::string& b) {
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  while (same) {
    char x[65536], y[65536];
    size_t na = std::fread(x, 1, sizeof x, fa), nb = std::fread(y, 1, sizeof y, fb);
    if (na != nb || std::memcmp(x, y, na) != 0) same = false;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

HostCopy copyHostFile(int in, int out) {
  struct stat st {};
  HostCopy result = HostCopy::Done;
  if (::fstat(in, &st) != 0) result = HostCopy::ReadError;
  off_t done = 0;
  bool kernel = true;
  std::vector<char> buf;
  while (result == HostCopy::Done && done < st.st_size) {
    size_t want = static_cast<size_t>(std::min<off_t>(st.st_size - done, off_t{1} << 30));
    ssize_t k;
    if (kernel) {
      off_t pos = done;
      k = ::copy_file_range(in, &pos, out, nullptr, want, 0);
      if (k < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        kernel = false;  // not between these two: through a buffer instead
        continue;
      }
    } else {
      buf.resize(1 << 20);
      k = ::pread(in, buf.data(), std::min(want, buf.size()), done);
      for (ssize_t w = 0; k > 0 && w < k;) {
        ssize_t n = ::write(out, buf.data() + w, static_cast<size_t>(k - w));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          k = -1;
          break;
        }
        w += n;
      }
    }
    if (k < 0 && errno == EINTR) continue;
    if (k < 0)
      result = errno == ENOSPC || errno == EDQUOT ? HostCopy::DiskFull : HostCopy::WriteError;
    if (k <= 0) break;  // an error, or the source got shorter meanwhile
    done += k;
  }
  if (result != HostCopy::Done) return result;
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
  const std::string dir = path.substr(0, slash + 1);
  if (dir != dirPath_) {
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    dirPath_ = dirFd_ >= 0 ? dir : std::string();
  }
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

void HostFileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

HostWriteback::HostWriteback(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

HostWriteback::~HostWriteback() {
  if (fd_ >= 0) ::close(fd_);
}

void HostWriteback::grew(uint64_t written, uint64_t step) {
  if (fd_ < 0 || written - synced_ < step) return;
  ::sync_file_range(fd_, static_cast<off_t>(synced_), static_cast<off_t>(written - synced_),
                    SYNC_FILE_RANGE_WRITE);
  synced_ = written;
}

}  // namespace crv
