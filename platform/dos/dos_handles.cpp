/*
 * Keeps numbered DOS file handles over host descriptors, with one buffer per handle that holds
 * either read-ahead or write-behind data. Opening or creating resolves the DOS path, applies the
 * permission and sharing rules, opens the host file and installs the handle in a free slot. Reads
 * and writes work at the handle's own position, so the host's file offset plays no part. Small
 * writes wait in the buffer until a read, a seek elsewhere followed by a write, a commit, a close
 * or a by-name service pushes them out. Handles on the same file are found by device and inode,
 * and a write first brings the others in step.
 */
#include "platform/dos/dos_impl.h"
#include "platform/dos/unique_fd.h"

namespace crv {

using namespace doserr;

// Valid numbers run from 5, slot 0, to 254, slot 249. A free slot gives null just as a number out
// of range does, which callers turn into kInvalidHandle. The table keeps ownership, so the pointer
// dies with release.
Handle* Dos::Impl::handle(int h) {
  if (h < kFirstHandle || h >= kFirstHandle + kMaxHandles) return nullptr;
  return handles[static_cast<size_t>(h - kFirstHandle)].get();
}

// Leaves the buffer empty whatever happens, so a clean handle loses its read-ahead here and a
// failed write is not tried again. The lost flag is what remembers the failure for close and
// commit.
int Dos::Impl::flush(Handle& f) {
  if (!f.dirty || f.bufLen == 0) {
    f.dirty = false;
    f.bufLen = 0;
    return kOk;
  }
  size_t done = 0;
  int rc = kOk;
  while (done < f.bufLen) {
    ssize_t n = ::pwrite(f.fd, f.buf.data() + done, f.bufLen - done,
                         static_cast<off_t>(f.bufStart + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      rc = fromErrno(errno);
      break;
    }
    if (n == 0) {
      rc = kDiskFull;
      break;
    }
    // A short pwrite is not an error: the loop goes on from the first byte not yet written.
    done += static_cast<size_t>(n);
  }
  if (rc) f.lost = true;
  f.dirty = false;
  f.bufLen = 0;
  return rc;
}

void Dos::Impl::syncOthers(const Handle& f) {
  auto it = sharers.find({f.dev, f.ino});
  // A count below 2 means this handle is alone on the file, which spares a scan of all slots on
  // every write. Devices are not counted and also stop here.
  if (it == sharers.end() || it->second < 2) return;
  for (auto& o : handles)
    if (o && o.get() != &f && o->dev == f.dev && o->ino == f.ino) {
      // The result is dropped because the failure belongs to the other handle: its lost flag makes
      // its own commit or close report it.
      flush(*o);
      o->bufLen = 0;
    }
}

void Dos::Impl::flushAll() {
  for (auto& o : handles)
    if (o && o->dirty) flush(*o);
}

// The test runs both ways: what the open handles deny against the access wanted, and what the
// newcomer denies against the access they have. A deny-write request thus fails if someone already
// has the file open for writing, even where that handle denies nothing.
bool Dos::Impl::shareConflict(dev_t dev, ino_t ino, uint8_t mode) {
  auto denies = [](int share, bool& r, bool& w) {
    r = share == openmode::kDenyAll || share == openmode::kDenyRead;
    w = share == openmode::kDenyAll || share == openmode::kDenyWrite;
  };
  Handle want;
  want.mode = mode;
  bool wr, ww;
  denies(want.share(), wr, ww);
  for (auto& o : handles) {
    if (!o || o->dev != dev || o->ino != ino) continue;
    bool orr, ow;
    denies(o->share(), orr, ow);
    if ((orr && want.reads()) || (ow && want.writes()) || (wr && o->reads()) || (ww && o->writes()))
      return true;
  }
  return false;
}

// Takes ownership of the handle and its descriptor, and uses the lowest free slot. With no slot
// left the descriptor is closed here, so callers have nothing to clean up.
int Dos::Impl::install(std::unique_ptr<Handle> f, int& h) {
  for (size_t i = 0; i < handles.size(); ++i)
    if (!handles[i]) {
      // Counted before the move, which leaves f empty.
      if (!f->host.empty()) ++sharers[{f->dev, f->ino}];
      handles[i] = std::move(f);
      h = kFirstHandle + static_cast<int>(i);
      return kOk;
    }
  ::close(f->fd);
  return kTooManyOpenFiles;
}

// Expects a number that handle() has just accepted, as the slot is not checked. The descriptor is
// not closed here, so close does that first.
void Dos::Impl::release(int h) {
  auto& slot = handles[static_cast<size_t>(h - kFirstHandle)];
  if (!slot->host.empty()) {
    auto it = sharers.find({slot->dev, slot->ino});
    if (it != sharers.end() && --it->second <= 0) sharers.erase(it);
  }
  slot.reset();
}

int Dos::Impl::openDevice(const Resolved& r, uint8_t mode, int& h) {
  auto f = std::make_unique<Handle>();
  f->mode = mode;
  if (r.device == "CON") {
    if (!dos.conOut) return kAccessDenied;
    // The console has no descriptor: fd stays -1, and write sends its data to conOut instead.
    f->con = true;
  } else if (r.device == "NUL") {
    f->fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (f->fd < 0) return fromErrno(errno);
  } else {
    return kAccessDenied;  // no printers or serial ports here
  }
  return install(std::move(f), h);
}

int Dos::Impl::openHost(const Resolved& r, int flags, uint8_t mode, int& h) {
  int fd = ::open(r.host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return fromErrno(errno);
  struct stat st;
  ::fstat(fd, &st);
  auto f = std::make_unique<Handle>();
  f->fd = fd;
  f->mode = mode;
  f->host = r.host;
  // Device and inode identify the file however its path was spelled, so two names of one file
  // still meet in the sharing checks.
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  return install(std::move(f), h);
}

int Dos::Impl::create(const std::string& path, uint8_t attrs, int& h, bool exclusive) {
  // Write-behind must reach the files before the truncation below, or old data could land in the
  // emptied file later.
  flushAll();
  Resolved r;
  int rc = resolve(path, r);
  // A missing last part is no error here, as r.exists tells of it.
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!r.device.empty()) {
    if (exclusive) return kFileExists;
    return openDevice(r, openmode::kReadWrite, h);
  }
  if (hasWildcards(r.dos)) return kPathNotFound;
  if (r.exists) {
    if (exclusive) return kFileExists;
    struct stat st;
    if (::stat(r.host.c_str(), &st) != 0) return fromErrno(errno);
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR) || sharedOutside(r.drive, st))
      return kAccessDenied;
    if (shareConflict(st.st_dev, st.st_ino, openmode::kReadWrite)) return kSharingViolation;
  } else {
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken as
    // the name.
    std::string name = r.dos.substr(r.dos.rfind('\\') + 1);
    if (!isValid83(name)) return kPathNotFound;
  }
  // O_EXCL makes the host refuse a file that appeared after the r.exists check.
  int flags = O_RDWR | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
  rc = openHost(r, flags, openmode::kReadWrite, h);
  if (rc) return rc;
  Handle* f = handle(h);
  f->archived = true;
  // Of the caller's bits just hidden and system are stored, with archive added. A plain archive
  // byte is written only over attributes already kept for this path, so that a replaced file does
  // not retain its old hidden or system bits.
  uint8_t hsa = static_cast<uint8_t>((attrs & (attr::kHidden | attr::kSystem)) | attr::kArchive);
  bool unsupported = false;
  if (readXattr(r.host, unsupported).present || hsa != attr::kArchive || memAttrs.count(r.host))
    storeHsa(r.host, hsa);
  // Done after the open, since the host checks permissions at open time: this handle can still
  // write to the file it has just made read-only.
  if (attrs & attr::kReadOnly) ::fchmod(f->fd, 0444);
  if (!r.exists) added(r, false);
  return kOk;
}

