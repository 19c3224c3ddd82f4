// Walking a DOS directory tree through find first / find next, as the disk
// utilities do: every entry with its search-record fields, directories
// before what they hold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos.h"

namespace crv {

struct DosEntry {
  std::string path;  // full DOS path ("C:\WORK\FILE.TXT")
  std::string name;  // 8.3 name as listed
  uint8_t attrs = 0;
  DosStamp stamp;
  uint32_t size = 0;  // clamped to FFFFFFFFh as DOS has it
  bool dir() const { return attrs & attr::kDirectory; }
};

// Visit the entries of dir (a DOS directory path ending in "\") that the
// mask lets through (hidden, system and directories when asked for; "." and
// ".." never), and with `recurse` those of its subdirectories; visit returns
// false to skip a directory's content. Returns the first DOS error of the
// top directory (a missing path), 0 otherwise.
int walkDosTree(Dos& dos, const std::string& dir, uint8_t mask, bool recurse,
                const std::function<bool(const DosEntry&)>& visit);

// The parts of the search record.
DosEntry entryOfRecord(const std::string& dir, const std::string& record);

// The host path of an entry relative to its drive's root ("WORK/File.txt"),
// as the host spells it; "" when the drive layer cannot place it.
std::string hostRelative(Dos& dos, const std::string& dosPath);

}  // namespace crv
