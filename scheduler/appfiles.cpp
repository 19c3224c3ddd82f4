#include "scheduler/appfiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "platform/dos/config.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/wholefile.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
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

std::string SlotHourText(int slot) {
  const int hour = slot + kFirstHour;
  if (hour == 12) return "12:00 noon";
  return std::to_string(hour > 12 ? hour - 12 : hour) + (hour < 12 ? ":00 a.m." : ":00 p.m.");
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

[[noreturn]] void fail(const std::string& what, const std::string& dosName) {
  throw FatalError(what + ": " + dosName);
}

void check(int rc, const std::string& dosName) {
  if (rc != doserr::kOk) fail(dosErrorText(rc), dosName);
}

bool fileExists(const std::string& dosPath) {
  Resolved r;
  return drives().resolve(dosPath, r) == doserr::kOk && r.exists && !r.isDir;
}

void seekTo(int h, int64_t at, const std::string& dosName) {
  int64_t pos = 0;
  check(drives().seek(h, at, Seek::Set, pos), dosName);
}

// A write that comes back short met a full disk.
void writeAll(int h, const char* data, size_t n, const std::string& dosName) {
  size_t done = 0;
  check(drives().write(h, data, n, done), dosName);
  if (done != n) fail(dosErrorText(doserr::kDiskFull), dosName);
}

// The file's length: a write of nothing at that position sets it.
void setLength(int h, int64_t length, const std::string& dosName) {
  seekTo(h, length, dosName);
  writeAll(h, nullptr, 0, dosName);
}

// Holds a lock on the appointment file for one scope. The handle is
// watched, not copied: a save closes the file before the scope ends, and the
// close has then released the lock already; unlocking the old number would
// hit a closed handle or, reused, somebody else's file.
class FileLock {
 public:
  FileLock(const int& handle, bool exclusive, const std::string& dosName) : handle_(handle) {
    check(drives().lockFile(handle_, exclusive), dosName);
  }
  ~FileLock() {
    if (handle_ >= 0) drives().unlockFile(handle_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  const int& handle_;
};

}  // namespace

std::string ReadHomeDrive() {
  static const std::string kConfig = "c:\\crv.cfg";
  std::string line;
  bool empty = false;
  check(readConfigLine(drives(), line, empty), kConfig);
  if (empty) fail("Input past end of file", kConfig);
  return line;
}

// ---- The open files

AppointmentFiles::~AppointmentFiles() {
  close();
}

void AppointmentFiles::close() {
  if (handle_ >= 0) drives().close(handle_);
  handle_ = -1;
}

void AppointmentFiles::nameFiles() {
  std::string dir = ReadHomeDrive() + ":\\crv310\\data\\";
  appDos_ = dir + "crv310.app";
  ndxDos_ = dir + "crv310.ndx";
  tmpDos_ = dir + "crv310.$$$";
  recDos_ = dir + "crv310.$$r";
}

void AppointmentFiles::reread() {
  countRecords();
  index_.clear();
  pendingRecord_ = 0;
  if (n_ > 0) LoadIndex();
}

void AppointmentFiles::OpenAppointmentFiles() {
  close();
  nameFiles();

  // Opened, or made empty when there is none; another run may make it
  // between the two.
  Dos& d = drives();
  int h = -1;
  int rc = doserr::kFileNotFound;
  while (rc == doserr::kFileNotFound) {
    rc = d.open(appDos_, openmode::kReadWrite, h);
    if (rc == doserr::kFileNotFound) {
      rc = d.createNew(appDos_, 0, h);
      if (rc == doserr::kFileExists) rc = doserr::kFileNotFound;
    }
  }
  check(rc, appDos_);
  handle_ = h;
  FileLock shared(handle_, false, appDos_);
  reread();
}

bool AppointmentFiles::PeekDay(int32_t day, DayRecord& into) {
  close();
  into = DayRecord{};
  try {
    nameFiles();
    if (!fileExists(appDos_) || !fileExists(ndxDos_)) return false;
    int h = -1;
    if (drives().open(appDos_, openmode::kRead, h) != doserr::kOk) return false;
    handle_ = h;
    bool found = false;
    {
      FileLock shared(handle_, false, appDos_);
      reread();
      if (int32_t record = FindRecord(day)) {
        ReadDayRecord(record, into);
        found = true;
      }
    }
    close();
    return found;
  } catch (const FatalError&) {
    close();
    return false;
  }
}

void AppointmentFiles::countRecords() {
  int64_t end = 0;
  check(drives().seek(handle_, 0, Seek::End, end), appDos_);
  size_ = end;
  // The record count is the length in records taken to the nearest whole
  // number. Record numbers are 32-bit in the index: a file with more records
  // than that cannot be addressed, and is reported before anything is
  // written, rather than counted short and cut to that size by a save.
  const int64_t records = (size_ + kRecordBytes / 2) / kRecordBytes;
  if (size_ < 0 || records >= INT32_MAX) fail("File too large", appDos_);
  n_ = static_cast<int32_t>(records);
}

namespace {

// A whole file's bytes; false when there is no such file.
bool readWhole(const std::string& dosPath, std::string& content) {
  const int rc = readWholeFile(drives(), dosPath, content, openmode::kRead);
  if (rc == doserr::kFileNotFound) return false;
  check(rc, dosPath);
  return true;
}

}  // namespace

bool AppointmentFiles::readIndexFile(std::string& content,
                                     std::vector<std::string_view>& lines) const {
  if (!readWhole(ndxDos_, content)) return false;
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
  pendingRecord_ = 0;
  // The spare index of a save that did not finish marks the record past the
  // index as part of that save, not of the diary.
  bool spare = fileExists(tmpDos_);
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
  readPendingRecord();
}

void AppointmentFiles::readPendingRecord() {
  pendingRecord_ = 0;
  std::string text;
  if (!readWhole(recDos_, text)) return;
  // Whole means its index line, which must still be the day's, and exactly
  // one record after it: anything shorter was cut off while being written.
  size_t eol = text.find("\r\n");
  IndexEntry e;
  if (eol == std::string::npos || text.size() != eol + 2 + kRecordBytes ||
      !ParseIndexLine(std::string_view(text).substr(0, eol), e) || e.record > n_ ||
      FindRecord(e.day) != e.record)
    return;
  std::memcpy(pending_.slots.data(), text.data() + eol + 2, kRecordBytes);
  pendingRecord_ = e.record;
}

void AppointmentFiles::finishPendingRecord() {
  seekTo(handle_, static_cast<int64_t>(pendingRecord_ - 1) * kRecordBytes, appDos_);
  writeAll(handle_, reinterpret_cast<const char*>(pending_.slots.data()), kRecordBytes, appDos_);
  check(drives().commit(handle_), appDos_);
  check(drives().remove(recDos_), recDos_);
  pendingRecord_ = 0;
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
  if (handle_ < 0 || record < 1 || record > n_) return;
  if (record == pendingRecord_) {
    into = pending_;
    return;
  }
  char buf[kRecordBytes] = {};
  size_t have = 0;
  seekTo(handle_, static_cast<int64_t>(record - 1) * kRecordBytes, appDos_);
  while (have < sizeof buf) {
    size_t got = 0;
    check(drives().read(handle_, buf + have, sizeof buf - have, got), appDos_);
    if (got == 0) break;  // a short last record reads as zero bytes
    have += got;
  }
  std::memcpy(into.slots.data(), buf, sizeof buf);
}

void AppointmentFiles::SaveDay(int32_t day, const DayRecord& slots, int32_t& record) {
  if (handle_ < 0) fail("Bad file number", appDos_);
  FileLock exclusive(handle_, true, appDos_);
  refreshLocked();
  saveLocked(day, slots, record);
  close();
}

bool AppointmentFiles::SaveDays(const DayPlanner& plan) {
  if (handle_ < 0) fail("Bad file number", appDos_);
  FileLock exclusive(handle_, true, appDos_);
  refreshLocked();
  std::vector<std::pair<int32_t, DayRecord>> days;
  if (!plan(*this, days)) {
    close();
    return false;
  }
  for (const auto& [day, slots] : days) {
    int32_t record = 0;
    saveLocked(day, slots, record);
  }
  close();
  return true;
}

void AppointmentFiles::refreshLocked() {
  // Another run may have saved since this one read the files.
  reread();
  // What an unfinished save left goes first: a whole record beside the file
  // is put in place, one cut short dropped; then the record past the index,
  // then its spare index (in this order, so that a crash here still finds the
  // spare index beside the extra record).
  Dos& d = drives();
  if (pendingRecord_ != 0) finishPendingRecord();
  int rc = d.remove(recDos_);
  if (rc != doserr::kFileNotFound) check(rc, recDos_);
  int64_t whole = static_cast<int64_t>(n_) * kRecordBytes;
  if (size_ != whole) {
    setLength(handle_, whole, appDos_);
    check(d.commit(handle_), appDos_);
    size_ = whole;
  }
  rc = d.remove(tmpDos_);
  if (rc != doserr::kFileNotFound) check(rc, ndxDos_);
}

void AppointmentFiles::saveLocked(int32_t day, const DayRecord& slots, int32_t& record) {
  Dos& d = drives();
  const int64_t whole = static_cast<int64_t>(n_) * kRecordBytes;
  record = FindRecord(day);
  if (record != 0) {
    try {
      PutRecordBeside(day, record, slots);
    } catch (...) {
      // Not whole, so never taken for the day: away with it if the disk
      // lets us, or the next save drops it.
      d.remove(recDos_);
      close();
      throw;
    }
    // From here a failure leaves the whole record beside the file, and the
    // next run finishes the save.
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
    int64_t pos = 0;
    size_t done = 0;
    if (indexPending_ && d.seek(handle_, whole, Seek::Set, pos) == doserr::kOk &&
        d.write(handle_, nullptr, 0, done) == doserr::kOk && d.commit(handle_) == doserr::kOk)
      d.remove(tmpDos_);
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
  DosFile spare(drives());
  check(spare.create(tmpDos_, 0), ndxDos_);
  indexPending_ = true;
  writeAll(spare.handle(), text.data(), text.size(), ndxDos_);
  check(drives().commit(spare.handle()), ndxDos_);
  check(spare.close(), ndxDos_);
}

void AppointmentFiles::PutRecordBeside(int32_t day, int32_t record, const DayRecord& slots) {
  std::string text = IndexLine({day, record});
  text.append(reinterpret_cast<const char*>(slots.slots.data()), kRecordBytes);
  DosFile beside(drives());
  check(beside.create(recDos_, 0), recDos_);
  writeAll(beside.handle(), text.data(), text.size(), recDos_);
  check(drives().commit(beside.handle()), recDos_);
  check(beside.close(), recDos_);
  pending_ = slots;
  pendingRecord_ = record;
}

void AppointmentFiles::WriteDayRecord(int32_t record, const DayRecord& slots) {
  seekTo(handle_, static_cast<int64_t>(record - 1) * kRecordBytes, appDos_);
  writeAll(handle_, reinterpret_cast<const char*>(slots.slots.data()), kRecordBytes, appDos_);
  check(drives().commit(handle_), appDos_);
  if (indexPending_) {
    // One rename, with the directory synced: the index is never seen half
    // written.
    check(drives().replace(tmpDos_, ndxDos_), ndxDos_);
    indexPending_ = false;
  }
  if (pendingRecord_ == record) {
    check(drives().remove(recDos_), recDos_);
    pendingRecord_ = 0;
  }
  size_ = std::max(size_, static_cast<int64_t>(n_) * kRecordBytes);
}

}  // namespace crv
