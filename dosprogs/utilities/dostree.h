// Walking a DOS directory tree through find first / find next, as the disk
// utilities do: every entry with its search-record fields, directories
// before what they hold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace crv {

struct DosEntry {
  std::string path;  // full DOS path ("C:\WORK\FILE.TXT")
  std::string name;  // 8.3 name as listed
  uint8_t attrs = 0;
  DosStamp stamp;
  uint32_t size = 0;  // clamped to FFFFFFFFh as DOS has it
  std::string host;   // where the drive layer found it
  // A symbolic link out of the drive (or to nowhere): visited as an entry,
  // a directory one never entered.
  bool outside = false;
  bool dir() const { return attrs & attr::kDirectory; }
};

// Visit the entries of dir (a DOS directory path ending in "\") that the
// mask lets through (hidden, system and directories when asked for; "." and
// ".." never), and with `recurse` those of its subdirectories; visit returns
// false to skip a directory's content. A link that leads out of the drive
// is visited with `outside` set, and never entered. A directory the walk is inside
// already (a link back up the tree) is visited as an entry but not entered;
// looped is told its DOS path ("C:\A\UP"). Returns the first DOS error of
// the top directory (a missing path), 0 otherwise.
int walkDosTree(Dos& dos, const std::string& dir, uint8_t mask, bool recurse,
                const std::function<bool(DosEntry&)>& visit,
                const std::function<void(const std::string&)>& looped = {});

// The parts of the search record.
DosEntry entryOfRecord(const std::string& dir, const std::string& record);

// The host path of an entry relative to its drive's root ("WORK/File.txt"),
// as the host spells it; "" when the drive layer cannot place it.
std::string hostRelative(Dos& dos, const std::string& dosPath);
std::string hostRelative(Dos& dos, const Resolved& r);
std::string hostRelative(Dos& dos, int drive, const std::string& host);

// The directory parts[0..n) under a drive's root, made where missing under
// the names the host had (the drive layer would cut a new name to 8.3), so
// that long names come back as they were. Gives its DOS and host paths;
// false when a part is a file or cannot be made.
bool makeHostDirs(Dos& dos, int drive, const std::vector<std::string>& parts, size_t n,
                  std::string& dosDir, std::string& hostDir);

// A file's modification time to the second, as the host keeps it (DOS's
// own stamps have two-second steps); and the host's time of a DOS path.
bool setHostMtime(Dos& dos, const std::string& dosPath, int64_t seconds);
int64_t hostMtime(Dos& dos, const std::string& dosPath);

}  // namespace crv
