/*
 * Lists DOS directories through search records and carries paths and times between DOS and the
 * host. walkDosTree starts a TreeWalk, which turns each record into a DosEntry, hands it to the
 * caller's visit and then descends, with one WalkPath shared by all levels to catch loops. The
 * remaining functions resolve a DOS path through the drive layer first and then work on the host
 * path it gives.
 */
#include "dosprogs/utilities/dostree.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/dos/hostfs.h"
#include "platform/dos/walkpath.h"

namespace crv {

DosEntry entryOfRecord(const std::string& dir, const std::string& record) {
  DosEntry e;
  auto u16 = [&](size_t at) {
    // Little-endian; the uint8_t casts keep bytes from 80h up from being sign-extended. For the
    // size, words 0200h at 26 and 0001h at 28 give 00010200h, 66048 bytes.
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

namespace {

struct TreeWalk {
  Dos& dos;
  uint8_t mask;
  bool recurse;
  const std::function<bool(DosEntry&)>& visit;
  const std::function<void(const std::string&)>& looped;
  WalkPath path;

  int walk(const std::string& dir) {
    std::string record;
    // Directories are searched for whenever the walk recurses, even if the mask leaves them out;
    // wantDirs then decides whether visit sees them.
    int rc = dos.findFirst(dir + "*.*", mask | (recurse ? attr::kDirectory : 0), record);
    if (rc) return rc == doserr::kNoMoreFiles ? 0 : rc;
    struct Sub {
      std::string dos, host;
    };
    std::vector<Sub> subdirs;
    const bool wantDirs = mask & attr::kDirectory;
    do {
      DosEntry e = entryOfRecord(dir, record);
      // In a do-while, continue still runs the findNext in the condition, so the search moves on.
      if (e.name == "." || e.name == "..") continue;
      e.host = dos.foundHostPath(record);
      e.outside = dos.foundLeadsOut(record);
      if (!e.dir()) {
        visit(e);
        continue;
      }
      // Taken before visit runs, because visit gets the entry by reference and may change it.
      Sub sub{e.path + "\\", e.host};
      bool enter = recurse && !e.outside;
      // visit stands first so that it is called even for a directory that will not be entered.
      if (wantDirs) enter = visit(e) && enter;
      if (enter) subdirs.push_back(std::move(sub));
    } while (dos.findNext(record) == doserr::kOk);
    for (const Sub& sub : subdirs) {
      // The step stays in scope while the walk below runs, so the directory counts as entered for
      // just that time.
      WalkPath::Step in = path.enter(sub.host);
      if (!in) {
        if (looped) looped(sub.dos.substr(0, sub.dos.size() - 1));
        continue;
      }
      // An error in a subdirectory is not passed up; the walk goes on with the next one.
      walk(sub.dos);
    }
    return 0;
  }
};

}  // namespace

int walkDosTree(Dos& dos, const std::string& dir, uint8_t mask, bool recurse,
                const std::function<bool(DosEntry&)>& visit,
                const std::function<void(const std::string&)>& looped) {
  TreeWalk w{dos, mask, recurse, visit, looped, {}};
  // Held for the whole walk, so that a link back to the starting directory is recognised too.
  WalkPath::Step top = w.path.enter(dos, dir);
  return w.walk(dir);
}

std::string hostRelative(Dos& dos, const std::string& dosPath) {
  Resolved r;
  if (dos.resolve(dosPath, r) != doserr::kOk) return {};
  return hostRelative(dos, r);
}

std::string hostRelative(Dos& dos, const Resolved& r) {
  return hostRelative(dos, r.drive, r.host);
}

std::string hostRelative(Dos& dos, int drive, const std::string& host) {
  const Drive* d = dos.drive(drive);
  if (!d) return {};
  std::string root = d->root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // The test for '/' keeps a root "/dos/c" from claiming "/dos/cd/A.TXT"; "/dos/c/WORK/A.TXT"
  // gives "WORK/A.TXT". The root itself gives "".
  if (host.compare(0, root.size(), root) != 0 || host.size() <= root.size() + 1 ||
      host[root.size()] != '/')
    return {};
  return host.substr(root.size() + 1);
}

bool makeHostDirs(Dos& dos, int drive, const std::vector<std::string>& parts, size_t n,
                  std::string& dosDir, std::string& hostDir) {
  // With n of 0 this stays "D:" with no backslash, so callers add "\" and a name in every case.
  dosDir = std::string(1, static_cast<char>('A' + drive)) + ":";
  Resolved r;
  if (dos.resolve(dosDir + "\\", r)) return false;
  hostDir = r.host;
  for (size_t i = 0; i < n; ++i) {
    const std::string next = dosDir + "\\" + parts[i];
    if (dos.resolve(next, r) || (r.exists && !r.isDir)) return false;
    // Nothing is put through a link out of the drive.
    if (r.exists && dos.leadsOut(r.drive, r.host)) return false;
    if (!r.exists) {
      // Made inside the directory the drive layer resolved, so it stays
      // on the drive.
      const std::string made = hostDir + "/" + parts[i];
      if (!makeHostDir(made, 0755)) return false;
      // Resolved again to learn the DOS name the new directory got, which the next part is added
      // to.
      if (dos.resolve(next, r) || !r.exists) return false;
    }
    dosDir = r.dos;
    hostDir = r.host;
  }
  return true;
}

bool setHostMtime(Dos& dos, const std::string& dosPath, int64_t seconds) {
  Resolved r;
  if (dos.resolve(dosPath, r) || !r.exists) return false;
  return setHostFileTime(r.host, seconds);
}

int64_t hostMtime(Dos& dos, const std::string& dosPath) {
  Resolved r;
  HostStat st;
  // 0 also stands for a path that cannot be resolved or read.
  if (dos.resolve(dosPath, r) || !hostTarget(r.host, st)) return 0;
  return st.mtime;
}

}  // namespace crv
