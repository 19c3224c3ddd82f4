#include "dosprogs/utilities/chkdsk.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "dosprogs/utilities/diskette.h"
#include "dosprogs/utilities/dostree.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/host/products.h"
#include "platform/host/volume.h"

namespace crv {

namespace {

// Conventional memory, as the report's last lines show it.
constexpr uint64_t kMemoryBytes = 655360, kMemoryFree = 602128;
// A temporary file untouched this long belongs to no copy that still runs.
constexpr int64_t kStaleSeconds = 10 * 60;

struct Totals {
  uint64_t hiddenFiles = 0, hiddenBytes = 0, dirs = 0, files = 0, fileBytes = 0;
  // Links that lead out of the drive, at their own size: what they lead to
  // is no part of it.
  uint64_t links = 0, linkBytes = 0;
};

class Check {
 public:
  Check(UtilContext& u, const UtilArgs& args) : u_(u), args_(args) {}
  int run();

 private:
  void checkHostDir(const std::string& dosDir, const std::map<std::string, std::string>& shown);
  void finding(const std::string& text) {
    u_.con.line(text);
    ++findings_;
  }
  uint64_t rounded(uint64_t bytes) const { return (bytes + unit_ - 1) / unit_ * unit_; }

  UtilContext& u_;
  const UtilArgs& args_;
  int drive_ = 0;
  std::string root_;  // host root, no trailing "/"
  uint64_t unit_ = 512;
  Totals t_;
  int findings_ = 0, unfixed_ = 0, aliases_ = 0;
};

// What the host directory behind a DOS directory holds that the DOS
// listing does not tell, and the names DOS shows differently.
void Check::checkHostDir(const std::string& dosDir,
                         const std::map<std::string, std::string>& shown) {
  Resolved r;
  if (u_.dos.resolve(dosDir.size() > 3 ? dosDir.substr(0, dosDir.size() - 1) : dosDir, r)) return;
  std::vector<std::string> names;
  if (!hostDirNames(r.host, names)) {
    finding(dosDir + "  Directory cannot be read");
    return;
  }
  std::sort(names.begin(), names.end());
  std::map<std::string, std::string> byUpper;
  const bool dotsAbsent = u_.dos.drive(drive_)->dotFiles == DotFiles::Absent;
  for (const std::string& n : names) {
    // Left out of the drive by its settings, not by a fault.
    if (dotsAbsent && n[0] == '.') continue;
    const std::string host = r.host + "/" + n;
    auto dosName = shown.find(n);
    const std::string shownAs =
        dosName != shown.end() ? dosDir + dosName->second : dosDir + "\"" + n + "\"";
    auto [it, fresh] = byUpper.emplace(hostToCp437Upper(n), n);
    if (!fresh)
      finding(shownAs + "  Host names \"" + it->second + "\" and \"" + n +
              "\" differ only in case");
    HostStat ls, st;
    if (!hostEntry(host, ls)) continue;
    const char* hidden = shown.count(n) ? "" : ", not shown";
    const bool target = hostTarget(host, st);
    if (ls.link) {
      const std::string where = hostLinkText(host);
      if (!target) {
        finding(shownAs + "  Broken link to " + where + hidden);
        continue;
      }
      const std::string real = hostRealPath(host);
      const bool inside = !real.empty() && (real + "/").rfind(root_ + "/", 0) == 0;
      if (!inside) {
        // The links to the product's programs (C:\CRV310\CRV10.EXE) are
        // the installation; the user's own links are told.
        if (!ownProgramOfFile(host) || *hidden)
          finding(shownAs + "  Link leads outside the drive, to " + where + hidden);
        continue;
      }
    }
    if (target && !st.file && !st.dir)
      finding(shownAs + "  Not a file or directory" + hidden);
    else if (*hidden)
      finding(shownAs + "  Not shown on the drive");
  }
}

int Check::run() {
  if (!args_.onlySwitches("F V") || args_.words.size() > 1) {
    u_.con.line("Invalid parameter");
    return 1;
  }
  std::string spec = args_.words.empty() ? "" : args_.words[0];
  drive_ = u_.dos.currentDrive();
  if (spec.size() >= 2 && spec[1] == ':') {
    drive_ = std::toupper(static_cast<unsigned char>(spec[0])) - 'A';
    if (drive_ < 0 || drive_ >= 26 || !u_.dos.driveValid(drive_)) {
      u_.con.line("Invalid drive specification");
      return 1;
    }
  }
  if (!waitReady(u_, drive_)) return 1;
  const Drive* drv = u_.dos.drive(drive_);
  const std::string letter(1, static_cast<char>('A' + drive_));
  root_ = hostRealPath(drv->root);
  if (root_.empty()) root_ = drv->root;
  DiskFree f;
  if (u_.dos.freeSpace(drive_, f)) {
    u_.con.line("Invalid drive specification");
    return 1;
  }
  unit_ = f.sectorsPerCluster * f.bytesPerSector;
  HostStat rs;
  hostTarget(drv->root, rs);
  u_.con.line();
  if (!drv->label.empty()) {
    const DosStamp made = stampFromEpoch(rs.mtime);
    char when[64];
    const int hour = made.time >> 11;
    std::snprintf(when, sizeof when, "%02d-%02d-%04d %d:%02d%c", (made.date >> 5) & 15,
                  made.date & 31, 1980 + (made.date >> 9), hour % 12 ? hour % 12 : 12,
                  (made.time >> 5) & 63, hour < 12 ? 'a' : 'p');
    u_.con.line("Volume " + dosUpper(drv->label) + "    created " + when);
  }
  u_.con.line("Volume Serial Number is " + volumeSerial(*drv));
  u_.con.line();

  const bool fix = args_.has("F"), verbose = args_.has("V");
  std::map<std::string, std::map<std::string, std::string>> shownByDir;  // host -> DOS name
  std::vector<std::string> dirs = {letter + ":\\"};
  walkDosTree(
      u_.dos, letter + ":\\", attr::kHidden | attr::kSystem | attr::kDirectory, true,
      [&](DosEntry& e) {
        Resolved r;
        const std::string dir = e.path.substr(0, e.path.rfind('\\') + 1);
        if (u_.dos.resolve(e.path, r) == doserr::kOk) {
          const std::string hostName = r.host.substr(r.host.rfind('/') + 1);
          shownByDir[dir][hostName] = e.name;
          if (dosUpper(hostName) != e.name && hostToCp437Upper(hostName) != e.name) {
            ++aliases_;
            if (verbose)
              u_.con.line(e.path + "  Host name \"" + hostName + "\" shown as " + e.name);
          }
        }
        HostStat ls;
        const bool link = !r.host.empty() && hostEntry(r.host, ls) && ls.link;
        if (e.outside) {
          // Counted as the link, never walked; the host directory's check
          // tells where it leads.
          ++t_.links;
          t_.linkBytes += rounded(link ? ls.size : 0);
          if (verbose) u_.con.line(e.path);
          return false;
        }
        if (e.dir()) {
          ++t_.dirs;
          if (verbose) u_.con.line(e.path);
          // A linked directory is reported where its link is, not
          // walked: it may lead anywhere, or back up the tree.
          if (link) return false;
          dirs.push_back(e.path + "\\");
          return true;
        }
        if (verbose) u_.con.line(e.path);
        if (e.attrs & (attr::kHidden | attr::kSystem)) {
          ++t_.hiddenFiles;
          t_.hiddenBytes += rounded(e.size);
        } else {
          ++t_.files;
          t_.fileBytes += rounded(e.size);
        }
        // Links are judged where the host directory is checked.
        if (!r.host.empty() && !link && !hostReadable(r.host)) finding(e.path + "  Cannot be read");
        HostStat st;
        if (isOwnTemporary(e.name) && hostTarget(r.host, st) &&
            u_.clock.hostMs() / 1000 - st.mtime >= kStaleSeconds) {
          if (fix && u_.dos.remove(e.path) == doserr::kOk) {
            u_.con.line(e.path + "  Temporary file of an interrupted copy, removed");
          } else {
            finding(e.path + "  Temporary file of an interrupted copy");
            ++unfixed_;
          }
        }
        return true;
      },
      // Linked directories are not walked at all; what still leads
      // back up the tree is a directory mounted inside itself.
      [&](const std::string& dir) { finding(dir + "  Directory loop, not walked"); });
  for (const std::string& dir : dirs) checkHostDir(dir, shownByDir[dir]);
  if (aliases_ && !verbose)
    u_.con.line(groupedNumber(aliases_, 15) + " host names shown under short aliases" +
                " (CHKDSK /V lists them)");
  if (unfixed_ && !fix) {
    u_.con.line("Errors found, F parameter not specified");
    u_.con.line("Corrections will not be written to disk");
  }
  if (findings_ || aliases_) u_.con.line();

  const uint64_t total = f.totalClusters * unit_, avail = f.freeClusters * unit_;
  auto row = [&](uint64_t n, const std::string& text) {
    u_.con.line(groupedNumber(n, 15) + " " + text);
  };
  row(total, "bytes total disk space");
  if (t_.hiddenFiles)
    row(t_.hiddenBytes, "bytes in " + std::to_string(t_.hiddenFiles) + " hidden files");
  if (t_.dirs) row(t_.dirs * unit_, "bytes in " + std::to_string(t_.dirs) + " directories");
  row(t_.fileBytes, "bytes in " + std::to_string(t_.files) + " user files");
  if (t_.links) row(t_.linkBytes, "bytes in " + std::to_string(t_.links) + " links");
  row(avail, "bytes available on disk");
  u_.con.line();
  row(unit_, "bytes in each allocation unit");
  row(f.totalClusters, "total allocation units on disk");
  row(f.freeClusters, "available allocation units on disk");
  u_.con.line();
  row(kMemoryBytes, "total bytes memory");
  row(kMemoryFree, "bytes free");
  return findings_ ? 1 : 0;
}

}  // namespace

bool isOwnTemporary(const std::string& name) {
  if (name == "CRVCTL.$$$") return true;
  const auto letter = [&](size_t i) { return std::isalpha(static_cast<unsigned char>(name[i])); };
  const auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(name[i])); };
  return name.size() == 12 && name.compare(0, 3, "CRV") == 0 && letter(3) && letter(4) &&
         digit(5) && digit(6) && digit(7) && name.compare(8, 4, ".$$$") == 0;
}

int CHKDSK(UtilContext& u, const UtilArgs& args) {
  return Check(u, args).run();
}

}  // namespace crv
