// DELTREE: a directory with everything in it, or files, whatever their
// attributes; each name is confirmed first unless /Y is given.
#include "dosprogs/commands/commands.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/walkpath.h"

namespace crv::doscmd {

namespace {

// Everything under dir (with "\"), then dir itself. False on the first
// failure. A linked directory goes as the link: what it leads to may be
// outside the tree, or outside the drive, and is never emptied. One that is
// no link but leads back up the tree all the same (a bind mount) cannot go.
bool removeTree(Dos& dos, WalkPath& path, const std::string& dir) {
  const std::string self = dir.substr(0, dir.size() - 1);
  if (dos.isLink(self)) return dos.removeDir(self) == doserr::kOk;
  WalkPath::Step in = path.enter(dos, dir);
  if (!in) return false;
  for (const DosEntry& e : findSubdirs(dos, dir))
    if (!removeTree(dos, path, dir + e.name + "\\")) return false;
  std::vector<DosEntry> files;
  findEntries(dos, dir + "*.*", attr::kHidden | attr::kSystem, files);
  for (const DosEntry& e : files) {
    if (e.attr & attr::kDirectory) continue;
    std::string path = dir + e.name;
    dos.setAttributes(path, 0);
    if (dos.remove(path) != doserr::kOk) return false;
  }
  return dos.removeDir(self) == doserr::kOk;
}

}  // namespace

int DELTREE(Env& env, const Args& args) {
  if (std::string bad = args.unknownSwitch("/Y"); !bad.empty()) {
    env.out.line("Invalid switch - " + bad);
    return 1;
  }
  if (args.names.empty()) {
    env.out.line("Required parameter missing");
    return 1;
  }
  bool ask = !args.has("/Y");
  int level = 0;
  for (const std::string& name : args.names) {
    std::vector<std::string> targets;
    if (hasWildcards(dosNamePart(name))) {
      std::vector<DosEntry> found;
      findEntries(env.dos, name, attr::kDirectory | attr::kHidden | attr::kSystem, found);
      for (const DosEntry& e : found)
        if (e.name != "." && e.name != "..") targets.push_back(dosDirPart(name) + e.name);
    } else {
      targets.push_back(name);
    }
    for (const std::string& t : targets) {
      Resolved r;
      if (env.dos.resolve(t, r) != doserr::kOk || !r.exists || !r.device.empty()) continue;
      bool isRoot = r.dos.size() == 3 && r.dos[1] == ':';
      if (isRoot) {
        env.out.line("Invalid path - " + r.dos);
        level = 1;
        continue;
      }
      std::string q = r.isDir ? "Delete directory \"" + r.dos + "\" and all its subdirectories?"
                              : "Delete file \"" + r.dos + "\"?";
      if (ask && !env.out.yesNo(q + " [yn] ")) continue;
      env.out.line("Deleting " + r.dos + "...");
      env.out.flush();
      bool ok;
      if (r.isDir) {
        WalkPath path;
        ok = removeTree(env.dos, path, r.dos + "\\");
      } else {
        env.dos.setAttributes(r.dos, 0);
        ok = env.dos.remove(r.dos) == doserr::kOk;
      }
      if (!ok) {
        env.out.line("Access denied - " + r.dos);
        level = 1;
      }
    }
  }
  return level;
}

}  // namespace crv::doscmd
