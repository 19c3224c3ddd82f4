/*
 * Lists DOS directories depth by depth, turning each raw search record into an entry for the
 * caller's callback. The walk finishes one directory's search before descending, so a directory's
 * own files are visited ahead of anything inside its subdirectories. A separate helper maps a DOS
 * path back to its host spelling.
 */
#include "dosutil/dostree.h"

#include <cstring>

namespace crv {

DosEntry entryOfRecord(const std::string& dir, const std::string& record) {
  DosEntry e;
  // Fields are little-endian: bytes 34h 12h read as 1234h.
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(record[at]) |
                                 static_cast<uint8_t>(record[at + 1]) << 8);
  };
  e.attrs = static_cast<uint8_t>(record[21]);
  e.stamp.time = u16(22);
  e.stamp.date = u16(24);
  e.size = static_cast<uint32_t>(u16(26)) | static_cast<uint32_t>(u16(28)) << 16;
  e.name = std::string(record.c_str() + 30, strnlen(record.c_str() + 30, 13));
  e.path = dir + e.name;
  return e;
}

int walkDosTree(Dos& dos, const std::string& dir, uint8_t mask, bool recurse,
                const std::function<bool(const DosEntry&)>& visit) {
  std::string record;
  int rc = dos.findFirst(dir + "*.*", mask | (recurse ? attr::kDirectory : 0), record);
  // An empty directory is success, not an error.
  if (rc) return rc == doserr::kNoMoreFiles ? 0 : rc;
  std::vector<std::string> subdirs;
  const bool wantDirs = mask & attr::kDirectory;
  do {
    DosEntry e = entryOfRecord(dir, record);
    if (e.name == "." || e.name == "..") continue;
    if (!e.dir()) {
      visit(e);
      continue;
    }
    bool enter = recurse;
    // visit runs first, so directories are reported even without recursion.
    if (wantDirs) enter = visit(e) && recurse;
    if (enter) subdirs.push_back(e.path + "\\");
  } while (dos.findNext(record) == doserr::kOk);
  for (const std::string& sub : subdirs) walkDosTree(dos, sub, mask, recurse, visit);
  return 0;
}

std::string hostRelative(Dos& dos, const std::string& dosPath) {
  Resolved r;
  if (dos.resolve(dosPath, r) != doserr::kOk) return {};
  const Drive* d = dos.drive(r.drive);
  if (!d) return {};
  std::string root = d->root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // The separator check keeps root "/srv/c" from matching "/srv/cd/x"; the root itself yields "".
  if (r.host.compare(0, root.size(), root) != 0 || r.host.size() <= root.size() + 1 ||
      r.host[root.size()] != '/')
    return {};
  return r.host.substr(root.size() + 1);
}

}  // namespace crv
