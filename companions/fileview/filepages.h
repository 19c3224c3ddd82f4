// The file a viewer shows, read in pages on demand through a DOS handle, so
// that a file of any size opens at once and only what is looked at is read.
// A bounded number of pages is kept (least recently used go first). The
// file's size and stamp are looked at again on refresh(): a file that grew
// or shrank while shown is read afresh from then on.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos.h"

namespace crv {

class FilePages {
 public:
  static constexpr uint64_t kPageSize = 64 * 1024;
  static constexpr size_t kPagesKept = 64;  // 4 MiB at most

  FilePages() = default;
  ~FilePages();
  FilePages(const FilePages&) = delete;
  FilePages& operator=(const FilePages&) = delete;

  // Open a DOS path for reading (deny none: the viewer never locks others
  // out). Returns 0 or the DOS error code; a directory or a device name is
  // refused with kAccessDenied / kFileNotFound before anything is opened.
  int open(const std::string& dosPath);
  bool isOpen() const { return handle_ >= 0; }
  void close();

  uint64_t size() const { return size_; }
  DosStamp stamp() const { return stamp_; }
  // Look at the size and stamp again; true when the file changed (the kept
  // pages are dropped then).
  bool refresh();

  // The byte at an offset below size().
  uint8_t at(uint64_t offset);
  // Up to n bytes from offset (fewer at the end of the file).
  std::string read(uint64_t offset, size_t n);
  // A read error met since the last call (the DOS code), 0 when none.
  int takeError();

 private:
  const std::string& page(uint64_t number);

  int handle_ = -1;
  uint64_t size_ = 0;
  DosStamp stamp_{};
  int error_ = 0;
  std::list<uint64_t> order_;  // most recent first
  std::unordered_map<uint64_t, std::pair<std::string, std::list<uint64_t>::iterator>> pages_;
  // The last page found, so that byte-by-byte scans cost no look-up.
  uint64_t lastNumber_ = UINT64_MAX;
  const std::string* last_ = nullptr;
};

}  // namespace crv
