#include "scheduler/appfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/machine.h"
#include "util/util5.h"

namespace crv {

// ---- Slots and index lines

void StoreSlot(DayRecord& day, int slot, std::string_view text) {
  auto& s = day.slots.at(static_cast<size_t>(slot));
  s.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), s.size()), s.begin());
}

std::string SlotText(const DayRecord& day, int slot) {
  const auto& s = day.slots.at(static_cast<size_t>(slot));
  std::string text(s.begin(), s.end());
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

std::string IndexLine(const IndexEntry& entry) {
  char line[32];
  char* end = std::to_chars(line, line + 12, entry.day).ptr;
  *end++ = ',';
  end = std::to_chars(end, end + 12, entry.record).ptr;
  *end++ = '\r';
  *end++ = '\n';
  return std::string(line, end);
}

namespace {

// A whole number of at most nine digits (so it fits 32 bits) with optional
// blanks around it; false for anything else or for 0.
bool parseField(std::string_view text, int32_t& value) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  size_t e = text.find_last_not_of(' ');
  text = text.substr(b, e - b + 1);
  if (text.empty() || text.size() > 9) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return v > 0;
}

}  // namespace

bool ParseIndexLine(std::string_view line, IndexEntry& entry) {
  size_t comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  IndexEntry e;
  if (!parseField(line.substr(0, comma), e.day) || !parseField(line.substr(comma + 1), e.record))
    return false;
  entry = e;
  return true;
}

int32_t FindRecord(const std::vector<IndexEntry>& index, int32_t day) {
  // Entries are numbered 1..n here as in the index file.
  int64_t low = 1, high = static_cast<int64_t>(index.size());
  int32_t result = 0;
  while (result == 0 && high >= low) {
    int64_t mid = (low + high) / 2;
    const IndexEntry& e = index[static_cast<size_t>(mid - 1)];
    if (e.day == day)
      result = e.record;
    else if (e.day < day)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return result;
}

void SortIndex(std::vector<IndexEntry>& index) {
  size_t n = index.size();
  if (n <= 1) return;
  size_t gap = 1;
  while (gap <= n) gap *= 2;
  while (gap > 1) {
    gap = (gap - 1) / 2;
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      for (size_t i = 0; i + gap < n; ++i) {
        if (index[i].day > index[i + gap].day) {
          std::swap(index[i], index[i + gap]);
          exchanged = true;
        }
      }
    }
  }
}

// ---- Failures, named as DOS programs name them

namespace {

std::string errnoText(int err) {
  switch (err) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Permission denied";
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    case EIO:
      return "Device I/O error";
    default:
      return std::strerror(err);
  }
}

[[noreturn]] void fail(const std::string& what, const std::string& dosName) {
  throw FatalError(what + ": " + dosName);
}

[[noreturn]] void failErrno(const std::string& dosName) {
  fail(errnoText(errno), dosName);
}

Dos& drives() {
  Dos* d = pc().dos;
  if (!d) throw FatalError("Disk not ready: no drives are set up");
  return *d;
}

std::string hostPath(const std::string& dosPath) {
  Resolved r;
  int rc = drives().resolve(dosPath, r);
  if (rc != doserr::kOk) fail(dosErrorText(rc), dosPath);
  return r.host;
}

bool hostExists(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0;
}

void writeAll(int fd, const char* data, size_t n, off_t at, const std::string& dosName) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, data, n, at);
    if (w < 0) {
      if (errno == EINTR) continue;
      failErrno(dosName);
    }
    data += w;
    n -= static_cast<size_t>(w);
    at += w;
  }
}

void syncFile(int fd, const std::string& dosName) {
  if (::fdatasync(fd) != 0) failErrno(dosName);
}

// A rename is only on disk once its directory is.
void syncDir(const std::string& dirHost, const std::string& dosName) {
  int d = ::open(dirHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) failErrno(dosName);
  int rc = ::fsync(d);
  int err = errno;
  ::close(d);
  if (rc != 0) {
    errno = err;
    failErrno(dosName);
  }
}

