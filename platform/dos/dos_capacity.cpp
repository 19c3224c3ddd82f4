// A medium smaller than the host file system behind it: a floppy-kind drive
// holds what its size setting says, whatever room the host directory has.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos/dos.h"

namespace crv {

namespace {

// nftw keeps no user pointer, and a walk runs on one thread at a time.
thread_local uint64_t g_usedBytes = 0;

int addEntry(const char*, const struct stat* st, int type, struct FTW* ftw) {
  if (ftw->level == 0) return 0;  // the root directory is not on the medium
  // Each file and directory takes whole 512-byte allocation units, as on a
  // diskette.
  uint64_t size = (type == FTW_F) ? static_cast<uint64_t>(st->st_size) : 512;
  g_usedBytes += (size + 511) / 512 * 512;
  return 0;
}

}  // namespace

uint64_t mediumUsedBytes(const std::string& root) {
  g_usedBytes = 0;
  ::nftw(root.c_str(), addEntry, 16, FTW_PHYS);
  return g_usedBytes;
}

void limitToCapacity(const std::string& root, uint64_t capacity, DiskFree& out) {
  const uint64_t unit = out.sectorsPerCluster * out.bytesPerSector;
  const uint64_t used = mediumUsedBytes(root);
  const uint64_t left = capacity > used ? capacity - used : 0;
  // The medium's own allocation unit is 512 bytes.
  out.sectorsPerCluster = 1;
  out.totalClusters = capacity / 512;
  out.freeClusters = std::min(left / 512, out.freeClusters * unit / 512);
}

}  // namespace crv
