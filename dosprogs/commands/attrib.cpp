// ATTRIB: shows or changes the read-only, archive, system and hidden
// attributes (the last three kept where Samba keeps them, by the drive layer).
#include "dosprogs/commands/commands.h"
#include "platform/dos/walkpath.h"

namespace crv::doscmd {

namespace {

struct Change {
  uint8_t set = 0, clear = 0;
  uint8_t touched() const { return set | clear; }
};

bool parseChange(const std::string& word, Change& c) {
  if (word.size() != 2 || (word[0] != '+' && word[0] != '-')) return false;
  uint8_t bit = attributeOfLetter(word[1]);
  if (!bit || bit == attr::kDirectory) return false;
  (word[0] == '+' ? c.set : c.clear) |= bit;
  return true;
}

std::string attrColumns(uint8_t a) {
  std::string s = "           ";  // "A  SHR     "
  if (a & attr::kArchive) s[0] = 'A';
  if (a & attr::kSystem) s[3] = 'S';
  if (a & attr::kHidden) s[4] = 'H';
  if (a & attr::kReadOnly) s[5] = 'R';
  return s;
}

// The files of one directory that match, then (with /S) those below it.
// Returns how many matched. A directory the walk is inside already (a link
// back up the tree) is passed over: its files are being seen to above.
size_t applyIn(Env& env, WalkPath& path, const std::string& dir, const std::string& pattern,
               const Change& c, bool subdirs) {
  WalkPath::Step in = path.enter(env.dos, dir);
  if (!in) return 0;
  size_t matched = 0;
  std::vector<DosEntry> found;
  if (findEntries(env.dos, dir + pattern, attr::kHidden | attr::kSystem, found) == doserr::kOk) {
    for (const DosEntry& e : found) {
      if (e.attr & attr::kDirectory) continue;
      ++matched;
      std::string path = dir + e.name;
      if (!c.touched()) {
        env.out.line(attrColumns(e.attr) + path);
        continue;
      }
      // DOS leaves a system or hidden file alone unless that bit is named.
      if ((e.attr & attr::kSystem) && !(c.touched() & attr::kSystem)) {
        env.out.line("Not resetting system file " + path);
        continue;
      }
      if ((e.attr & attr::kHidden) && !(c.touched() & attr::kHidden)) {
        env.out.line("Not resetting hidden file " + path);
        continue;
      }
      uint8_t a = static_cast<uint8_t>((e.attr & ~c.clear) | c.set);
      a &= attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive;
      if (int rc = env.dos.setAttributes(path, a)) env.out.line(errorText(rc, path));
    }
  }
  if (subdirs) {
    for (const DosEntry& e : findSubdirs(env.dos, dir))
      matched += applyIn(env, path, dir + e.name + "\\", pattern, c, true);
  }
  return matched;
}

}  // namespace

int ATTRIB(Env& env, const Args& args) {
  if (std::string bad = args.unknownSwitch("/S"); !bad.empty()) {
    env.out.line("Invalid switch - " + bad);
    return 1;
  }
  Change c;
  std::string spec;
  for (const std::string& w : args.names) {
    if (w[0] == '+' || w[0] == '-') {
      if (!parseChange(w, c)) {
        env.out.line("Parameter format not correct - " + w);
        return 1;
      }
    } else if (spec.empty()) {
      spec = w;
    } else {
      env.out.line("Too many parameters - " + w);
      return 1;
    }
  }
  spec = dosListSpec(env.dos, spec);
  // The directory as DOS spells it, for the full names ATTRIB shows.
  Resolved r;
  std::string dir = dosDirPart(spec);
  if (env.dos.resolve(dir.empty() ? "." : dir, r) != doserr::kOk || !r.exists || !r.isDir) {
    env.out.line(errorText(doserr::kPathNotFound, spec));
    return 1;
  }
  dir = r.dos.back() == '\\' ? r.dos : r.dos + "\\";
  WalkPath path;
  if (applyIn(env, path, dir, dosNamePart(spec), c, args.has("/S")) == 0) {
    env.out.line(errorText(doserr::kFileNotFound, spec));
    return 1;
  }
  return 0;
}

}  // namespace crv::doscmd