// ---- Handles

int Dos::open(const std::string& path, uint8_t mode, int& h) {
  impl_->flushAll();
  h = 0;
  // The low three bits are the access: 0 to 2 pass, 3 to 7 are refused.
  if ((mode & 7) > 2) return kInvalidAccess;
  Resolved r;
  int rc = impl_->resolve(path, r);
  if (rc) return rc;
  if (!r.device.empty()) return impl_->openDevice(r, mode, h);
  if (!r.exists || hasWildcards(r.dos)) return kFileNotFound;
  if (r.isDir) return kAccessDenied;
  struct stat st;
  if (::stat(r.host.c_str(), &st) != 0) return impl_->fromErrno(errno);
  int acc = mode & 7;
  if (acc != openmode::kRead && (!(st.st_mode & S_IWUSR) || impl_->sharedOutside(r.drive, st)))
    return kAccessDenied;
  if (impl_->shareConflict(st.st_dev, st.st_ino, mode)) return kSharingViolation;
  int flags = acc == openmode::kRead ? O_RDONLY : acc == openmode::kWrite ? O_WRONLY : O_RDWR;
  return impl_->openHost(r, flags, mode, h);
}

int Dos::create(const std::string& path, uint8_t attrs, int& h) {
  h = 0;
  return impl_->create(path, attrs, h, false);
}

