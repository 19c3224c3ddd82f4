// Fuzz target for the ZIP central directory reader: any bytes as a whole
// file give a directory or a refusal (never a crash or a read out of
// bounds), and every entry found has its data inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "companions/archive/zipdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  std::vector<crv::ZipDirEntry> entries;
  if (crv::readZipDirectory(file, entries))
    for (const crv::ZipDirEntry& e : entries)
      if (e.localOffset > size || e.packed > size - e.localOffset) std::abort();
  return 0;
}
