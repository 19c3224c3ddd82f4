// Reading a directory into the directory entry table, decoding the DOS
// search record, and the small search and attribute services.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace crv {

// The directory entry table: rows 0 to the last row the calling command
// chooses (row 0 unused, rows 1..count the entries, the row after the last
// entry has an empty name); columns name (12, blank-padded), date (10), time
// (10), size text (a blank and the digits), attribute text (RHSVDA, "_"
// for a clear bit) and the long name (the host name in code page 437 where
// it is not the 8.3 name itself, else "").
enum DirColumn {
  kDirName = 0,
  kDirDate = 1,
  kDirTime = 2,
  kDirSize = 3,
  kDirAttr = 4,
  kDirLong = 5
};
using DirTable = std::vector<std::array<std::string, 6>>;
inline DirTable makeDirTable(int lastRow) {
  return DirTable(static_cast<size_t>(lastRow) + 1);
}

// One decoded search record.
struct DirEntry {
  std::string name;  // 12, blank-padded
  std::string date;  // " 1-05-1992"
  std::string time;  // " 9:05:32pm"
  int attr = 0;
  uint64_t size = 0;  // the real size, also from 4 GB up
};

// The six-letter attribute text of an attribute byte.
std::string attrText(int attr);

// Read the entries of spec (drive, path and pattern) that the filter's
// letters R H S V D A N select into rows 1.. of the table; count is the
// number of matches, which may exceed the table's last row. An empty spec is
// replaced by the current directory and "*.*", and left so.
void READDIR(std::string& spec, DirTable& entries, const std::string& filter, int& count);
void DIRENTRY(const std::string& record, DirEntry& entry);
// failed = 1 when nothing is found or DOS reports an error.
void FINDFIRST(const std::string& spec, std::string& record, int& failed, int attrMask);
// failed = 1 when there are no more entries, 2 when the record is not 43
// characters long.
void FINDNEXT(const std::string& spec, std::string& record, int& failed, int attrMask);
void FILEEXIST(const std::string& name, int& exists);
void GETATTR(const std::string& name, std::string& attrs, int& ok);
// Set exactly the R, H, S and A letters of wanted; directories and volume
// labels are refused with ok = 0.
void SETATTR(const std::string& name, const std::string& wanted, int& ok);

}  // namespace crv
