// DIR: the listing of a directory with DOS's switches /P /W /S /B /A /O.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/dos/dosnames.h"
#include "platform/dos/walkpath.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command_impl.h"

namespace crv::cmd {

namespace {

std::string stampDate(DosStamp s) {
  char b[16];
  std::snprintf(b, sizeof b, "%02u-%02u-%02u", (s.date >> 5) & 15u, s.date & 31u,
                ((s.date >> 9) + 80u) % 100u);
  return b;
}

std::string stampTime(DosStamp s) {
  unsigned h = s.time >> 11, m = (s.time >> 5) & 63u;
  char b[16];
  std::snprintf(b, sizeof b, "%2u:%02u%c", h % 12 == 0 ? 12 : h % 12, m, h < 12 ? 'a' : 'p');
  return b;
}

// The value of a switch such as /A:HS or /O-D: what follows the letter,
// its colon dropped; false when the switch is absent.
bool switchValue(const std::vector<std::string>& args, char letter, std::string& value) {
  for (auto& a : args) {
    if (a.size() < 2 || a[0] != '/' || std::toupper(static_cast<unsigned char>(a[1])) != letter)
      continue;
    value = dosUpper(a.substr(2));
    if (!value.empty() && value[0] == ':') value.erase(0, 1);
    return true;
  }
  return false;
}

// /A's attribute list: each letter D H S R A must be set, each "-X" clear.
struct AttrFilter {
  uint8_t set = 0, clear = 0;
  bool any = false;  // /A given: hidden and system entries are listed too
  bool ok = true;
  bool matches(uint8_t a) const { return (a & set) == set && (a & clear) == 0; }
};

AttrFilter parseAttrFilter(bool given, const std::string& v) {
  AttrFilter f;
  f.any = given;
  bool negate = false;
  for (char c : v) {
    if (c == '-') {
      negate = true;
      continue;
    }
    uint8_t bit = attributeOfLetter(c);
    if (!bit) {
      f.ok = false;
      return f;
    }
    (negate ? f.clear : f.set) |= bit;
    negate = false;
  }
  return f;
}

// /O's sort order: N name, E extension, D date and time, S size, G
// directories first; "-" before a letter reverses it. /O alone is /OGN.
bool sortEntries(std::vector<Entry>& list, std::string order) {
  if (order.empty()) order = "GN";
  struct Key {
    char what;
    bool reverse;
  };
  std::vector<Key> ks;
  bool negate = false;
  for (char c : order) {
    if (c == '-') {
      negate = true;
      continue;
    }
    if (std::string_view("NEDSG").find(c) == std::string_view::npos) return false;
    ks.push_back({c, negate});
    negate = false;
  }
  auto ext = [](const std::string& n) {
    size_t dot = n.find('.');
    return dot == std::string::npos || n == "." || n == ".." ? std::string() : n.substr(dot + 1);
  };
  auto cmp = [&](const Entry& a, const Entry& b) {
    for (const Key& k : ks) {
      int c = 0;
      switch (k.what) {
        case 'N':
          c = a.name.compare(b.name);
          break;
        case 'E':
          c = ext(a.name).compare(ext(b.name));
          break;
        case 'D': {
          uint32_t x = uint32_t{a.stamp.date} << 16 | a.stamp.time;
          uint32_t y = uint32_t{b.stamp.date} << 16 | b.stamp.time;
          c = x < y ? -1 : x > y;
          break;
        }
        case 'S':
          c = a.size < b.size ? -1 : a.size > b.size;
          break;
        case 'G': {
          bool da = a.attr & attr::kDirectory, db = b.attr & attr::kDirectory;
          c = da == db ? 0 : da ? -1 : 1;
          break;
        }
      }
      if (c) return k.reverse ? c > 0 : c < 0;
    }
    return false;
  };
  // "." and ".." stay on top whatever the order.
  auto first = std::stable_partition(
      list.begin(), list.end(), [](const Entry& e) { return e.name == "." || e.name == ".."; });
  std::stable_sort(first, list.end(), cmp);
  return true;
}

std::string entryLine(const Entry& e) {
  bool isDir = e.attr & attr::kDirectory;
  size_t dot = e.name.find('.');
  std::string base = e.name, ext;
  if (dot != std::string::npos && e.name != "." && e.name != "..") {
    base = e.name.substr(0, dot);
    ext = e.name.substr(dot + 1);
  }
  char b[96];
  if (isDir)
    std::snprintf(b, sizeof b, "%-8s %-3s     <DIR>  %s  %s", base.c_str(), ext.c_str(),
                  stampDate(e.stamp).c_str(), stampTime(e.stamp).c_str());
  else
    std::snprintf(b, sizeof b, "%-8s %-3s %10llu %s  %s", base.c_str(), ext.c_str(),
                  static_cast<unsigned long long>(e.size), stampDate(e.stamp).c_str(),
                  stampTime(e.stamp).c_str());
  // The long name in a column of its own on the right, as the later DOS
  // showed it; the columns before it stay where DOS had them.
  return e.longName.empty() ? std::string(b) : std::string(b) + " " + e.longName;
}

std::string countLine(size_t files, uint64_t bytes) {
  char b[96];
  std::snprintf(b, sizeof b, "%9zu file(s) %14llu bytes", files,
                static_cast<unsigned long long>(bytes));
  return b;
}

struct DirOptions {
  bool wide = false, bare = false, page = false, subdirs = false;
  AttrFilter filter;
  bool sorted = false;
  std::string order;
};

// Whether a name part of DIR's path is a plain pattern, matched against
// every alias of a directory as find first matches it: not a long name (or
// one in quotes, or with blanks), which find first looks up as the entry it
// names, nor a device, nor "." or "..", which its path takes as steps.
bool plainPattern(const std::string& pattern) {
  if (pattern.empty() || pattern == "." || pattern == ".." ||
      pattern.find_first_of("\" ") != std::string::npos)
    return false;
  if (!deviceName(pattern).empty() && !hasWildcards(pattern)) return false;
  return hasWildcards(pattern) || isValid83(pattern);
}

// The entries find first and find next give for dosDir + pattern with the
// mask (".", ".." and the listing's entries in its order), and with subdirs
// the directory's subdirectories, from one reading of the directory: one
// status call an entry, and an attribute read only where the attributes
// choose what is listed (always, but for /A with at most D among its
// letters, as hidden and system entries are left out otherwise).
int readDir(const std::string& dosDir, const std::string& pattern, uint8_t mask,
            std::vector<Entry>& found, std::vector<std::string>* subdirs, bool attrs = true) {
  found.clear();
  if (subdirs) subdirs->clear();
  if (!plainPattern(pattern)) {
    if (subdirs)
      for (const Entry& e : findSubdirs(dos(), dosDir)) subdirs->push_back(e.name);
    return findAll(dosDir + pattern, mask, found);
  }
  Dos::ScanWant want;
  want.status = want.dirStatus = true;
  want.attrs = attrs;
  std::vector<Dos::Scanned> all;
  std::string hostDir;
  if (int rc = dos().scanDir(dosDir, want, all, &hostDir)) return rc;
  const std::string fcb = toFcb(dosUpper(pattern));
  const Drive* d = dos().drive(std::toupper(static_cast<unsigned char>(dosDir[0])) - 'A');
  if (d && hostDir != d->root) {
    const size_t slash = hostDir.rfind('/');
    const std::string parent = slash == 0 ? "/" : hostDir.substr(0, slash);
    for (const char* dot : {".", ".."}) {
      struct stat st;
      if (!fcbMatch(fcb, dot) || ::stat(dot[1] ? parent.c_str() : hostDir.c_str(), &st) != 0)
        continue;
      Entry e;
      e.name = dot;
      e.attr = attr::kDirectory;
      e.stamp = stampFromEpoch(st.st_mtim.tv_sec);
      found.push_back(std::move(e));
    }
  }
  for (Dos::Scanned& s : all) {
    if (!s.shown || !s.statted) continue;
    const uint8_t a = attrs ? s.attrs : s.dir ? attr::kDirectory : 0;
    if (subdirs && (a & attr::kDirectory)) subdirs->push_back(s.alias);
    if (!fcbMatch(fcb, s.alias) || (a & (attr::kHidden | attr::kSystem | attr::kDirectory) & ~mask))
      continue;
    Entry e;
    e.attr = a;
    e.size = s.dir ? 0 : s.size;
    e.stamp = s.stamp;
    std::string shown = hostToCp437(s.host);
    if (shown != s.alias) e.longName = std::move(shown);
    e.name = std::move(s.alias);
    found.push_back(std::move(e));
  }
  return found.empty() ? doserr::kNoMoreFiles : doserr::kOk;
}

class Lister {
 public:
  Lister(const DirOptions& o, Output& out) : o_(o), lines_(out, o.page) {}

