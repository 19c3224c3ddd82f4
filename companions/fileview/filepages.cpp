/*
 * Gives access by offset to one open DOS file through a cache of 64 KB pages. Reads are split into
 * page numbers, and page() takes each from the cache or reads it through the handle, dropping the
 * page unused for longest when the cache is full. open() must succeed first; refresh() sets the
 * size that read() is bounded by.
 */
#include "companions/fileview/filepages.h"

#include "platform/pc/errors.h"
#include "platform/pc/machine.h"

namespace crv {

FilePages::~FilePages() {
  close();
}

int FilePages::open(const std::string& dosPath) {
  close();
  Dos& dos = drives();
  Resolved r;
  int rc = dos.resolve(dosPath, r);
  if (rc != doserr::kOk) return rc;
  if (!r.device.empty()) return doserr::kAccessDenied;
  if (!r.exists) return doserr::kFileNotFound;
  if (r.isDir) return doserr::kAccessDenied;
  rc = dos.open(dosPath, openmode::kRead | openmode::kDenyNone, handle_);
  if (rc != doserr::kOk) {
    handle_ = -1;
    return rc;
  }
  // Sets the size; while it is 0, read() returns nothing.
  refresh();
  return doserr::kOk;
}

void FilePages::close() {
  if (handle_ >= 0) drives().close(handle_);
  handle_ = -1;
  size_ = 0;
  pages_.clear();
  order_.clear();
  last_ = nullptr;
  lastNumber_ = UINT64_MAX;
}

bool FilePages::refresh() {
  if (handle_ < 0) return false;
  Dos& dos = drives();
  int64_t end = 0;
  DosStamp stamp{};
  // A file that cannot be measured counts as empty.
  if (dos.seek(handle_, 0, Seek::End, end) != doserr::kOk) end = 0;
  dos.getFileTime(handle_, stamp);
  bool changed =
      static_cast<uint64_t>(end) != size_ || stamp.date != stamp_.date || stamp.time != stamp_.time;
  size_ = static_cast<uint64_t>(end);
  stamp_ = stamp;
  if (changed) {
    pages_.clear();
    order_.clear();
    last_ = nullptr;
    lastNumber_ = UINT64_MAX;
  }
  return changed;
}

// The reference holds only until the next call or refresh, either of which may drop the page.
const std::string& FilePages::page(uint64_t number) {
  if (number == lastNumber_ && last_) return *last_;
  auto it = pages_.find(number);
  if (it != pages_.end()) {
    // Splicing moves the list node itself, so the iterator kept in pages_ stays valid.
    order_.splice(order_.begin(), order_, it->second.second);
  } else {
    while (pages_.size() >= kPagesKept) {
      pages_.erase(order_.back());
      order_.pop_back();
    }
    std::string data(kPageSize, '\0');
    Dos& dos = drives();
    int64_t pos = 0;
    size_t got = 0;
    int rc = dos.seek(handle_, static_cast<int64_t>(number * kPageSize), Seek::Set, pos);
    if (rc == doserr::kOk) rc = dos.read(handle_, data.data(), data.size(), got);
    // A failed page is kept empty: at() then gives 0 and read() ends early.
    if (rc != doserr::kOk) {
      error_ = rc;
      got = 0;
    }
    data.resize(got);
    order_.push_front(number);
    it = pages_.emplace(number, std::make_pair(std::move(data), order_.begin())).first;
  }
  lastNumber_ = number;
  last_ = &it->second.first;
  return *last_;
}

uint8_t FilePages::at(uint64_t offset) {
  const std::string& p = page(offset / kPageSize);
  size_t i = offset % kPageSize;
  return i < p.size() ? static_cast<uint8_t>(p[i]) : 0;
}

std::string FilePages::read(uint64_t offset, size_t n) {
  std::string out;
  if (offset >= size_) return out;
  n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
  out.reserve(n);
  while (out.size() < n) {
    const std::string& p = page(offset / kPageSize);
    size_t i = offset % kPageSize;
    // Without this stop the loop would not end, as nothing more could be added.
    if (i >= p.size()) break;  // the file is shorter than it said
    size_t take = std::min(n - out.size(), p.size() - i);
    out.append(p, i, take);
    offset += take;
  }
  return out;
}

int FilePages::takeError() {
  int e = error_;
  error_ = 0;
  return e;
}

}  // namespace crv
