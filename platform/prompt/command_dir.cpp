// DIR: the listing of a directory with DOS's switches /P /W /S /B /A /O.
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

class Lister {
 public:
  Lister(const DirOptions& o, Output& out) : o_(o), lines_(out, o.page) {}

  void emit(const std::string& text) { lines_.line(text); }

  // One directory's matches; false with the DOS error when find first fails.
  int list(const std::string& dosDir, const std::string& pattern, bool header) {
    std::vector<Entry> found;
    uint8_t mask = attr::kDirectory | (o_.filter.any ? attr::kHidden | attr::kSystem : 0);
    int rc = findAll(dosDir + pattern, mask, found);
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
    bool any = list(dosDir, pattern, true) == doserr::kOk;
    if (any && !o_.bare) emit("");
    for (const Entry& e : findSubdirs(dos(), dosDir))
      if (listTree(dosDir + e.name + "\\", pattern)) any = true;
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