// Holds a lock on the appointment file for one scope. The descriptor is
// watched, not copied: a save closes the file before the scope ends, and the
// close has then released the lock already; unlocking the old number would
// hit a closed descriptor or, reused, somebody else's file.
class FileLock {
 public:
  FileLock(const int& fd, int how, const std::string& dosName) : fd_(fd) {
    while (::flock(fd_, how) != 0) {
      if (errno != EINTR) failErrno(dosName);
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  const int& fd_;
};

}  // namespace

std::string ReadHomeDrive() {
  static const std::string kConfig = "c:\\crv.cfg";
  Dos& d = drives();
  int h = -1;
  int rc = d.open(kConfig, openmode::kRead, h);
  if (rc != doserr::kOk) fail(dosErrorText(rc), kConfig);
  std::string line;
  bool ended = false;
  char buf[256];
  // The first line only; a text file ends at Ctrl+Z as well as at its end.
  while (!ended && line.size() < 32767) {
    size_t got = 0;
    rc = d.read(h, buf, sizeof buf, got);
    if (rc != doserr::kOk) {
      d.close(h);
      fail(dosErrorText(rc), kConfig);
    }
    if (got == 0) break;
    for (size_t i = 0; i < got && !ended; ++i) {
      char c = buf[i];
      if (c == '\r' || c == '\n' || c == '\x1A')
        ended = true;
      else
        line.push_back(c);
    }
  }
  d.close(h);
  if (line.empty() && !ended) fail("Input past end of file", kConfig);
  return line;
}

// ---- The open files

AppointmentFiles::~AppointmentFiles() {
  close();
}

void AppointmentFiles::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void AppointmentFiles::OpenAppointmentFiles() {
  close();
  std::string dir = ReadHomeDrive() + ":\\crv310\\data\\";
  appDos_ = dir + "crv310.app";
  ndxDos_ = dir + "crv310.ndx";
  appHost_ = hostPath(appDos_);
  ndxHost_ = hostPath(ndxDos_);
  tmpHost_ = hostPath(dir + "crv310.$$$");
  dirHost_ = appHost_.substr(0, appHost_.find_last_of('/') + 1);

  fd_ = ::open(appHost_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    // Creating fails with "no such file" only when the directory is missing.
    if (errno == ENOENT) fail("Path not found", appDos_);
    failErrno(appDos_);
  }
  FileLock shared(fd_, LOCK_SH, appDos_);
  countRecords();
  index_.clear();
  if (n_ > 0) LoadIndex();
}

void AppointmentFiles::countRecords() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) failErrno(appDos_);
  size_ = st.st_size;
  // The record count is the length in records taken to the nearest whole
  // number. Record numbers are 32-bit in the index: a file with more records
  // than that cannot be addressed, and is reported before anything is
  // written, rather than counted short and cut to that size by a save.
  const int64_t records = (size_ + kRecordBytes / 2) / kRecordBytes;
  if (size_ < 0 || records >= INT32_MAX) fail("File too large", appDos_);
  n_ = static_cast<int32_t>(records);
}

bool AppointmentFiles::readIndexFile(std::string& content,
                                     std::vector<std::string_view>& lines) const {
  int fd = ::open(ndxHost_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    failErrno(ndxDos_);
  }
  content.clear();
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) content.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      errno = err;
      failErrno(ndxDos_);
    }
    if (got == 0) break;
    content.append(buf, static_cast<size_t>(got));
  }
  ::close(fd);
  size_t eof = content.find('\x1A');
  if (eof != std::string::npos) content.resize(eof);
  lines.clear();
  std::string_view rest = content;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  return true;
}

void AppointmentFiles::LoadIndex() {
  index_.clear();
  // The spare index of a save that did not finish marks the record past the
  // index as part of that save, not of the diary.
  bool spare = hostExists(tmpHost_);
  std::string text;
  std::vector<std::string_view> lines;
  if (!readIndexFile(text, lines)) {
    if (spare && n_ == 1) {
      n_ = 0;
      return;
    }
    showIndexMissing();
  }
  if (static_cast<int64_t>(lines.size()) < n_) {
    if (spare && static_cast<int64_t>(lines.size()) + 1 == n_) {
      n_ = static_cast<int32_t>(lines.size());
    } else {
      fail("Input past end of file", ndxDos_ + " has " + std::to_string(lines.size()) +
                                         " lines for " + std::to_string(n_) + " records");
    }
  }
  // Every record has exactly one line, in ascending day order; anything else
  // would send a look-up or a save to the wrong record.
  std::vector<bool> seen(static_cast<size_t>(n_) + 1, false);
  index_.reserve(static_cast<size_t>(n_));
  for (int32_t i = 0; i < n_; ++i) {
    IndexEntry e;
    bool ok = ParseIndexLine(lines[static_cast<size_t>(i)], e) && e.record <= n_ &&
              !seen[static_cast<size_t>(e.record)] && (i == 0 || e.day > index_.back().day);
    if (!ok) fail("Bad index line " + std::to_string(i + 1), ndxDos_);
    seen[static_cast<size_t>(e.record)] = true;
    index_.push_back(e);
  }
}

