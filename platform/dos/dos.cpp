/*
 * Carries out DOS drive, directory, attribute and file-by-name calls on host directories. A path
 * call resolves its DOS path to a host path, tests the result against the DOS rules, makes the
 * host call and turns errno into a DOS code. Critical errors pass through the installed handler on
 * the way. Calls that create, rename or delete entries then report the change to Impl through
 * added and removed. Drives, current directories, attributes kept in memory and open handles all
 * live in that one Impl.
 */
#include "platform/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <list>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos/dos_impl.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/dos/unique_fd.h"
#include "platform/pc/clock.h"
#include "platform/pc/cp437.h"

namespace crv {

using namespace doserr;

// ---- Packed stamps

DosStamp stampFromEpoch(int64_t seconds) {
  DateTime t = epochToLocal(seconds);
  // The packed year has seven bits counted from 1980, so 2107 (1980 + 127) is the last one that
  // fits.
  if (t.year < 1980) t = {1980, 1, 1, 0, 0, 0};
  if (t.year > 2107) t = {2107, 12, 31, 23, 59, 58};
  DosStamp s;
  // Seconds are kept in steps of two: 13:45:31 packs as 26624 + 1440 + 15 = 28079 and reads back
  // as 13:45:30.
  s.time = static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  s.date = static_cast<uint16_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  return s;
}

int64_t epochFromStamp(DosStamp s) {
  DateTime t;
  t.year = 1980 + (s.date >> 9);
  t.month = (s.date >> 5) & 15;
  t.day = s.date & 31;
  t.hour = s.time >> 11;
  t.minute = (s.time >> 5) & 63;
  t.second = (s.time & 31) * 2;
  // An all-zero date word has month 0 and day 0; raising both to 1 makes it 1 January 1980. Values
  // too high, such as month 13, go to localToEpoch as they are.
  if (t.month < 1) t.month = 1;
  if (t.day < 1) t.day = 1;
  return localToEpoch(t);
}

// The handler is told first, but it cannot change the result: not ready (2) comes back as 21,
// kDriveNotReady, with or without a handler.
int Dos::Impl::raise(int number) {
  if (critical) critical(number);
  return 19 + number;
}

// Critical errors are sorted out first, so they reach the handler; `missing` matters only for the
// ordinary ones, where the caller picks the code that suits its call.
int Dos::Impl::fromErrno(int err, int missing) {
  int c = criticalOfErrno(err);
  if (c >= 0) return raise(c);
  return dosCodeOfErrno(err, missing);
}

// The root is looked up at every call, but the access check is repeated only when `seen` no longer
// matches what stat returned. Failures go through raise, so the critical-error handler may run.
// `rootSt` is filled only on success.
int Dos::Impl::checkDrive(int n, struct stat* rootSt) {
  const Drive* d = dos.drive(n);
  if (!d) return kInvalidDrive;
  struct stat st;
  RootSeen& seen = rootSeen[static_cast<size_t>(n)];
  bool ready = ::stat(d->root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (ready && !seen.same(st)) {
    ready = ::access(d->root.c_str(), R_OK | X_OK) == 0;
    // A root that fails the access check is remembered as an empty RootSeen, not with its status,
    // so the failure is not taken for a good look.
    seen = ready
               ? RootSeen{true, st.st_dev, st.st_ino, st.st_mode, st.st_uid, st.st_gid, st.st_ctim}
               : RootSeen{};
  }
  if (!ready) return raise(critical::kNotReady);
  if (rootSt) *rootSt = st;
  return kOk;
}

// Every failure gives a default DosAttrib, but only ENOTSUP sets `unsupported`. A file that merely
// has no attribute stored therefore still counts as one that can take it.
DosAttrib Dos::Impl::readXattr(const std::string& host, bool& unsupported) {
  unsupported = false;
  char buf[256];
  ssize_t n = ::getxattr(host.c_str(), kAttrXattr, buf, sizeof buf);
  if (n < 0) {
    if (errno == ENOTSUP) unsupported = true;
    return {};
  }
  return parseDosAttrib(std::string(buf, static_cast<size_t>(n)));
}

// The directory and read-only bits come from the host mode; hidden, system and archive come from
// memAttrs, else from the extended attribute, else from defaults. A plain file of mode 0444 with
// nothing stored gives 21h. `noXattr` works both ways: once set, it spares later calls sharing it
// the attribute read.
uint8_t Dos::Impl::attrsOf(int drive, const std::string& host, const struct stat& st,
                           bool& noXattr) {
  bool dir = S_ISDIR(st.st_mode);
  uint8_t a = dir ? attr::kDirectory : 0;
  if (!dir && !(st.st_mode & S_IWUSR)) a |= attr::kReadOnly;
  uint8_t hsa = dir ? 0 : attr::kArchive;
  bool stored = false;
  auto mem = memAttrs.find(host);
  if (mem != memAttrs.end()) {
    hsa = mem->second;
    stored = true;
  } else if (!noXattr) {
    bool unsupported = false;
    DosAttrib v = readXattr(host, unsupported);
    if (v.present) hsa = v.attrs & (attr::kHidden | attr::kSystem | attr::kArchive);
    stored = v.present;
    if (unsupported) noXattr = true;
  }
  // A dot name is the host's hidden file: Hidden, as long as no attributes
  // were stored for it (clearing the bit stores them).
  const Drive* d = dos.drive(drive);
  if (!stored && (!d || d->dotFiles != DotFiles::Shown)) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the test falls on the start of
    // the name.
    size_t slash = host.rfind('/');
    if (host.compare(slash + 1, 1, ".") == 0) hsa |= attr::kHidden;
  }
  return static_cast<uint8_t>(a | hsa);
}

bool Dos::Impl::entryAttrs(Listing& l, size_t i, struct stat& st, uint8_t& a) {
  // The first call follows a link; the second takes the link itself, so that one with no reachable
  // target still has a status.
  if (::fstatat(l.dirfd, l.host[i].c_str(), &st, 0) != 0 &&
      ::fstatat(l.dirfd, l.host[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  std::string host = joinHost(l.dir, l.host[i]);
  if (!linkAllowed(l.drive, host, l.dtype[i])) return false;
  a = attrsOf(l.drive, host, st, l.noXattr);
  return true;
}

int Dos::Impl::storeHsa(const std::string& host, uint8_t hsa) {
  bool unsupported = false;
  // The old value is read first because encodeDosAttrib builds the new blob from it and the new
  // bits.
  DosAttrib old = readXattr(host, unsupported);
  if (!unsupported) {
    std::string blob = encodeDosAttrib(old, hsa);
    if (::setxattr(host.c_str(), kAttrXattr, blob.data(), blob.size(), 0) == 0) {
      // attrsOf prefers the copy in memory, so a leftover one would hide the value just stored.
      memAttrs.erase(host);
      return kOk;
    }
    if (errno != ENOTSUP) return fromErrno(errno);
  }
  // Where the file system has no extended attributes, the bits last only as long as this object.
  memAttrs[host] = hsa & (attr::kHidden | attr::kSystem | attr::kArchive);
  return kOk;
}

// Only a stored value needs the bit added: with none, attrsOf already reports archive for a file.
void Dos::Impl::markArchive(const std::string& host) {
  auto mem = memAttrs.find(host);
  if (mem != memAttrs.end()) {
    mem->second |= attr::kArchive;
    return;
  }
  bool unsupported = false;
  DosAttrib v = readXattr(host, unsupported);
  if (v.present && !(v.attrs & attr::kArchive)) storeHsa(host, v.attrs | attr::kArchive);
}

// ---- Dos

Dos::Dos(std::vector<Drive> drives, int currentDrive) : impl_(std::make_unique<Impl>(*this)) {
  impl_->drives = std::move(drives);
  std::sort(impl_->drives.begin(), impl_->drives.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  // Letters go to upper case because drive() matches by letter - 'A'. Roots lose their trailing
  // slashes because later checks compare host paths with them as text; a root of "/" keeps its
  // slash.
  for (auto& d : impl_->drives) {
    d.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d.letter)));
    while (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();
  }
  // An unmapped start drive gives way to the first one mapped; with no drives at all the number is
  // 2, which stays invalid.
  impl_->current = driveValid(currentDrive)
                       ? currentDrive
                       : (impl_->drives.empty() ? 2 : impl_->drives[0].letter - 'A');
}

// Handles left open are closed while Impl still exists, since close works on it and may have
// buffered bytes to write.
Dos::~Dos() {
  for (int h = kFirstHandle; h < kFirstHandle + kMaxHandles; ++h)
    if (impl_->handle(h)) close(h);
}

int Dos::currentDrive() const {
  return impl_->current;
}

const Drive* Dos::drive(int n) const {
  for (auto& d : impl_->drives)
    if (d.letter - 'A' == n) return &d;
  return nullptr;
}

void Dos::setLabel(int n, const std::string& label) {
  for (auto& d : impl_->drives)
    if (d.letter - 'A' == n) d.label = label.substr(0, 11);
}

int Dos::selectDrive(int n) {
  if (driveValid(n)) impl_->current = n;
  return 26;
}

bool Dos::driveReady(int n) const {
  const Drive* d = drive(n);
  struct stat st;
  // rootReady is given no Impl, so unlike checkDrive this probe calls no critical-error handler.
  return d && rootReady(*d, st);
}

bool Dos::mediaReadable(int n) const {
  if (!driveReady(n)) return false;
  UniqueDir d(::opendir(drive(n)->root.c_str()));
  if (!d) return false;
  // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells an
  // empty directory from an unreadable one.
  errno = 0;
  ::readdir(d.get());
  return errno == 0;
}

int Dos::freeSpace(int n, DiskFree& out) {
  out = DiskFree{};
  int rc = impl_->checkDrive(n);
  if (rc) return rc;
  struct statvfs vs;
  if (::statvfs(drive(n)->root.c_str(), &vs) != 0) return impl_->fromErrno(errno, kInvalidDrive);
  uint64_t frsize = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
  out.bytesPerSector = 512;
  // Fragments of 4096 bytes give 8 sectors per cluster. Fragments of 256 bytes still give 1, and
  // the counts below are scaled to match: 1000 blocks become 500 clusters.
  out.sectorsPerCluster = std::max<uint64_t>(1, frsize / 512);
  uint64_t cluster = out.sectorsPerCluster * 512;
  out.totalClusters = static_cast<uint64_t>(vs.f_blocks) * frsize / cluster;
  // f_bavail leaves out the blocks reserved for the superuser, so the figure is what an ordinary
  // program can fill.
  out.freeClusters = static_cast<uint64_t>(vs.f_bavail) * frsize / cluster;
  if (drive(n)->capacity) limitToCapacity(drive(n)->root, drive(n)->capacity, out);
  return kOk;
}

int Dos::getCurrentDir(int drv, std::string& path) {
  int n = drv == 0 ? impl_->current : drv - 1;
  if (!driveValid(n)) return kInvalidDrive;
  path.clear();
  for (auto& p : impl_->cwd[static_cast<size_t>(n)]) path += (path.empty() ? "" : "\\") + p;
  return kOk;
}

int Dos::changeDir(const std::string& path) {
  Impl::Walk w;
  int rc = impl_->walk(path, w);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  std::vector<std::string> parts = w.dosParts;
  // With no last component the directories walked are already the answer. Otherwise the name is
  // resolved and its listed form is stored, so cwd holds names as the listing gives them, not as
  // typed. Any failure returns before cwd is touched.
  if (!w.last.empty()) {
    Resolved r;
    rc = impl_->resolve(path, r);
    if (rc) return rc;
    if (!r.exists || !r.isDir || !r.device.empty()) return kPathNotFound;
    parts.push_back(r.dos.substr(r.dos.rfind('\\') + 1));
  }
  impl_->cwd[static_cast<size_t>(w.drive)] = parts;
  return kOk;
}

int Dos::makeDir(const std::string& path) {
  impl_->flushAll();
  Resolved r;
  int rc = impl_->resolve(path, r);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (r.exists || hasWildcards(r.dos)) return kAccessDenied;
  std::string name = r.dos.substr(r.dos.rfind('\\') + 1);
  if (!isValid83(name)) return kPathNotFound;
  // The process's umask narrows 0777.
  if (::mkdir(r.host.c_str(), 0777) != 0) return impl_->fromErrno(errno, kPathNotFound);
  impl_->added(r, true);
  return kOk;
}

int Dos::removeDir(const std::string& path) {
  Resolved r;
  int rc = impl_->resolve(path, r);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!r.exists || !r.isDir || !r.device.empty()) return kPathNotFound;
  if (r.host == drive(r.drive)->root) return kAccessDenied;
  // A directory that is some drive's current directory (or holds it) stays.
  for (int n = 0; n < 26; ++n) {
    if (!driveValid(n)) continue;
    std::string cur = impl_->dosText(n, impl_->cwd[static_cast<size_t>(n)]);
    // The added backslash makes the match stop at a whole component: a drive standing in C:\A\B
    // keeps C:\A from being removed, one in C:\AB does not.
    if (cur == r.dos || cur.compare(0, r.dos.size() + 1, r.dos + "\\") == 0)
      return kCurrentDirectory;
  }
  HostStat st;
  const bool link = hostEntry(r.host, st) && st.link;
  // rmdir refuses a symbolic link even when it leads to a directory, so a link needs unlink.
  if ((link ? ::unlink(r.host.c_str()) : ::rmdir(r.host.c_str())) != 0)
    return impl_->fromErrno(errno, kPathNotFound);
  impl_->removed(r);
  return kOk;
}

bool Dos::isLink(const std::string& path) {
  Resolved r;
  HostStat st;
  return impl_->resolve(path, r) == kOk && r.exists && r.device.empty() && hostEntry(r.host, st) &&
         st.link;
}

bool Dos::enterHostDir(const std::string& hostDir) {
  std::string real = hostRealPath(hostDir);
  if (real.empty()) return false;
  int best = -1;
  size_t bestLen = 0;
  std::string bestRoot;
  for (auto& d : impl_->drives) {
    std::string root = hostRealPath(d.root);
    if (root.empty() || !under(real, root)) continue;
    // The deepest root wins: with C on /home and D on /home/data, the directory /home/data/x
    // belongs to D. Both sides are real paths, so links on the way do not spoil the comparison.
    if (best < 0 || root.size() > bestLen) {
      best = d.letter - 'A';
      bestLen = root.size();
      bestRoot = root;
    }
  }
  if (best < 0) return false;
  std::vector<std::string> parts;
  std::string dir = drive(best)->root;
  std::string rest = real.substr(bestRoot.size());
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t next = rest.find('/', pos + 1);
    std::string name =
        rest.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    pos = next == std::string::npos ? rest.size() : next;
    if (name.empty()) continue;
    std::shared_ptr<Listing> l;
    // Each level is looked up in its parent's listing because cwd needs the 8.3 alias, not the
    // host name.
    if (impl_->listing(best, dir, l)) return false;
    size_t i = l->findHost(name);
    if (i == std::string::npos) return false;
    parts.push_back(l->alias[i]);
    dir = joinHost(dir, name);
  }
  // Set only after the whole walk has succeeded, so a failure leaves drive and directory as they
  // were.
  impl_->current = best;
  impl_->cwd[static_cast<size_t>(best)] = parts;
  return true;
}

// ---- Attributes

// The entry whose attributes are read or set: one existing file or
// directory, never a device, a pattern or a drive's root.
int Dos::attributeTarget(const std::string& path, Resolved& r, struct stat& st) {
  impl_->flushAll();
  int rc = impl_->resolve(path, r);
  if (rc) return rc;
  if (!r.device.empty() || hasWildcards(r.dos)) return kFileNotFound;
  if (r.host == drive(r.drive)->root) return kPathNotFound;
  if (!r.exists || ::stat(r.host.c_str(), &st) != 0) return kFileNotFound;
  return kOk;
}

int Dos::getAttributes(const std::string& path, uint8_t& attrs) {
  attrs = 0;
  Resolved r;
  struct stat st;
  if (int rc = attributeTarget(path, r, st)) return rc;
  bool noXattr = false;
  attrs = impl_->attrsOf(r.drive, r.host, st, noXattr);
  return kOk;
}

int Dos::setAttributes(const std::string& path, uint8_t attrs) {
  Resolved r;
  struct stat st;
  if (int rc = attributeTarget(path, r, st)) return rc;
  if (attrs & (attr::kVolume | attr::kDirectory)) return kAccessDenied;
  // For a directory the read-only bit is neither applied nor stored, and attrsOf does not report
  // it.
  if (!S_ISDIR(st.st_mode)) {
    mode_t m = st.st_mode & 07777;
    // Setting read-only clears all three write bits, while clearing it gives back only the
    // owner's: 0664 becomes 0444 and then 0644. An unchanged mode skips chmod, which the host
    // refuses to anyone but the owner.
    mode_t want = (attrs & attr::kReadOnly) ? (m & ~mode_t{0222}) : (m | S_IWUSR);
    if (want != m && ::chmod(r.host.c_str(), want) != 0) return impl_->fromErrno(errno);
  }
  return impl_->storeHsa(r.host, attrs & (attr::kHidden | attr::kSystem | attr::kArchive));
}

// ---- Files by name

// The two names of a rename: an existing entry, and a name on its drive.
int Dos::Impl::resolvePair(const std::string& from, const std::string& to, Resolved& a,
                           Resolved& b) {
  flushAll();
  int rc = resolve(from, a);
  if (rc) return rc;
  if (!a.device.empty() || !a.exists || hasWildcards(a.dos)) return kFileNotFound;
  rc = resolve(to, b);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  // This compares drive letters, not host file systems; a mount point inside one drive is left for
  // the host's rename to refuse.
  return a.drive == b.drive ? kOk : kNotSameDevice;
}

int Dos::rename(const std::string& from, const std::string& to) {
  Resolved a, b;
  int rc = impl_->resolvePair(from, to, a, b);
  if (rc) return rc;
  if (!b.device.empty() || b.exists || hasWildcards(b.dos)) return kAccessDenied;
  if (!isValid83(b.dos.substr(b.dos.rfind('\\') + 1))) return kPathNotFound;
  if (a.host == drive(a.drive)->root) return kAccessDenied;
  // DOS renames a directory in place only.
  if (a.isDir && hostParent(a.host) != hostParent(b.host)) return kAccessDenied;
  // RENAME_NOREPLACE makes the host itself refuse a name that has appeared since the exists check.
  // Where the flag is not supported (EINVAL, ENOSYS), an access test and a plain rename take its
  // place.
  if (::renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, b.host.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return impl_->fromErrno(errno, kPathNotFound);
    if (::access(b.host.c_str(), F_OK) == 0) return kAccessDenied;
    if (::rename(a.host.c_str(), b.host.c_str()) != 0)
      return impl_->fromErrno(errno, kPathNotFound);
  }
  // Attributes in memory are keyed by host path and must be moved by hand; extended attributes
  // travel with the file.
  auto mem = impl_->memAttrs.find(a.host);
  if (mem != impl_->memAttrs.end()) {
    impl_->memAttrs[b.host] = mem->second;
    impl_->memAttrs.erase(a.host);
  }
  impl_->removed(a);
  impl_->added(b, a.isDir);
  return kOk;
}

int Dos::replace(const std::string& from, const std::string& to) {
  Resolved a, b;
  int rc = impl_->resolvePair(from, to, a, b);
  if (rc) return rc;
  if (a.isDir) return kFileNotFound;
  if (!b.device.empty() || b.isDir) return kAccessDenied;
  if (b.exists) {
    struct stat st;
    // The host's rename asks for write permission on the directory, not on the file it replaces,
    // so a read-only target has to be refused here.
    if (::stat(b.host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return kAccessDenied;
  }
  if (::rename(a.host.c_str(), b.host.c_str()) != 0) return impl_->fromErrno(errno, kPathNotFound);
  // Syncing the directory makes the new name last through a crash. The file's own data is not
  // synced here, and a failure goes unreported because the rename has already happened.
  if (UniqueFd dir(::open(hostParent(b.host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
    ::fsync(dir.get());
  impl_->removed(a);
  if (!b.exists) impl_->added(b, false);
  return kOk;
}

int Dos::remove(const std::string& path) {
  impl_->flushAll();
  Resolved r;
  int rc = impl_->resolve(path, r);
  if (rc) return rc;
  if (!r.device.empty() || !r.exists || hasWildcards(r.dos)) return kFileNotFound;
  struct stat st;
  if (::stat(r.host.c_str(), &st) != 0) return impl_->fromErrno(errno);
  // unlink ignores the file's own mode, so DOS's refusal to delete a read-only file is made here.
  if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kAccessDenied;
  if (::unlink(r.host.c_str()) != 0) return impl_->fromErrno(errno);
  // A later file of the same name would otherwise take over these attributes.
  impl_->memAttrs.erase(r.host);
  impl_->removed(r);
  return kOk;
}

Dos::CriticalHandler Dos::setCriticalHandler(CriticalHandler handler) {
  // The old handler is moved out and handed back, so a caller can put it in place again
  // afterwards.
  CriticalHandler old = std::move(impl_->critical);
  impl_->critical = std::move(handler);
  return old;
}

void Dos::dropCaches() {
  impl_->forgetAll();
}

}  // namespace crv
