/*
 * Asks for diskettes, empties them, finds the last one of a backup set, and replaces a fixed
 * drive's set directory as a whole. A new set starts with prepareSideSet, which clears leftovers
 * and makes the side directory; the caller fills it and then calls swapInSideSet, or dropSideSet
 * if the backup failed. All three derive the side name from setDir, so they must be given the same
 * one. Trash moves and renames work on the host, past the drive layer, so its caches are dropped
 * after them.
 */
#include "dosprogs/utilities/diskette.h"

#include <cctype>
#include <vector>

#include "dosprogs/utilities/dostree.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/dos/wholefile.h"
#include "platform/trash/trash.h"

namespace crv {

bool insertDiskette(UtilContext& u, int drive) {
  u.con.pressAnyKey();
  return waitReady(u, drive);
}

bool waitReady(UtilContext& u, int drive) {
  // Retry just goes round and asks the drive again; Abort leaves by exception, so a caller sees
  // true or, after Fail, false.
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
  // Stands as the reason when the path does not resolve, since moveToTrash is then not called to
  // give one.
  std::string why = "not found";
  if (u.dos.resolve(dosPath, r) == doserr::kOk && moveToTrash(r.host, &why)) return true;
  u.con.line("Cannot erase " + dosPath + " - " + why);
  return false;
}

bool eraseDiskette(UtilContext& u, int drive, bool everything) {
  const std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  // The paths are gathered first and moved after the walk, so the search does not run over a
  // directory that is changing. The walk need not recurse: a directory is moved with all it holds.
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
    // Of several disks marked last the lowest number wins: with 3 and 5 both marked, 3 is kept.
    // found is tested before last.disk, which means nothing until the first match.
    if (e.name.rfind("CONTROL.", 0) == 0 &&
        readWholeFile(u.dos, e.path, text, openmode::kRead, kLongestControlFile) == doserr::kOk &&
        parseBackupControl(text, c) && c.last && (!found || c.disk < last.disk)) {
      last = c;
      found = true;
    }
    return false;
  });
  return found;
}

namespace {

// "D:\BACKUP\" without its last "\".
std::string withoutSlash(const std::string& dir) {
  // The length test keeps a root such as "D:\", three characters long, whole.
  return dir.size() > 3 && dir.back() == '\\' ? dir.substr(0, dir.size() - 1) : dir;
}

bool isSetFile(const std::string& hostName) {
  const std::string n = dosUpper(hostName);
  return n.rfind("BACKUP.", 0) == 0 || n.rfind("CONTROL.", 0) == 0;
}

}  // namespace

std::string sideSetDir(const std::string& setDir) {
  return withoutSlash(setDir) + ".$$$\\";
}

std::string asideSetDir(const std::string& setDir) {
  return withoutSlash(setDir) + ".OLD\\";
}

bool prepareSideSet(UtilContext& u, const std::string& setDir) {
  const std::string set = withoutSlash(setDir), side = withoutSlash(sideSetDir(setDir));
  Resolved r;
  if (u.dos.resolve(set, r) != doserr::kOk || (r.exists && !r.isDir)) {
    u.con.line("Cannot make directory " + set);
    return false;
  }
  // What a backup that was killed left beside the set: the trash keeps it.
  for (const std::string& left : {side, withoutSlash(asideSetDir(setDir))})
    if (u.dos.resolve(left, r) == doserr::kOk && r.exists && !trashDosEntry(u, left)) return false;
  u.dos.dropCaches();
  if (u.dos.makeDir(side) != doserr::kOk) {
    u.con.line("Cannot make directory " + side);
    return false;
  }
  return true;
}

void dropSideSet(UtilContext& u, const std::string& setDir) {
  u.dos.removeDir(withoutSlash(sideSetDir(setDir)));
}

bool swapInSideSet(UtilContext& u, const std::string& setDir) {
  const std::string set = withoutSlash(setDir), side = withoutSlash(sideSetDir(setDir));
  Resolved s, t;
  if (u.dos.resolve(side, s) || !s.exists || u.dos.resolve(set, t) || (t.exists && !t.isDir)) {
    u.con.line("Cannot make directory " + set);
    return false;
  }
  std::string old;  // where the old set is once the new one is in place
  bool placed = false;
  if (!t.exists) {
    placed = renameHost(s.host, t.host) == HostRename::Done;
  } else {
    switch (exchangeHost(s.host, t.host)) {
      case HostExchange::Done:
        placed = true;
        // After the exchange it is the old set that bears the side name.
        old = side;
        break;
      case HostExchange::Unsupported: {
        // Two renames: between them both sets are whole, under other names.
        Resolved a;
        const std::string aside = withoutSlash(asideSetDir(setDir));
        if (u.dos.resolve(aside, a) || a.exists || renameHost(t.host, a.host) != HostRename::Done)
          break;
        placed = renameHost(s.host, t.host) == HostRename::Done;
        old = aside;
        // The second rename failed, so the first is undone to give the old set its name back.
        if (!placed) renameHost(a.host, t.host);
        break;
      }
      case HostExchange::Refused:
        break;
    }
  }
  u.dos.dropCaches();
  if (!placed) {
    u.con.line("Cannot replace the backup set in " + set);
    return false;
  }
  if (old.empty()) return true;
  // The old set goes to the trash; anything else the directory held comes
  // along into the new one.
  Resolved o, n;
  std::vector<std::string> names;
  // The new set is in place by now, so trouble with clearing up no longer makes the result false.
  if (u.dos.resolve(old, o) || u.dos.resolve(set, n) || !hostDirNames(o.host, names)) return true;
  for (const std::string& name : names) {
    const std::string from = o.host + "/" + name, to = n.host + "/" + name;
    HostStat st;
    if (isSetFile(name)) {
      std::string why;
      if (!moveToTrash(from, &why)) u.con.line("Cannot erase " + old + "\\" + name + " - " + why);
    } else if (!hostEntry(to, st)) {
      // Moved only where the new set has no entry of that name; otherwise it stays in the old
      // directory.
      renameHost(from, to);
    }
  }
  u.dos.dropCaches();
  // DOS removes only an empty directory, so one with something left in it stays until the next
  // prepareSideSet moves it to the trash.
  u.dos.removeDir(old);
  return true;
}

}  // namespace crv