void AppointmentFiles::showIndexMissing() const {
  Console& con = pc().console;
  con.resetScrollRegion();
  con.color(14, 1);
  con.cls();
  DRAWBOX(3, 15, 10, 65, 2, 14, 1, "");
  PRINTAT(4, 35, 31, 1, "FILE ERROR:");
  PRINTAT(5, 35, 31, 1, std::string(10, '\xC4'));
  PRINTAT(6, 17, 14, 1, "CRV310.APP (the apointment database file) exists,");
  PRINTAT(7, 17, 14, 1, "but the index file, CRV310.NDX, can't be found.");
  PRINTAT(9, 22, 14, 1, "Press any key to terminate the program.");
  pc().waitKey(3000);
  throw ProgramExit{1};
}

void AppointmentFiles::ReadDayRecord(int32_t record, DayRecord& into) const {
  into = DayRecord{};
  if (fd_ < 0 || record < 1 || record > n_) return;
  char buf[kRecordBytes] = {};
  size_t have = 0;
  off_t at = static_cast<off_t>(record - 1) * kRecordBytes;
  while (have < sizeof buf) {
    ssize_t got = ::pread(fd_, buf + have, sizeof buf - have, at + static_cast<off_t>(have));
    if (got < 0) {
      if (errno == EINTR) continue;
      failErrno(appDos_);
    }
    if (got == 0) break;  // a short last record reads as zero bytes
    have += static_cast<size_t>(got);
  }
  std::memcpy(into.slots.data(), buf, sizeof buf);
}

void AppointmentFiles::SaveDay(int32_t day, const DayRecord& slots, int32_t& record) {
  if (fd_ < 0) fail("Bad file number", appDos_);
  FileLock exclusive(fd_, LOCK_EX, appDos_);
  // Another run may have saved since this one read the files.
  countRecords();
  index_.clear();
  if (n_ > 0) LoadIndex();
  // What an unfinished save left goes first: the record past the index, then
  // its spare index (in this order, so that a crash here still finds the
  // spare index beside the extra record).
  int64_t whole = static_cast<int64_t>(n_) * kRecordBytes;
  if (size_ != whole) {
    if (::ftruncate(fd_, whole) != 0) failErrno(appDos_);
    syncFile(fd_, appDos_);
    size_ = whole;
  }
  if (::unlink(tmpHost_.c_str()) != 0 && errno != ENOENT) failErrno(ndxDos_);

  record = FindRecord(day);
  if (record != 0) {
    WriteDayRecord(record, slots);
    return;
  }
  try {
    ++n_;
    AddIndexEntry(day);
    record = n_;
    WriteDayRecord(record, slots);
  } catch (...) {
    // Leave the files as they were if the disk lets us; otherwise the spare
    // index stays and the next run treats the extra record as unsaved.
    if (indexPending_ && ::ftruncate(fd_, whole) == 0 && ::fdatasync(fd_) == 0)
      ::unlink(tmpHost_.c_str());
    indexPending_ = false;
    close();
    throw;
  }
}

void AppointmentFiles::AddIndexEntry(int32_t day) {
  index_.push_back(IndexEntry{day, n_});
  SortIndex(index_);
  std::string text;
  text.reserve(index_.size() * 16);
  for (const IndexEntry& e : index_) text += IndexLine(e);
  // Written beside the index and put in its place by WriteDayRecord once the
  // record it points to is on disk.
  int fd = ::open(tmpHost_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) failErrno(ndxDos_);
  indexPending_ = true;
  try {
    writeAll(fd, text.data(), text.size(), 0, ndxDos_);
    syncFile(fd, ndxDos_);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) failErrno(ndxDos_);
}

void AppointmentFiles::WriteDayRecord(int32_t record, const DayRecord& slots) {
  writeAll(fd_, reinterpret_cast<const char*>(slots.slots.data()), kRecordBytes,
           static_cast<off_t>(record - 1) * kRecordBytes, appDos_);
  syncFile(fd_, appDos_);
  if (indexPending_) {
    if (::rename(tmpHost_.c_str(), ndxHost_.c_str()) != 0) failErrno(ndxDos_);
    indexPending_ = false;
    syncDir(dirHost_, ndxDos_);
  }
  close();
}

}  // namespace crv