  void emit(const std::string& text) { lines_.line(text); }

  // One directory's matches; false with the DOS error when find first fails.
  // subdirs, when given, gets the directory's subdirectories (hidden and
  // system ones too) for a walk of the tree, from the same reading.
  int list(const std::string& dosDir, const std::string& pattern, bool header,
           std::vector<std::string>* subdirs = nullptr) {
    std::vector<Entry> found;
    uint8_t mask = attr::kDirectory | (o_.filter.any ? attr::kHidden | attr::kSystem : 0);
    // With /A and no letter but D, no attribute but the directory bit
    // decides what is listed, and none is shown.
    const bool attrs =
        !o_.filter.any || ((o_.filter.set | o_.filter.clear) & ~attr::kDirectory) != 0;
    int rc = readDir(dosDir, pattern, mask, found, subdirs, attrs);
    if (rc) return rc;
    std::erase_if(found, [&](const Entry& e) { return !o_.filter.matches(e.attr); });
    if (o_.sorted) sortEntries(found, o_.order);
    if (found.empty()) return doserr::kNoMoreFiles;
    lines_.continuing = dosDir.size() > 3 ? dosDir.substr(0, dosDir.size() - 1) : dosDir;
    if (header && !o_.bare) {
      emit(" Directory of " + (dosDir.size() > 3 ? dosDir.substr(0, dosDir.size() - 1) : dosDir));
      emit("");
    }
    uint64_t bytes = 0;
    size_t files = 0;
    std::string row;
    for (size_t i = 0; i < found.size(); ++i) {
      const Entry& e = found[i];
      bool isDir = e.attr & attr::kDirectory;
      if (!isDir) bytes += e.size;
      ++files;
      if (o_.bare) {
        // The long name, which is what a bare list is read for.
        const std::string& name = e.longName.empty() ? e.name : e.longName;
        if (e.name != "." && e.name != "..") emit(o_.subdirs ? dosDir + name : name);
        continue;
      }
      if (o_.wide) {
        std::string cell = isDir ? "[" + e.name + "]" : e.name;
        cell.resize(16, ' ');
        row += cell;
        if ((i + 1) % 5 == 0 || i + 1 == found.size()) {
          emit(row.substr(0, row.find_last_not_of(' ') + 1));
          row.clear();
        }
        continue;
      }
      emit(entryLine(e));
    }
    totalFiles_ += files;
    totalBytes_ += bytes;
    if (!o_.bare) emit(countLine(files, bytes));
    return doserr::kOk;
  }

