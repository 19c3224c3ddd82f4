// A ZIP's central directory, read for the list alone: the end record (and
// its ZIP64 form) found at the end of the file, then the directory's
// entries in one read, without visiting the entries' own headers, as a
// list of a big archive must. Extraction and every other format stay with
// libarchive. Hostile files: every size and offset is checked against the
// file's size and the directory's bounds before it is used.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crv {

struct ZipDirEntry {
  std::string name;  // the bytes as stored
  uint16_t madeBy = 0, needed = 0, flags = 0, method = 0, dosTime = 0, dosDate = 0;
  uint64_t packed = 0, size = 0, localOffset = 0;
  uint32_t externalAttrs = 0;
  bool unixTime = false;  // the extended timestamp field gave mtime
  int64_t mtime = 0;
  bool unknownExtra = false;  // an extra field other than ZIP64, timestamps, Unix ids
};

// Reads n bytes at offset into out; false when the file cannot give them.
using ZipRead = std::function<bool(uint64_t offset, size_t n, std::string& out)>;

// The directory of a file of fileSize bytes; false when it is none that
// can be read so (not a ZIP, damaged, split over several disks, a
// directory bigger than maxDirectory): the caller reads the file another way.
bool readZipDirectory(const ZipRead& read, uint64_t fileSize, std::vector<ZipDirEntry>& out,
                      uint64_t maxDirectory = uint64_t{1} << 30);

// The same over bytes held in memory (the whole file).
bool readZipDirectory(std::string_view file, std::vector<ZipDirEntry>& out);

}  // namespace crv
