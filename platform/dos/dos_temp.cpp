// Pins, which tell whether a name still means the file it meant, and files
// put in place whole: temporary files beside their targets, renamed over
// them in one step, new files copied in under their host names, and files
// moved into another directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos_impl.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/dos/unique_fd.h"

namespace crv {

using namespace doserr;

// ---- Pins

namespace {
// An entry as the listing updates need it: drive and host path.
Resolved hostEntry(int drive, const std::string& host) {
  Resolved r;
  r.drive = drive;
  r.host = host;
  return r;
}

// The identity of a host entry itself (a link is not followed).
bool entryId(const std::string& host, dev_t& dev, ino_t& ino, int64_t& born) {
  struct statx sx;
  if (host.empty() ||
      ::statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0)
    return false;
  dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  ino = sx.stx_ino;
  born = (sx.stx_mask & STATX_BTIME)
             ? static_cast<int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec
             : 0;
  return true;
}
}  // namespace

int Dos::entryNamed(const std::string& dir, const std::string& hostName, std::string& path) {
  impl_->flushAll();
  path.clear();
  Resolved r;
  int rc = impl_->resolve(dir, r);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!r.exists || !r.isDir || !r.device.empty()) return kPathNotFound;
  std::shared_ptr<Listing> l;
  if ((rc = impl_->listing(r.drive, r.host, l))) return rc;
  size_t i = l->findHost(hostName);
  if (i == std::string::npos) {
    // Made behind the listing's back within its clock tick: read it again.
    l.reset();
    impl_->dropCachedDir(r.drive, r.host);
    if ((rc = impl_->listing(r.drive, r.host, l))) return rc;
    i = l->findHost(hostName);
  }
  if (i == std::string::npos) return kFileNotFound;
  path = r.dos.back() == '\\' ? r.dos + l->alias[i] : r.dos + "\\" + l->alias[i];
  return kOk;
}

int Dos::pin(const std::string& path, Pin& out) {
  impl_->flushAll();
  out = Pin{};
  out.dos = path;
  Resolved r;
  if (int rc = impl_->resolve(path, r)) return rc;
  out.host = r.host;
  out.exists = r.exists && r.device.empty() && entryId(r.host, out.dev, out.ino, out.born);
  return kOk;
}

bool sameEntry(const Pin& a, const Pin& b) {
  if (a.host != b.host || a.exists != b.exists) return false;
  return !a.exists || (a.dev == b.dev && a.ino == b.ino && a.born == b.born);
}

bool Dos::pinHolds(const Pin& p) {
  Pin now;
  return pin(p.dos, now) == kOk && sameEntry(now, p);
}

// ---- Temporary files

namespace {
constexpr const char* kTempExt = ".$$$";
bool upperLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
}  // namespace

