#include "dosprogs/utilities/diskette.h"

#include <cctype>
#include <vector>

#include "dosprogs/utilities/dostree.h"
#include "platform/dos/wholefile.h"
#include "platform/host/trash.h"

namespace crv {

bool insertDiskette(UtilContext& u, int drive) {
  u.con.pressAnyKey();
  return waitReady(u, drive);
}

bool waitReady(UtilContext& u, int drive) {
  while (!u.dos.driveReady(drive)) {
    u.con.line();
    u.con.line(std::string("Not ready error reading drive ") + static_cast<char>('A' + drive));
    const int c = u.con.choose("Abort, Retry, Fail?", "ARF");
    if (c == 'A') throw UtilAbort{};
    if (c == 'F') return false;
  }
  return true;
}

bool trashDosEntry(UtilContext& u, const std::string& dosPath) {
  Resolved r;
  std::string why = "not found";
  if (u.dos.resolve(dosPath, r) == doserr::kOk && moveToTrash(r.host, &why)) return true;
  u.con.line("Cannot erase " + dosPath + " - " + why);
  return false;
}

bool eraseDiskette(UtilContext& u, int drive, bool everything) {
  const std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  std::vector<std::string> doomed;
  walkDosTree(u.dos, root, attr::kHidden | attr::kSystem | attr::kDirectory, false,
              [&](DosEntry& e) {
                if (!e.dir() || everything) doomed.push_back(e.path);
                return false;
              });
  for (const std::string& path : doomed)
    if (!trashDosEntry(u, path)) return false;
  u.dos.dropCaches();
  return true;
}

bool findLastDisk(UtilContext& u, int drive, const std::string& setDir, bool floppy,
                  BackupControl& last) {
  if (floppy) {
    u.con.line(std::string("Insert last backup diskette in drive ") +
               static_cast<char>('A' + drive) + ":");
    if (!insertDiskette(u, drive)) return false;
  }
  bool found = false;
  walkDosTree(u.dos, setDir, 0, false, [&](DosEntry& e) {
    std::string text;
    BackupControl c;
    if (e.name.rfind("CONTROL.", 0) == 0 &&
        readWholeFile(u.dos, e.path, text, openmode::kRead, kLongestControlFile) == doserr::kOk &&
        parseBackupControl(text, c) && c.last && (!found || c.disk > last.disk)) {
      last = c;
      found = true;
    }
    return false;
  });
  return found;
}

bool prepareSetDir(UtilContext& u, const std::string& setDir) {
  const std::string dir = setDir.substr(0, setDir.size() - 1);
  Resolved r;
  if (u.dos.resolve(dir, r) == doserr::kOk && !r.exists && u.dos.makeDir(dir) != doserr::kOk) {
    u.con.line("Cannot make directory " + dir);
    return false;
  }
  std::vector<std::string> old;
  walkDosTree(u.dos, setDir, attr::kHidden | attr::kSystem, false, [&](DosEntry& e) {
    if (e.name.rfind("BACKUP.", 0) == 0 || e.name.rfind("CONTROL.", 0) == 0) old.push_back(e.path);
    return false;
  });
  for (const std::string& path : old)
    if (!trashDosEntry(u, path)) return false;
  u.dos.dropCaches();
  return true;
}

}  // namespace crv