int Dos::createNew(const std::string& path, uint8_t attrs, int& h) {
  h = 0;
  return impl_->create(path, attrs, h, true);
}

int Dos::read(int h, void* buf, size_t n, size_t& got) {
  got = 0;
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  if (!f->reads()) return kAccessDenied;
  if (f->con) return kAccessDenied;
  // The one buffer serves both directions, so pending writes go out before it can hold read-ahead,
  // and the file then has them for pread.
  if (f->dirty) {
    int rc = impl_->flush(*f);
    if (rc) return rc;
  }
  char* out = static_cast<char*>(buf);
  // Each pass copies from the buffer, reads straight into the caller's memory or refills the
  // buffer. With 100 bytes buffered and 262200 wanted, the first pass copies 100; the 262100 left
  // are under kBufSize (262144), so the buffer is refilled and copied from. End of file gives kOk
  // with got below n.
  while (got < n) {
    if (f->bufLen > 0 && f->pos >= f->bufStart &&
        f->pos < f->bufStart + static_cast<int64_t>(f->bufLen)) {
      size_t off = static_cast<size_t>(f->pos - f->bufStart);
      size_t k = std::min(n - got, f->bufLen - off);
      std::memcpy(out + got, f->buf.data() + off, k);
      got += k;
      f->pos += static_cast<int64_t>(k);
      continue;
    }
    if (n - got >= kBufSize) {  // large reads go straight through
      ssize_t k = ::pread(f->fd, out + got, n - got, static_cast<off_t>(f->pos));
      if (k < 0) {
        if (errno == EINTR) continue;
        return impl_->fromErrno(errno);
      }
      if (k == 0) break;
      got += static_cast<size_t>(k);
      f->pos += k;
      continue;
    }
    if (f->buf.size() < kBufSize) f->buf.resize(kBufSize);
    ssize_t k = ::pread(f->fd, f->buf.data(), kBufSize, static_cast<off_t>(f->pos));
    if (k < 0) {
      if (errno == EINTR) continue;
      f->bufLen = 0;
      return impl_->fromErrno(errno);
    }
    f->bufStart = f->pos;
    f->bufLen = static_cast<size_t>(k);
    if (k == 0) break;
  }
  return kOk;
}

// A full disk shows as kOk with done below n, while other errors come back as codes. Buffered data
// counts as done before it is on the disk, so a later flush, commit or close may be the first to
// report trouble.
int Dos::write(int h, const void* buf, size_t n, size_t& done) {
  done = 0;
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  if (!f->writes()) return kAccessDenied;
  if (f->con) {
    conOut(static_cast<const char*>(buf), n);
    done = n;
    return kOk;
  }
  if (f->lost) return kOk;  // the disk is full: nothing more goes in
  if (!f->archived && !f->host.empty()) {
    impl_->markArchive(f->host);
    f->archived = true;
  }
  impl_->syncOthers(*f);
  if (!f->dirty) f->bufLen = 0;  // read-ahead is no use once we write
  if (n == 0) {                  // DOS: a write of nothing sets the length
    // Pending bytes go out first, or a later flush could lengthen the file again after the cut.
    int rc = impl_->flush(*f);
    if (rc) return rc;
    if (::ftruncate(f->fd, static_cast<off_t>(f->pos)) != 0) return impl_->fromErrno(errno);
    return kOk;
  }
  const char* in = static_cast<const char*>(buf);
  // The buffer holds one unbroken run. With bufStart 1000 and bufLen 24, a write at 1024 joins it;
  // after a seek to 1000 the run is flushed and a new one begins.
  bool appends = f->dirty && f->pos == f->bufStart + static_cast<int64_t>(f->bufLen);
  if (f->dirty && (!appends || f->bufLen + n > kBufSize)) {
    int rc = impl_->flush(*f);
    if (rc == kDiskFull) return kOk;  // the short write tells the caller
    if (rc) return rc;
  }
  // Nothing is pending here: a dirty buffer holds at least one byte, so adding kBufSize or more
  // overflowed it and flushed it above.
  if (n >= kBufSize) {
    while (done < n) {
      ssize_t k = ::pwrite(f->fd, in + done, n - done, static_cast<off_t>(f->pos));
      if (k < 0) {
        if (errno == EINTR) continue;
        int rc = impl_->fromErrno(errno);
        if (rc == kDiskFull) {
          f->lost = true;
          return kOk;
        }
        return rc;
      }
      if (k == 0) break;
      done += static_cast<size_t>(k);
      f->pos += k;
    }
    return kOk;
  }
  if (f->buf.size() < kBufSize) f->buf.resize(kBufSize);
  if (!f->dirty) {
    f->dirty = true;
    f->bufStart = f->pos;
    f->bufLen = 0;
  }
  std::memcpy(f->buf.data() + f->bufLen, in, n);
  f->bufLen += n;
  f->pos += static_cast<int64_t>(n);
  done = n;
  return kOk;
}

