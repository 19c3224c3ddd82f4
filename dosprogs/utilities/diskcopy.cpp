/*
 * Copies a floppy-kind drive's files and directories to another diskette by way of memory. Each
 * round of run fills image_ through readSource, empties the target, writes the image with
 * writeTarget and reads it back with verifyTarget. The source must be wholly in memory before the
 * target is touched, since one drive may serve for both diskettes. A failure ends the program with
 * its errorlevel, and a good copy leads to the offer of another round.
 */
#include "dosprogs/utilities/diskcopy.h"

#include <cstdio>
#include <vector>

#include "dosprogs/utilities/diskette.h"
#include "dosprogs/utilities/dostree.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/wholefile.h"
#include "platform/prompt/linecon.h"

namespace crv {

namespace {

// Errorlevels: 1 when the copy reads back differently, 3 when a drive, read, erase or write stops
// the copy or the capacities differ, 4 for bad arguments, found before any diskette is asked for.
constexpr int kCompareError = 1, kFatal = 3, kBadCommand = 4;
// A diskette is read into memory whole, as DOS did; a "diskette" bigger
// than this is no diskette.
constexpr uint64_t kLargestImage = 512ull << 20;

// One entry of the source diskette.
struct ImageEntry {
  // The last part is the entry's own name, those before it the directories leading to it.
  std::vector<std::string> parts;  // host names from the root
  bool dir = false;
  uint8_t attrs = 0;
  DosStamp stamp;
  // Kept beside the DOS stamp, whose time counts in steps of two seconds.
  int64_t mtime = 0;
  std::string data;
};

// "SUB/X.TXT" gives "SUB" and "X.TXT". An empty string would give one empty part, so readSource
// turns empty names away first.
std::vector<std::string> splitRel(const std::string& rel) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= rel.size()) {
    size_t end = rel.find('/', pos);
    if (end == std::string::npos) end = rel.size();
    parts.push_back(rel.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// The geometry DOS printed for the diskette sizes it knew. Any other size
// is no diskette a drive has tracks for (a drive of size = none holds what
// the host's file system holds): it is told in bytes, or not at all.
std::string geometry(uint64_t capacity) {
  // A size must match exactly: 1474560 bytes is 1440 KB, told as 80 tracks and 18 sectors.
  struct Kind {
    uint64_t kb;
    int tracks, sectors;
  };
  static constexpr Kind kKinds[] = {
      {360, 40, 9}, {720, 80, 9}, {1200, 80, 15}, {1440, 80, 18}, {2880, 80, 36}};
  for (const Kind& k : kKinds)
    if (k.kb * 1024 == capacity)
      return "Copying " + std::to_string(k.tracks) + " tracks\n" + std::to_string(k.sectors) +
             " Sectors/Track, 2 Side(s)";
  if (capacity == 0) return "Copying every file and directory";
  return "Copying " + groupedNumber(capacity) + " bytes";
}

class DiskCopy {
 public:
  DiskCopy(UtilContext& u, const UtilArgs& args) : u_(u), args_(args) {}
  int run();

 private:
  bool readSource(uint64_t& used);
  bool writeTarget();
  bool verifyTarget();
  std::string letter(int d) const { return std::string(1, static_cast<char>('A' + d)); }

  UtilContext& u_;
  const UtilArgs& args_;
  int source_ = 0, target_ = 0;
  // Filled by readSource, then only read by writeTarget and verifyTarget. It holds every file's
  // full contents until the next round clears it.
  std::vector<ImageEntry> image_;
};

bool DiskCopy::readSource(uint64_t& used) {
  image_.clear();
  used = 0;
  bool ok = true;
  walkDosTree(
      u_.dos, letter(source_) + ":\\", attr::kHidden | attr::kSystem | attr::kDirectory, true,
      [&](DosEntry& e) {
        ImageEntry it;
        const std::string rel = hostRelative(u_.dos, e.path);
        // After a failure, further entries turn back here, so nothing more is read and the error
        // is told once.
        if (rel.empty() || !ok) return false;
        it.parts = splitRel(rel);
        it.dir = e.dir();
        it.attrs = e.attrs;
        it.stamp = e.stamp;
        it.mtime = hostMtime(u_.dos, e.path);
        if (!it.dir && readWholeFile(u_.dos, e.path, it.data, openmode::kRead)) {
          u_.con.line("Unrecoverable read error on drive " + letter(source_));
          ok = false;
          return false;
        }
        used += it.data.size();
        // The limit applies to the sum of all file data. Passing it fails the whole read, so run
        // stops before the target is erased.
        if (used > kLargestImage) ok = false;
        image_.push_back(std::move(it));
        return true;
      },
      // The copy holds the directory, empty: links are not copied
      // as links, and the loop's content is on the copy already.
      [&](const std::string& dir) { u_.con.line(dir + "  Directory loop, not copied"); });
  return ok;
}

bool DiskCopy::writeTarget() {
  for (const ImageEntry& it : image_) {
    std::string dosDir, hostDir;
    // A directory entry needs all its parts made, a file all but its last: both the directory A/B
    // and the file A/B/X.TXT give 2, a file in the root gives 0.
    const size_t depth = it.dir ? it.parts.size() : it.parts.size() - 1;
    if (!makeHostDirs(u_.dos, target_, it.parts, depth, dosDir, hostDir)) return false;
    if (it.dir) {
      if (it.attrs & (attr::kHidden | attr::kSystem))
        u_.dos.setAttributes(dosDir, it.attrs & ~attr::kDirectory);
      continue;
    }
    // Under the drive layer's locked temporary name until it is whole, and
    // then only where nothing has taken its name meanwhile.
    const std::string name = dosDir + "\\" + it.parts.back();
    Pin free;
    free.host = hostDir + (hostDir.back() == '/' ? "" : "/") + it.parts.back();
    DosFile f(u_.dos);
    if (f.createTemp(name, "CRVDC")) return false;
    size_t done = 0;
    int rc = u_.dos.write(f.handle(), it.data.data(), it.data.size(), done);
    // A write may report success and still store fewer bytes than asked; that counts as a full
    // disk, so a short file never gets its final name.
    if (!rc && done != it.data.size()) rc = doserr::kDiskFull;
    if (!rc) rc = u_.dos.setFileTime(f.handle(), it.stamp);
    if (rc || f.finishTemp(name, it.parts.back(), &free)) return false;
    std::string placed;
    // Looks the finished file up by its host name, and the path found is the one that gets the
    // attributes and time.
    if (u_.dos.entryNamed(dosDir, it.parts.back(), placed)) return false;
    u_.dos.setAttributes(placed, it.attrs & ~(attr::kDirectory | attr::kVolume));
    setHostMtime(u_.dos, placed, it.mtime);
  }
  return true;
}

// Compares contents only, byte for byte; directories, attributes and times are not checked. A file
// that cannot be read back counts as a compare error, and the first one ends the check.
bool DiskCopy::verifyTarget() {
  for (const ImageEntry& it : image_) {
    if (it.dir) continue;
    std::string path = letter(target_) + ":";
    for (const std::string& p : it.parts) path += "\\" + p;
    std::string back;
    if (readWholeFile(u_.dos, path, back, openmode::kRead) || back != it.data) {
      u_.con.line("Compare error on drive " + letter(target_) + ": " + path);
      return false;
    }
  }
  return true;
}

int DiskCopy::run() {
  if (!args_.onlySwitches("1 V") || args_.words.size() > 2) {
    u_.con.line("Invalid parameter");
    return kBadCommand;
  }
  source_ = args_.words.empty() ? u_.dos.currentDrive() : driveOfWord(args_.words[0]);
  // With one drive given, or none, source and target are the same drive and the diskettes are
  // swapped in it.
  target_ = args_.words.size() < 2 ? source_ : driveOfWord(args_.words[1]);
  for (int d : {source_, target_}) {
    // driveOfWord gives -1 for a word that is no drive, so the sign is tested before the number is
    // used to look up a drive.
    if (d < 0 || !u_.dos.driveValid(d) || u_.dos.drive(d)->kind != DriveKind::Floppy) {
      u_.con.line("Invalid drive specification");
      u_.con.line("Specified drive does not exist");
      u_.con.line("or is non-removable");
      return kBadCommand;
    }
  }
  const uint64_t capacity = u_.dos.drive(source_)->capacity;
  if (u_.dos.drive(target_)->capacity != capacity) {
    u_.con.line();
    u_.con.line("Drive types or diskette types");
    u_.con.line("not compatible");
    return kFatal;
  }
  const bool swap = source_ == target_;
  for (;;) {
    u_.con.line();
    u_.con.line("Insert SOURCE diskette in drive " + letter(source_) + ":");
    u_.con.line();
    if (!swap) {
      u_.con.line("Insert TARGET diskette in drive " + letter(target_) + ":");
      u_.con.line();
    }
    u_.con.strikeAnyKey();
    if (!waitReady(u_, source_)) return kFatal;
    u_.con.line();
    u_.con.line(geometry(capacity));
    uint64_t used = 0;
    if (!readSource(used)) {
      u_.con.line("Copy process ended");
      return kFatal;
    }
    // With a single drive the target is asked for only now, when the source diskette is no longer
    // needed.
    if (swap) {
      u_.con.line();
      u_.con.line("Insert TARGET diskette in drive " + letter(target_) + ":");
      u_.con.line();
      u_.con.strikeAnyKey();
    }
    if (!waitReady(u_, target_)) return kFatal;
    if (!eraseDiskette(u_, target_, true)) {
      u_.con.line("Copy process ended");
      return kFatal;
    }
    int result = 0;
    // A capacity of 0 sets no limit. The sum counts file data alone, without directories, so a
    // full target can still show up as a write error in writeTarget.
    if (capacity && used > capacity) {
      u_.con.line("TARGET diskette is too small");
      result = kFatal;
    } else if (!writeTarget()) {
      u_.con.line("Unrecoverable write error on drive " + letter(target_));
      u_.con.line("Target diskette may be unusable");
      result = kFatal;
    } else if (!verifyTarget()) {
      // verifyTarget has already named the file that differs, so only the errorlevel is set here.
      result = kCompareError;
    }
    if (result) {
      u_.con.line("Copy process ended");
      return result;
    }
    u_.con.line();
    // The one way out with errorlevel 0; a yes starts over with the source prompt and the same
    // drives.
    if (!u_.con.yesNo("Copy another diskette (Y/N)? ")) return 0;
  }
}

}  // namespace

int DISKCOPY(UtilContext& u, const UtilArgs& args) {
  return DiskCopy(u, args).run();
}

}  // namespace crv
