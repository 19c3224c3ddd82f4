// XCOPY: files and whole directory trees. /S takes the subdirectories that
// hold files, /E the empty ones too, /P asks for each file, /V reads each
// copy back, /D:date copies what changed on or after the date (/D alone:
// what is newer than the destination), /A and /M only files marked for
// archiving (/M then clears the mark). Host names are kept, long ones too.
// Errorlevels as DOS gives them: 0 copied, 1 nothing found, 2 stopped by the
// user, 4 a wrong command line or path, 5 a failure while writing.
#include <cstdio>

#include "dosprogs/commands/commands.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/dos/walkpath.h"

namespace crv::doscmd {

namespace {

struct XcopyOptions {
  bool subdirs = false, empty = false, prompt = false, verify = false;
  bool archived = false, clearArchive = false;
  bool sinceDest = false;
  int sinceDate = -1;  // packed DOS date, -1 for none
};

bool parseDate(const std::string& text, int& packed) {
  int m = 0, d = 0, y = 0;
  char sep1 = 0, sep2 = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c%d", &m, &sep1, &d, &sep2, &y) != 5) return false;
  if (y < 80)
    y += 2000;
  else if (y < 100)
    y += 1900;
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1980 || y > 2107) return false;
  packed = (y - 1980) << 9 | m << 5 | d;
  return true;
}

// A destination directory: known by its DOS path once it exists, made
// under its parent with the source's host name when the first file needs it.
struct Target {
  std::string dos;  // with "\\"; "" until made
  Target* up = nullptr;
  std::string hostName;
};

class Xcopy {
 public:
  Xcopy(Env& env, const XcopyOptions& o) : env_(env), o_(o) {}

  // srcDir: DOS directory with "\\"; dest: where its files go, made when the
  // first file arrives (at once with /E). A directory the copy is inside
  // already (a link back up the tree) is not copied again, or every round
  // of the loop would copy the same files once more.
  bool copyTree(const std::string& srcDir, const std::string& pattern, Target dest) {
    WalkPath::Step in = path_.enter(env_.dos, srcDir);
    if (!in) {
      env_.out.line(
          (in.outside() ? "Link out of the drive not copied - " : "Directory loop not copied - ") +
          srcDir.substr(0, srcDir.size() - 1));
      return true;
    }
    if (o_.empty && !ensure(dest)) return false;
    // One look at the source directory gives each file's size, time and
    // attributes (hidden and system files are passed over, /A and /M ask
    // for the archive bit), and each subdirectory's.
    std::vector<Dos::Scanned> entries;
    std::string srcHost;
    Dos::ScanWant want;
    want.status = want.dirStatus = want.attrs = true;
    env_.dos.scanDir(srcDir, want, entries, &srcHost);
    const std::string fcb = toFcb(dosUpper(pattern.empty() ? "*.*" : pattern));
    for (const Dos::Scanned& f : entries) {
      if (!f.shown || f.dir || (f.attrs & (attr::kHidden | attr::kSystem)) ||
          !fcbMatch(fcb, f.alias))
        continue;
      const std::string src = srcDir + f.alias, host = srcHost + "/" + f.host;
      // What a link out of the drive leads to is no part of the tree.
      if (f.outside) {
        env_.out.line("Link out of the drive not copied - " + src);
        continue;
      }
      if (!wanted(f, dest)) continue;
      if (o_.prompt && !env_.out.yesNo(src + " (Y/N)?")) continue;
      if (!ensure(dest) || !copyOne(src, host, f.host, dest.dos)) return false;
      if (o_.clearArchive) env_.dos.setAttributes(src, f.attrs & ~attr::kArchive & 0x27);
    }
    if (!o_.subdirs) return true;
    for (const Dos::Scanned& s : entries) {
      // Hidden and system directories are passed over, as their files are.
      if (!s.shown || !s.dir || (s.attrs & (attr::kHidden | attr::kSystem))) continue;
      Target sub;
      sub.hostName = s.host;
      sub.up = &dest;
      if (!dest.dos.empty()) {
        std::string existing;
        if (env_.dos.entryNamed(dest.dos, sub.hostName, existing) == doserr::kOk) {
          Resolved e;
          if (env_.dos.resolve(existing, e) == doserr::kOk && e.isDir) sub.dos = e.dos + "\\";
        }
      }
      if (!copyTree(srcDir + s.alias + "\\", pattern, sub)) return false;
    }
    return true;
  }

  size_t copied = 0;

 private:
  // Make the directory, and those above it that are not there yet, now.
  bool ensure(Target& t) {
    if (!t.dos.empty()) return true;
    Resolved parent;
    if (!t.up || !ensure(*t.up) || env_.dos.resolve(t.up->dos, parent) != doserr::kOk) {
      env_.out.line("Unable to create directory");
      return false;
    }
    // The host name kept: the drive layer's MD would make it an 8.3 name.
    std::string host = parent.host + "/" + t.hostName;
    std::string made;
    if (!makeHostDir(host, 0777) ||
        env_.dos.entryNamed(t.up->dos, t.hostName, made) != doserr::kOk) {
      env_.out.line("Unable to create directory");
      return false;
    }
    t.dos = made + "\\";
    return true;
  }

  bool wanted(const Dos::Scanned& f, const Target& dest) {
    if ((o_.archived || o_.clearArchive) && !(f.attrs & attr::kArchive)) return false;
    if (o_.sinceDate >= 0 && f.stamp.date < o_.sinceDate) return false;
    if (o_.sinceDest && !dest.dos.empty()) {
      std::string there;
      Resolved d;
      HostStat b;
      if (env_.dos.entryNamed(dest.dos, f.host, there) == doserr::kOk &&
          env_.dos.resolve(there, d) == doserr::kOk && hostTarget(d.host, b) && f.mtime <= b.mtime)
        return false;
    }
    return true;
  }