int Dos::seek(int h, int64_t offset, Seek whence, int64_t& pos) {
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  int64_t base = 0;
  if (whence == Seek::Current) {
    base = f->pos;
  } else if (whence == Seek::End) {
    struct stat st;
    if (f->con || ::fstat(f->fd, &st) != 0) return kInvalidHandle;
    base = st.st_size;
    // The host's size lacks write-behind data. With 1000 bytes on disk and 50 pending at 1000, the
    // end is 1050.
    if (f->dirty) base = std::max(base, f->bufStart + static_cast<int64_t>(f->bufLen));
  }
  // A refused seek leaves the position alone. Going past the end is allowed, and the buffer is
  // kept either way.
  if (base + offset < 0) return kInvalidFunction;
  f->pos = base + offset;
  pos = f->pos;
  return kOk;
}

int Dos::close(int h) {
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  int rc = impl_->flush(*f);
  // An earlier loss is reported even when this last flush had nothing to do.
  if (!rc && f->lost) rc = kDiskFull;
  // The close stands before the test of rc, so the descriptor is closed even after a failed flush,
  // and the first error is the one returned.
  if (f->fd >= 0 && ::close(f->fd) != 0 && !rc) rc = impl_->fromErrno(errno);
  impl_->release(h);
  return rc;
}

int Dos::commit(int h) {
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  int rc = impl_->flush(*f);
  if (rc) return rc;
  if (f->lost) return kDiskFull;
  // fsync answers EINVAL for files that cannot be synced, such as the null device, and that counts
  // as success.
  if (f->fd >= 0 && ::fsync(f->fd) != 0 && errno != EINVAL) return impl_->fromErrno(errno);
  return kOk;
}

int Dos::flushDrive(int n) {
  int rc = impl_->checkDrive(n);
  if (rc) return rc;
  impl_->flushAll();
  const UniqueFd root(::open(drive(n)->root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) return impl_->fromErrno(errno, kPathNotFound);
  // syncfs covers the whole host file system that holds the drive's root, not just the files under
  // it.
  return ::syncfs(root.get()) == 0 ? kOk : impl_->fromErrno(errno);
}

namespace {
int rangeLock(int fd, short type, uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  // An open-file-description lock belongs to the handle's own open, so two handles in this program
  // can block each other, and closing one does not drop the other's locks. The call does not wait,
  // and the kernel demands a zero l_pid.
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return kOk;
  return errno == EAGAIN || errno == EACCES ? kLockViolation : kAccessDenied;
}
}  // namespace

int Dos::lock(int h, uint64_t offset, uint64_t length) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  // To fcntl a length of 0 means up to the end of the file and beyond, so an empty range must not
  // reach it.
  if (length == 0) return kOk;
  return rangeLock(f->fd, F_WRLCK, offset, length);
}

int Dos::unlock(int h, uint64_t offset, uint64_t length) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  if (length == 0) return kOk;
  return rangeLock(f->fd, F_UNLCK, offset, length);
}

// A whole-file lock of the host's own kind, held by the open file and
// waited for: the data files' readers and writers queue on it.
int Dos::lockFile(int h, bool exclusive) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  // Waiting may be broken by a signal, which just starts the wait again.
  while (::flock(f->fd, exclusive ? LOCK_EX : LOCK_SH) != 0)
    if (errno != EINTR) return impl_->fromErrno(errno);
  return kOk;
}

int Dos::unlockFile(int h) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  if (::flock(f->fd, LOCK_UN) != 0) return impl_->fromErrno(errno);
  return kOk;
}

int Dos::getFileTime(int h, DosStamp& stamp) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  // Pending data would change the modification time when it went out, so it is written before the
  // time is read.
  int rc = impl_->flush(*f);
  if (rc) return rc;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return impl_->fromErrno(errno);
  stamp = stampFromEpoch(st.st_mtim.tv_sec);
  return kOk;
}

int Dos::setFileTime(int h, DosStamp stamp) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  int rc = impl_->flush(*f);  // what is written after this would stamp it again
  if (rc) return rc;
  struct timespec ts[2];
  // The access time stays as it is; only the modification time is set, in whole seconds.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(epochFromStamp(stamp));
  ts[1].tv_nsec = 0;
  if (::futimens(f->fd, ts) != 0) return impl_->fromErrno(errno);
  return kOk;
}

}  // namespace crv