// Every program of ours names its temporary files "CRV", two letters of
// its own and a number, so that whichever writes next in a directory
// clears what a killed one left there.
bool isTempName(const std::string& n) {
  return n.size() == 12 && n.compare(0, 3, "CRV") == 0 && upperLetter(n[3]) && upperLetter(n[4]) &&
         n.compare(8, 4, kTempExt) == 0 &&
         std::all_of(n.begin() + 5, n.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// A write lock on the whole file, for as long as the descriptor is open; a
// killed program's lock goes with it.
bool lockWhole(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}
}  // namespace

int Dos::createTemp(const std::string& beside, int& h, const char* stem) {
  impl_->flushAll();
  h = 0;
  if (!isTempName(std::string(stem) + "000" + kTempExt)) return kAccessDenied;
  Resolved r;
  int rc = impl_->resolve(beside, r);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!r.device.empty()) return kAccessDenied;
  const std::string dir = hostParent(r.host);
  // The listing as cached: a temporary file left by a kill is older than
  // it, and one it misses is found by a later call.
  std::shared_ptr<Listing> l;
  if ((rc = impl_->listing(r.drive, dir, l))) return rc;
  // Left by a program that was killed while writing: nobody holds them.
  std::vector<std::string> stale;
  for (size_t i : l->tempEntries()) stale.push_back(l->host[i]);
  for (auto& name : stale) {
    std::string host = joinHost(dir, name);
    const UniqueFd fd(::open(host.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) continue;
    struct stat a, b;
    if (lockWhole(fd.get()) && ::fstat(fd.get(), &a) == 0 && ::lstat(host.c_str(), &b) == 0 &&
        a.st_ino == b.st_ino && ::unlink(host.c_str()) == 0)
      impl_->removed(hostEntry(r.drive, host));
  }
  for (int k = 0; k < 1000; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d%s", stem, k, kTempExt);
    Resolved t = hostEntry(r.drive, joinHost(dir, name));
    UniqueFd fd(::open(t.host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && errno == EEXIST) continue;
    if (!fd) return impl_->fromErrno(errno, kPathNotFound);
    // Another program cleaning up may have taken the new file for a stale
    // one before it was locked: then it is no longer under its name.
    struct stat a, b;
    if (!lockWhole(fd.get()) || ::fstat(fd.get(), &a) != 0 || ::lstat(t.host.c_str(), &b) != 0 ||
        a.st_ino != b.st_ino)
      continue;
    auto f = std::make_unique<Handle>();
    f->fd = fd.release();
    f->mode = openmode::kReadWrite;
    f->host = t.host;
    f->dev = a.st_dev;
    f->ino = a.st_ino;
    f->archived = true;
    f->temp = true;
    f->drive = r.drive;
    if ((rc = impl_->install(std::move(f), h))) {
      ::unlink(t.host.c_str());
      return rc;
    }
    impl_->added(t, false);
    return kOk;
  }
  return kAccessDenied;
}

int Dos::hostFd(int h) {
  Handle* f = impl_->handle(h);
  if (!f) return -1;
  impl_->flush(*f);
  return f->fd;
}

void Dos::discardTemp(int h) {
  Handle* f = impl_->handle(h);
  if (!f || !f->temp) return;
  Resolved t = hostEntry(f->drive, f->host);
  ::unlink(f->host.c_str());  // while still locked: nobody else can take it
  ::close(f->fd);
  impl_->memAttrs.erase(t.host);
  impl_->release(h);
  impl_->removed(t);
}

int Dos::finishTemp(int h, const std::string& target, const std::string& hostName,
                    const Pin* expect, bool durable) {
  Handle* f = impl_->handle(h);
  if (!f || !f->temp) return kInvalidHandle;
  auto fail = [&](int rc) {
    discardTemp(h);
    return rc;
  };
  int rc = impl_->flush(*f);
  if (!rc && f->lost) rc = kDiskFull;
  if (rc) return fail(rc);
  Resolved r;
  if ((rc = impl_->resolve(target, r))) return fail(rc == kFileNotFound ? kPathNotFound : rc);
  if (!r.device.empty() || hasWildcards(r.dos)) return fail(kAccessDenied);
  std::string dest = hostName.empty() ? r.host : joinHost(hostParent(r.host), hostName);
  if (hostParent(dest) != hostParent(f->host) || hostName.find('/') != std::string::npos)
    return fail(kAccessDenied);
  // A new name must be one DOS can list; a kept host name is listed already.
  if (hostName.empty() && !r.exists && !isValid83(r.dos.substr(r.dos.rfind('\\') + 1)))
    return fail(kPathNotFound);
  struct stat st, followed;
  bool exists = ::lstat(dest.c_str(), &st) == 0;
  if (exists) {
    bool reached = ::stat(dest.c_str(), &followed) == 0;
    if (S_ISDIR(st.st_mode) || (reached && S_ISDIR(followed.st_mode))) return fail(kAccessDenied);
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return fail(kAccessDenied);
    // A file this program holds open denying writes (the source of a copy
    // onto itself) is not replaced either.
    if (reached && impl_->shareConflict(followed.st_dev, followed.st_ino, openmode::kReadWrite))
      return fail(kSharingViolation);
  }
  if (expect) {
    Pin now;
    now.host = dest;
    now.exists = entryId(dest, now.dev, now.ino, now.born);
    if (!sameEntry(now, *expect)) return fail(kAccessDenied);
  }
  // Replacing a file: its new data must be on disk before the name points
  // at it, or a crash could leave an empty file where the old one was.
  if ((exists || durable) && ::fdatasync(f->fd) != 0 && errno != EINVAL)
    return fail(impl_->fromErrno(errno));
  if (::rename(f->host.c_str(), dest.c_str()) != 0)
    return fail(impl_->fromErrno(errno, kPathNotFound));
  Resolved t = hostEntry(f->drive, f->host), d = hostEntry(r.drive, dest);
  auto mem = impl_->memAttrs.find(t.host);
  if (mem != impl_->memAttrs.end()) {
    impl_->memAttrs[dest] = mem->second;
    impl_->memAttrs.erase(mem);
  }
  rc = ::close(f->fd) == 0 ? kOk : impl_->fromErrno(errno);
  impl_->release(h);
  // A file system that reports a lost write only at close (a network
  // file system, a quota): a new file that is incomplete does not stay
  // under its name. (A replaced file's data was synced before the rename.)
  if (rc && !exists) ::unlink(dest.c_str());
  if (durable) {
    const UniqueFd dir(::open(hostParent(dest).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir && ::fsync(dir.get()) != 0 && !rc) rc = impl_->fromErrno(errno);
  }
  impl_->removed(t);
  if (!exists && !rc) impl_->added(d, false);
  return rc;
}

int Dos::copyNew(const std::string& srcHost, const std::string& destDir,
                 const std::string& hostName) {
  if (hostName.empty() || hostName.find('/') != std::string::npos || hostName == "." ||
      hostName == "..")
    return kAccessDenied;
  auto& c = impl_->copyDir;
  struct stat st;
  // The destination resolved once for a run of copies into it; each copy
  // checks that its host path is still the directory held open.
  if (c.fd < 0 || c.dos != destDir) {
    Resolved r;
    if (int rc = impl_->resolve(destDir, r)) return rc == kFileNotFound ? kPathNotFound : rc;
    if (!r.exists || !r.isDir || !r.device.empty()) return kPathNotFound;
    if (c.fd >= 0) ::close(c.fd);
    c = {};
    c.fd = ::open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (c.fd < 0) return impl_->fromErrno(errno, kPathNotFound);
    c.dos = destDir;
    c.host = r.host;
    c.drive = r.drive;
  }
  if (::stat(c.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
  struct stat held;
  if (::fstat(c.fd, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
    ::close(c.fd);
    c = {};
    return copyNew(srcHost, destDir, hostName);
  }
  const int in = ::open(srcHost.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return kFileNotFound;
  const int out = ::openat(c.fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? kInvalidFunction
                                                                     : impl_->fromErrno(errno);
  }
  const HostCopy copied = copyHostFile(in, out);
  ::close(in);
  int rc = kOk;
  if (copied == HostCopy::ReadError)
    rc = kFileNotFound;
  else if (copied == HostCopy::DiskFull)
    rc = kDiskFull;
  else if (copied != HostCopy::Done)
    rc = kAccessDenied;
  if (!rc) {
    // Named through the descriptor's entry in /proc: naming it by the
    // descriptor alone takes a privilege a user does not have.
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    if (::linkat(AT_FDCWD, self.c_str(), c.fd, hostName.c_str(), AT_SYMLINK_FOLLOW) != 0)
      rc = errno == EEXIST                      ? kFileExists
           : errno == ENOSPC || errno == EDQUOT ? kDiskFull
           : errno == ENOENT                    ? kInvalidFunction  // no /proc
                                                : impl_->fromErrno(errno);
  }
  // A file system that reports a lost write only at close: the new name
  // does not stay on an incomplete file.
  if (::close(out) != 0 && !rc) {
    rc = impl_->fromErrno(errno);
    ::unlinkat(c.fd, hostName.c_str(), 0);
    return rc;
  }
  if (!rc) impl_->added(hostEntry(c.drive, joinHost(c.host, hostName)), false);
  return rc;
}

int Dos::moveInto(const std::string& file, const std::string& destDir) {
  impl_->flushAll();
  Resolved a, d;
  int rc = impl_->resolve(file, a);
  if (rc) return rc;
  if (!a.device.empty() || !a.exists || a.isDir || hasWildcards(a.dos)) return kFileNotFound;
  if ((rc = impl_->resolve(destDir, d))) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!d.exists || !d.isDir || !d.device.empty()) return kPathNotFound;
  struct stat src, into, from;
  // What a copy would not have made the same, or the delete not removed:
  // the copy route handles it, and fails where it fails.
  if (::lstat(a.host.c_str(), &src) != 0) return impl_->fromErrno(errno);
  if (!S_ISREG(src.st_mode) || src.st_nlink != 1 || !(src.st_mode & S_IWUSR)) return kAccessDenied;
  if (::stat(d.host.c_str(), &into) != 0) return impl_->fromErrno(errno, kPathNotFound);
  if (into.st_dev != src.st_dev) return kNotSameDevice;
  if (::stat(hostParent(a.host).c_str(), &from) != 0) return impl_->fromErrno(errno);
  if (from.st_dev == into.st_dev && from.st_ino == into.st_ino) return kAccessDenied;
  const std::string dest = joinHost(d.host, a.hostName());
  struct stat old;
  const bool exists = ::lstat(dest.c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR))) return kAccessDenied;
  if (exists && impl_->shareConflict(old.st_dev, old.st_ino, openmode::kReadWrite))
    return kSharingViolation;
  // A copy is a new file, archived and nothing else: the bit is set before
  // the rename, so that a kill between the two leaves no more than a source
  // marked as changed.
  auto mem = impl_->memAttrs.find(a.host);
  if (mem != impl_->memAttrs.end()) {
    mem->second = attr::kArchive;
  } else {
    bool unsupported = false;
    DosAttrib v = impl_->readXattr(a.host, unsupported);
    if (v.present &&
        (v.attrs & (attr::kHidden | attr::kSystem | attr::kArchive)) != attr::kArchive &&
        (rc = impl_->storeHsa(a.host, attr::kArchive)))
      return rc;
  }
  if (::rename(a.host.c_str(), dest.c_str()) != 0)
    return errno == EXDEV ? kNotSameDevice : impl_->fromErrno(errno, kPathNotFound);
  mem = impl_->memAttrs.find(a.host);
  if (mem != impl_->memAttrs.end()) {
    impl_->memAttrs[dest] = mem->second;
    impl_->memAttrs.erase(a.host);
  } else if (exists) {
    impl_->memAttrs.erase(dest);
  }
  impl_->removed(a);
  if (!exists) impl_->added(hostEntry(d.drive, dest), false);
  return kOk;
}
}  // namespace crv