  bool copyOne(const std::string& src, const std::string& srcHost, const std::string& hostName,
               const std::string& destDir) {
    env_.out.line(src);
    if (destDir != destDos_) {
      Resolved d;
      destDos_ = destDir;
      destHost_ = env_.dos.resolve(destDir, d) == doserr::kOk ? d.host : std::string();
    }
    if (destHost_ + "/" + hostName == srcHost) {
      env_.out.line("File cannot be copied onto itself");
      return false;
    }
    // A new file straight into its name; one that replaces another goes
    // through a temporary file, which replaces it only when whole.
    int rc = env_.dos.copyNew(srcHost, destDir, hostName);
    if (rc == doserr::kDiskFull) {
      env_.out.line("Insufficient disk space");
      return false;
    }
    if (rc != doserr::kOk) {
      if (std::string why = copyFile(env_.dos, src, destDir + dosNamePart(src), hostName);
          !why.empty()) {
        env_.out.line(why);
        return false;
      }
    }
    std::string copy;
    Resolved c;
    if (o_.verify &&
        (env_.dos.entryNamed(destDir, hostName, copy) != doserr::kOk ||
         env_.dos.resolve(copy, c) != doserr::kOk || !sameHostBytes(srcHost, c.host))) {
      env_.out.line("Verify error");
      return false;
    }
    ++copied;
    return true;
  }

  std::string destDos_, destHost_;  // the destination directory of the last copy
  Env& env_;
  const XcopyOptions& o_;
  WalkPath path_;
};

}  // namespace

int XCOPY(Env& env, const Args& args) {
  XcopyOptions o;
  for (const std::string& s : args.switches) {
    if (s == "/S")
      o.subdirs = true;
    else if (s == "/E")
      o.empty = true;
    else if (s == "/P")
      o.prompt = true;
    else if (s == "/V")
      o.verify = true;
    else if (s == "/A")
      o.archived = true;
    else if (s == "/M")
      o.clearArchive = true;
    else if (s == "/D")
      o.sinceDest = true;
    else if (s.rfind("/D:", 0) == 0) {
      if (!parseDate(s.substr(3), o.sinceDate)) {
        env.out.line("Invalid date");
        return 4;
      }
    } else {
      env.out.line("Invalid switch - " + s);
      return 4;
    }
  }
  if (o.empty && !o.subdirs) o.empty = false;
  if (args.names.empty() || args.names.size() > 2) {
    env.out.line(args.names.empty() ? "Required parameter missing"
                                    : "Invalid number of parameters");
    return 4;
  }
  std::string spec = dosListSpec(env.dos, args.names[0]);
  std::string srcDirSpec = dosDirPart(spec), pattern = dosNamePart(spec);
  Resolved src;
  if (env.dos.resolve(srcDirSpec.empty() ? "." : srcDirSpec, src) != doserr::kOk || !src.exists ||
      !src.isDir) {
    env.out.line(errorText(doserr::kPathNotFound, args.names[0]));
    return 4;
  }
  std::string srcDir = src.dos.back() == '\\' ? src.dos : src.dos + "\\";
  // Nothing to copy is said before anything about the destination, which
  // otherwise takes a missing source for several files going into one.
  if (std::vector<DosEntry> files; !o.subdirs && findEntries(env.dos, srcDir + pattern, 0, files)) {
    env.out.line(errorText(doserr::kFileNotFound, args.names[0]));
    return 1;
  }

  // The destination directory: named, or the current one.
  std::string destName = args.names.size() > 1 ? args.names[1] : ".";
  Resolved dest;
  if (env.dos.resolve(destName, dest) != doserr::kOk || !dest.device.empty()) {
    env.out.line("Invalid path");
    return 4;
  }
  std::string destDir = dest.dos.back() == '\\' ? dest.dos : dest.dos + "\\";
  if (o.subdirs && destDir.rfind(srcDir, 0) == 0) {
    env.out.line("Cannot perform a cyclic copy");
    return 4;
  }
  bool many = hasWildcards(pattern) || o.subdirs;
  if (!dest.exists) {
    char last = destName.back();
    bool isDir = last == '\\' || last == '/';
    if (!isDir && many) {
      // DOS cannot tell, so it asks.
      env.out.line("Does " + dosUpper(destName) + " specify a file name");
      env.out.line("or directory name on the target");
      const int k = env.out.choose("(F = file, D = directory)?", "FD");
      if (k < 0) return 2;
      isDir = k == 'D';
    }
    if (!isDir) {
      env.out.line("Cannot copy several files into one with XCOPY");
      return 4;
    }
    // A new directory: through the drive layer, which gives it its DOS name.
    if (env.dos.makeDir(destName) != doserr::kOk ||
        env.dos.resolve(destName, dest) != doserr::kOk) {
      env.out.line("Unable to create directory");
      return 4;
    }
  } else if (!dest.isDir) {
    env.out.line("Cannot copy several files into one with XCOPY");
    return 4;
  }
  env.out.line("Reading source file(s)...");
  env.out.flush();
  Xcopy x(env, o);
  Target top;
  top.dos = destDir;
  bool ok = x.copyTree(srcDir, pattern, top);
  char b[64];
  std::snprintf(b, sizeof b, "%9zu File(s) copied", x.copied);
  env.out.line(b);
  if (!ok) return 5;  // a disk write error, in XCOPY's errorlevels
  if (x.copied == 0 && !o.empty) {
    env.out.line(errorText(doserr::kFileNotFound, pattern));
    return 1;
  }
  return 0;
}

}  // namespace crv::doscmd
