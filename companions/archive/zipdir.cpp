/*
 * Reads a ZIP's central directory into a list of entries through a caller's read function. The
 * search starts at the file's tail: the end record gives the count, size and place of the
 * directory, or a ZIP64 record does when one of those fields is at its limit. The directory is
 * then loaded in one read and walked record by record, with readExtra widening sizes and offsets.
 * A failed check returns false, and out may then hold the entries read before it.
 */
#include "companions/archive/zipdir.h"

#include <algorithm>
#include <limits>

namespace crv {

namespace {

constexpr uint32_t kEndSig = 0x06054b50, kEnd64Sig = 0x06064b50, kLocatorSig = 0x07064b50,
                   kCentralSig = 0x02014b50;
constexpr size_t kEndSize = 22, kLocatorSize = 20, kEnd64Size = 56, kCentralSize = 46;
constexpr uint32_t kMax32 = 0xFFFFFFFF;

// No bounds check here: the caller makes sure that at + 1 is inside b. The casts to uint8_t keep a
// byte such as 80h from being sign-extended over the other half.
uint16_t le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t le32(std::string_view b, size_t at) {
  return le16(b, at) | static_cast<uint32_t>(le16(b, at + 2)) << 16;
}
uint64_t le64(std::string_view b, size_t at) {
  return le32(b, at) | static_cast<uint64_t>(le32(b, at + 4)) << 32;
}

// The extra fields of one central entry: ZIP64 sizes in place of those
// that read FFFFFFFFh, the extended timestamp's mtime.
bool readExtra(std::string_view x, ZipDirEntry& e, bool wideSize, bool widePacked,
               bool wideOffset) {
  // Each field is a 2-byte id, a 2-byte length and that many bytes. One to three bytes left over
  // at the end are ignored, but a length running past the block fails the whole directory.
  size_t at = 0;
  while (at + 4 <= x.size()) {
    const uint16_t id = le16(x, at), len = le16(x, at + 2);
    if (at + 4 + len > x.size()) return false;
    std::string_view f = x.substr(at + 4, len);
    if (id == 0x0001) {
      size_t p = 0;
      auto take = [&](bool wide, uint64_t& v) {
        // The ZIP64 field holds just the values whose 32-bit form was full, packed in a fixed
        // order. If only the offset is wide, the first 8 bytes are the offset, so a value that
        // isn't wide must not advance p.
        if (!wide) return true;
        if (p + 8 > f.size()) return false;
        v = le64(f, p);
        p += 8;
        return true;
      };
      if (!take(wideSize, e.size) || !take(widePacked, e.packed) ||
          !take(wideOffset, e.localOffset))
        return false;
      // A second ZIP64 field then changes nothing.
      wideSize = widePacked = wideOffset = false;
    } else if (id == 0x5455) {
      if (f.size() >= 5 && (static_cast<uint8_t>(f[0]) & 1)) {
        e.unixTime = true;
        e.mtime = le32(f, 1);
      }
    } else if (id != 0x7875 && id != 0x5855) {
      e.unknownExtra = true;
    }
    at += 4 + len;
  }
  // A size that reads FFFFFFFFh and has no ZIP64 field is taken as it is.
  return true;
}

}  // namespace

bool readZipDirectory(const ZipRead& read, uint64_t fileSize, std::vector<ZipDirEntry>& out,
                      uint64_t maxDirectory) {
  out.clear();
  if (fileSize < kEndSize) return false;
  // The end record: in the last 22 bytes, or before a comment of up to 64 KiB.
  const uint64_t tailSize = std::min<uint64_t>(fileSize, kEndSize + 0xFFFF);
  const uint64_t tailAt = fileSize - tailSize;
  std::string tail;
  if (!read(tailAt, static_cast<size_t>(tailSize), tail) || tail.size() != tailSize) return false;
  size_t end = std::string_view::npos;
  // Goes backward from the last place a 22-byte record fits; a tail of 22 bytes tries i = 0 alone.
  // The comment length must end exactly at the end of the file, so signature bytes that merely
  // occur inside a comment are normally passed over.
  for (size_t i = tail.size() - kEndSize + 1; i-- > 0;)
    if (le32(tail, i) == kEndSig && i + kEndSize + le16(tail, i + 20) == tail.size()) {
      end = i;
      break;
    }
  if (end == std::string_view::npos) return false;
  const uint64_t endAt = tailAt + end;
  if (le16(tail, end + 4) != 0 || le16(tail, end + 6) != 0) return false;  // several disks
  uint64_t count = le16(tail, end + 10), dirSize = le32(tail, end + 12),
           dirAt = le32(tail, end + 16);
  uint64_t dirEnd = endAt;
  if (count == 0xFFFF || dirSize == kMax32 || dirAt == kMax32) {
    // ZIP64: the locator just before the end record names the wide record.
    if (endAt < kLocatorSize) return false;
    std::string loc, rec;
    if (!read(endAt - kLocatorSize, kLocatorSize, loc) || loc.size() != kLocatorSize ||
        le32(loc, 0) != kLocatorSig)
      return false;
    const uint64_t recAt = le64(loc, 8);
    // The first test keeps the subtraction in the second from wrapping around.
    if (recAt > endAt - kLocatorSize || endAt - kLocatorSize - recAt < kEnd64Size) return false;
    if (!read(recAt, kEnd64Size, rec) || rec.size() != kEnd64Size || le32(rec, 0) != kEnd64Sig ||
        le32(rec, 16) != 0 || le32(rec, 20) != 0)
      return false;
    count = le64(rec, 32);
    dirSize = le64(rec, 40);
    dirAt = le64(rec, 48);
    dirEnd = recAt;
  }
  if (dirAt > dirEnd || dirSize > dirEnd - dirAt || dirSize > maxDirectory) return false;
  // An entry takes at least 46 bytes, so 92 bytes of directory allow at most 2. This also bounds
  // the reserve below by the directory's real size.
  if (count > dirSize / kCentralSize) return false;
  std::string dir;
  if (!read(dirAt, static_cast<size_t>(dirSize), dir) || dir.size() != dirSize) return false;
  out.reserve(static_cast<size_t>(count));
  size_t at = 0;
  for (uint64_t n = 0; n < count; ++n) {
    if (dir.size() - at < kCentralSize || le32(dir, at) != kCentralSig) return false;
    ZipDirEntry e;
    e.madeBy = le16(dir, at + 4);
    e.needed = le16(dir, at + 6);
    e.flags = le16(dir, at + 8);
    e.method = le16(dir, at + 10);
    e.dosTime = le16(dir, at + 12);
    e.dosDate = le16(dir, at + 14);
    e.packed = le32(dir, at + 20);
    e.size = le32(dir, at + 24);
    const size_t nameLen = le16(dir, at + 28), extraLen = le16(dir, at + 30),
                 commentLen = le16(dir, at + 32);
    const uint16_t disk = le16(dir, at + 34);
    e.externalAttrs = le32(dir, at + 38);
    e.localOffset = le32(dir, at + 42);
    // Keeps at within dir for the next round, where dir.size() - at would otherwise wrap.
    if (dir.size() - at - kCentralSize < nameLen + extraLen + commentLen) return false;
    std::string_view view(dir);
    e.name.assign(view.substr(at + kCentralSize, nameLen));
    const bool wideSize = e.size == kMax32, widePacked = e.packed == kMax32,
               wideOffset = e.localOffset == kMax32;
    if (!readExtra(view.substr(at + kCentralSize + nameLen, extraLen), e, wideSize, widePacked,
                   wideOffset))
      return false;
    if (disk != 0 && disk != 0xFFFF) return false;
    // Its data lies before the directory.
    if (e.localOffset > dirAt || e.packed > dirAt - e.localOffset) return false;
    out.push_back(std::move(e));
    at += kCentralSize + nameLen + extraLen + commentLen;
  }
  return true;
}

bool readZipDirectory(std::string_view file, std::vector<ZipDirEntry>& out) {
  return readZipDirectory(
      [file](uint64_t offset, size_t n, std::string& got) {
        // substr throws for an offset past the end but merely shortens a long n; the reader
        // notices that by comparing sizes.
        if (offset > file.size()) return false;
        got.assign(file.substr(static_cast<size_t>(offset), n));
        return true;
      },
      file.size(), out);
}

}  // namespace crv