  // The directory, then each subdirectory below it in listing order; one
  // the listing is inside already (a link back up the tree) is not listed
  // again.
  bool listTree(const std::string& dosDir, const std::string& pattern) {
    WalkPath::Step in = path_.enter(dos(), dosDir);
    if (!in) return false;
    std::vector<std::string> subdirs;
    bool any = list(dosDir, pattern, true, &subdirs) == doserr::kOk;
    if (any && !o_.bare) emit("");
    for (const std::string& name : subdirs)
      if (listTree(dosDir + name + "\\", pattern)) any = true;
    return any;
  }

  size_t totalFiles_ = 0;
  uint64_t totalBytes_ = 0;

 private:
  const DirOptions& o_;
  PagedLines lines_;
  WalkPath path_;
};

}  // namespace

void dirCommand(Context&, const std::string& tail, Output& out) {
  auto args = splitArguments(tail);
  auto n = names(args);
  if (n.size() > 1) return out.line("Too many parameters - " + n[1]);
  for (auto& a : args)
    if (a[0] == '/' &&
        (a.size() < 2 || std::string_view("PWSBAO").find(static_cast<char>(std::toupper(
                             static_cast<unsigned char>(a[1])))) == std::string_view::npos))
      return out.line("Invalid switch - " + a);
  DirOptions o;
  o.wide = hasSwitch(args, 'W');
  o.bare = hasSwitch(args, 'B');
  o.page = hasSwitch(args, 'P');
  o.subdirs = hasSwitch(args, 'S');
  std::string attrs;
  bool attrGiven = switchValue(args, 'A', attrs);
  o.filter = parseAttrFilter(attrGiven, attrs);
  if (!o.filter.ok) return out.line("Parameter format not correct - " + attrs);
  o.sorted = switchValue(args, 'O', o.order);
  if (o.sorted) {
    std::vector<Entry> none;
    if (!sortEntries(none, o.order)) return out.line("Parameter format not correct - " + o.order);
  }

  std::string spec = n.empty() ? "*.*" : listSpec(n[0]);
  std::string name = namePart(spec);
  if (name.find('.') == std::string::npos && !hasWildcards(name)) spec += ".*";
  int drive = driveOf(spec);
  if (!dos().driveValid(drive)) return out.line(cmd::kInvalidDriveText);
  if (!dos().driveReady(drive)) return out.line(criticalText(doserr::kDriveNotReady, spec, false));
  std::string dirText;
  Resolved r;
  if (dos().resolve(dirPart(spec).empty() ? "." : dirPart(spec), r) == doserr::kOk && r.isDir) {
    dirText = r.dos;
  } else {
    dirText = currentDirText(drive);
  }
  std::string dosDir = dirText.back() == '\\' ? dirText : dirText + "\\";
  Lister lister(o, out);
  if (!o.bare) {
    const Drive* d = dos().drive(drive);
    lister.emit("");
    if (d && !d->label.empty())
      lister.emit(std::string(" Volume in drive ") + d->letter + " is " + d->label);
    else
      lister.emit(std::string(" Volume in drive ") + static_cast<char>('A' + drive) +
                  " has no label");
  }
  int rc = doserr::kOk;
  if (o.subdirs) {
    if (!lister.listTree(dosDir, namePart(spec))) rc = doserr::kFileNotFound;
  } else {
    rc = lister.list(dosDir, namePart(spec), true);
  }
  if (rc) {
    std::string c = criticalText(rc, spec, false);
    if (o.bare) return out.line(c.empty() ? "File not found" : c);
    if (!o.subdirs) {
      lister.emit(" Directory of " + dirText);
      lister.emit("");
    }
    return lister.emit(c.empty() ? "File not found" : c);
  }
  if (o.bare) return;
  if (o.subdirs) {
    lister.emit("Total files listed:");
    lister.emit(countLine(lister.totalFiles_, lister.totalBytes_));
  }
  DiskFree f;
  dos().freeSpace(drive, f);
  uint64_t freeBytes = f.freeClusters * f.sectorsPerCluster * f.bytesPerSector;
  char b[96];
  std::snprintf(b, sizeof b, "%39llu bytes free", static_cast<unsigned long long>(freeBytes));
  lister.emit(b);
}

}  // namespace crv::cmd
