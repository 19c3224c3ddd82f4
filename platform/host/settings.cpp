#include "platform/host/settings.h"

#include <ini.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/dosnames.h"
#include "platform/host/products.h"
#include "platform/pc/errors.h"

namespace crv {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string homeDir() {
  std::string h = env("HOME");
  if (!h.empty()) return h;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir ? pw->pw_dir : "/";
  return "/";
}

// An XDG base directory: the variable when it holds an absolute path, else
// the fallback under the home directory.
std::string xdg(const char* var, const char* fallback) {
  std::string v = env(var);
  if (!v.empty() && v[0] == '/') return v;
  return homeDir() + "/" + fallback;
}

std::string settingsFilePath() {
  return xdg("XDG_CONFIG_HOME", ".config") + "/corvelle/corvelle.ini";
}

bool makeDirs(const std::string& path) {
  std::string cur;
  size_t pos = 0;
  while (pos != std::string::npos) {
    size_t next = path.find('/', pos + 1);
    cur = path.substr(0, next);
    pos = next;
    if (cur.empty()) continue;
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool parseKind(const std::string& s, Drive& d) {
  if (s == "floppy") {
    d.kind = DriveKind::Floppy;
    d.linksInside = true;
  } else if (s == "fixed") {
    d.kind = DriveKind::Fixed;
  } else if (s == "inside") {
    d.linksInside = true;
  } else if (s == "any") {
    d.linksInside = false;
  } else {
    return false;
  }
  return true;
}

// A medium's size: bytes, "720K", "1440K", "1.44M" (diskettes count a
// megabyte as 1000K), or "none" for the host file system's own size.
bool parseSize(const std::string& s, uint64_t& bytes) {
  if (s == "none" || s == "0") {
    bytes = 0;
    return true;
  }
  size_t used = 0;
  double n = 0;
  try {
    n = std::stod(s, &used);
  } catch (const std::exception&) {
    return false;
  }
  const std::string unit = dosUpper(s.substr(used));
  double factor = unit == "" ? 1 : unit == "K" ? 1024 : unit == "M" ? 1000 * 1024 : 0;
  if (factor == 0 || !(n > 0) || n * factor > 1e15) return false;
  bytes = static_cast<uint64_t>(n * factor);
  return bytes >= 512;
}

// Floppies have a size unless they were given none.
void defaultCapacity(Drive& d, bool sizeGiven) {
  if (!sizeGiven && d.kind == DriveKind::Floppy) d.capacity = kDefaultFloppyBytes;
}

char driveLetter(const std::string& s) {
  if (s.size() != 1) return 0;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return c >= 'A' && c <= 'Z' ? c : 0;
}

struct IniState {
  Settings* s;
  std::string error;
};

int onIni(void* user, const char* section, const char* name, const char* value) {
  auto* st = static_cast<IniState*>(user);
  st->s->sections[section][name] = value;
  return 1;
}

bool readWhole(const std::string& path, std::string& text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

}  // namespace

// libinih as Debian builds it cuts lines at 200 bytes and reads the rest as
// a line of its own, which splits a long path silently and puts every later
// error on the wrong line. Its run-time switches let the line buffer grow on
// the heap up to a limit; with the limit above the text's own length no line
// can be cut. A NUL byte would end the text early, so a line holding one is
// reported as damaged rather than half read.
int parseIni(const std::string& text, Settings& s) {
  size_t nul = text.find('\0');
  if (nul != std::string::npos)
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + nul, '\n'));
  ini_use_stack = false;
  ini_allow_realloc = true;
  ini_max_line = static_cast<int>(std::min<size_t>(text.size() + 3, INT_MAX));
  if (ini_max_line < INI_MAX_LINE) ini_max_line = INI_MAX_LINE;
  IniState st{&s, ""};
  return ::ini_parse_string(text.c_str(), onIni, &st);
}

namespace {

// The first [drive X] section of the text whose letter an earlier one
// named already (in any case), with its line: the two would map one drive
// twice, their keys mixed. The lines are read as libinih reads them: a
// comment line, or an indented line after a key (the key's value going on),
// is no section.
std::optional<std::pair<std::string, int>> repeatedDriveSection(const std::string& text) {
  std::set<char> seen;
  bool afterKey = false;
  int lineNo = 0;
  for (size_t pos = 0; pos < text.size(); ++lineNo) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (lineNo == 0 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    const size_t start = line.find_first_not_of(" \t\r\f\v");
    if (start == std::string_view::npos || line[start] == ';' || line[start] == '#') continue;
    if (afterKey && start > 0) continue;
    if (line[start] != '[') {
      afterKey = line.find_first_of("=:") != std::string_view::npos;
      continue;
    }
    afterKey = false;
    const size_t close = line.find(']', start);
    if (close == std::string_view::npos) continue;
    const std::string name(line.substr(start + 1, close - start - 1));
    if (name.compare(0, 6, "drive ") != 0) continue;
    const char letter = driveLetter(name.substr(6));
    if (letter && !seen.insert(letter).second) return std::make_pair(name, lineNo + 1);
  }
  return std::nullopt;
}

// A drive section's label; "" for none.
std::string labelOf(const std::map<std::string, std::string>& keys) {
  auto label = keys.find("label");
  return label == keys.end() ? std::string() : label->second.substr(0, 11);
}

}  // namespace

void drivesFromSections(Settings& s) {
  for (auto& [section, keys] : s.sections) {
    if (section.compare(0, 6, "drive ") != 0) continue;
    Drive d;
    d.letter = driveLetter(section.substr(6));
    auto path = keys.find("path");
    if (!d.letter || path == keys.end() || path->second.empty() || path->second[0] != '/')
      throw FatalError("Settings file " + s.file + ": [" + section +
                       "] needs a letter and an absolute path");
    d.root = path->second;
    auto kind = keys.find("kind");
    if (kind != keys.end() && !parseKind(kind->second, d))
      throw FatalError("Settings file " + s.file + ": [" + section + "] kind is fixed or floppy");
    auto links = keys.find("links");
    if (links != keys.end() && !parseKind(links->second, d))
      throw FatalError("Settings file " + s.file + ": [" + section + "] links is any or inside");
    auto dots = keys.find("dot files");
    if (dots != keys.end()) {
      if (dots->second == "hidden")
        d.dotFiles = DotFiles::Hidden;
      else if (dots->second == "shown")
        d.dotFiles = DotFiles::Shown;
      else if (dots->second == "absent")
        d.dotFiles = DotFiles::Absent;
      else
        throw FatalError("Settings file " + s.file + ": [" + section +
                         "] dot files is hidden, shown or absent");
    }
    d.label = labelOf(keys);
    auto size = keys.find("size");
    if (size != keys.end() && !parseSize(size->second, d.capacity))
      throw FatalError("Settings file " + s.file + ": [" + section +
                       "] size is a number of bytes, K or M (1440K), or none");
    defaultCapacity(d, size != keys.end());
    s.drives.push_back(d);
  }
  std::sort(s.drives.begin(), s.drives.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
}

namespace {

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream f(path, std::ios::binary);
  f << content;
  if (!f) throw FatalError("Cannot write " + path);
}

// The built-in default: the C: drive with the configuration file and the
// product's home directory, the user's home as H:. Made on the disk by
// writeDefault.
void defaultSettings(Settings& s, const std::string& iniPath) {
  const std::string c = xdg("XDG_DATA_HOME", ".local/share") + "/corvelle/c";
  s.file = iniPath;
  s.stateDir = xdg("XDG_STATE_HOME", ".local/state") + "/corvelle";
  s.sections["drive C"] = {{"path", c}, {"kind", "fixed"}};
  // The home directory's dot entries are the desktop's and the programs'
  // own (settings, caches, the trash, C: itself under .local): left out of
  // H:, its listings and walks are the user's files.
  s.sections["drive H"] = {{"path", homeDir()}, {"kind", "fixed"}, {"dot files", "absent"}};
  s.sections["state"] = {{"dir", s.stateDir}};
  s.firstRun = true;
}

void writeDefault(const Settings& s) {
  const std::string c = s.get("drive C", "path");
  std::string home = c + "/CRV310";
  if (!makeDirs(home + "/DATA")) throw FatalError("Cannot create " + home + "/DATA");
  std::string cfg = c + "/CRV.CFG";
  if (::access(cfg.c_str(), F_OK) != 0) writeFile(cfg, "C\r\n");
  for (const LinkResult& r : linkHomePrograms(home))
    if (r.outcome == LinkOutcome::Failed) throw FatalError("Cannot link " + home + "/" + r.name);
  const std::string& iniPath = s.file;
  std::string dir = iniPath.substr(0, iniPath.rfind('/'));
  if (!makeDirs(dir)) throw FatalError("Cannot create " + dir);
  writeFile(iniPath,
            "; Corvelle's host settings. Each [drive X] section maps DOS drive X: to a\n"
            "; host directory: kind = fixed or floppy, label = the volume label,\n"
            "; links = inside keeps symbolic links from leading out of the drive,\n"
            "; dot files = hidden, shown or absent: what the drive makes of host\n"
            "; names that start with a dot (Hidden files, plain files, or none).\n"
            "[drive C]\npath = " +
                c +
                "\nkind = fixed\n\n"
                "[drive H]\npath = " +
                homeDir() +
                "\nkind = fixed\ndot files = absent\n\n"
                "[state]\ndir = " +
                s.stateDir + "\n");
}

}  // namespace

std::string Settings::get(const std::string& section, const std::string& key,
                          const std::string& fallback) const {
  auto s = sections.find(section);
  if (s == sections.end()) return fallback;
  auto k = s->second.find(key);
  return k == s->second.end() ? fallback : k->second;
}

std::optional<bool> Settings::yesNo(const std::string& section, const std::string& key) const {
  const std::string v = get(section, key);
  if (v == "yes" || v == "1" || v == "true") return true;
  if (v == "no" || v == "0" || v == "false") return false;
  return std::nullopt;
}

bool parseDriveList(const std::string& text, std::vector<Drive>& drives) {
  drives.clear();
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(';', pos);
    std::string item = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() + 1 : end + 1;
    if (item.empty()) continue;
    size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    Drive d;
    d.letter = driveLetter(item.substr(0, eq));
    std::string path = item.substr(eq + 1);
    // Trailing ":word" options, as long as they are known words or sizes.
    bool sizeGiven = false;
    for (;;) {
      size_t colon = path.rfind(':');
      if (colon == std::string::npos) break;
      Drive probe = d;
      const std::string word = path.substr(colon + 1);
      if (parseSize(word, probe.capacity))
        sizeGiven = true;
      else if (!parseKind(word, probe))
        break;
      d = probe;
      path = path.substr(0, colon);
    }
    defaultCapacity(d, sizeGiven);
    if (!d.letter || path.empty() || path[0] != '/') return false;
    for (auto& other : drives)
      if (other.letter == d.letter) return false;
    d.root = path;
    drives.push_back(d);
  }
  std::sort(drives.begin(), drives.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  return true;
}

void makeSettingsFiles(Settings& s) {
  if (s.firstRun) writeDefault(s);
  s.firstRun = false;
  if (!s.stateDir.empty()) makeDirs(s.stateDir);
}

Settings loadSettings(bool makeFiles) {
  Settings s;
  const char* drivesVar = std::getenv("CORVELLE_DRIVES");
  const char* stateVar = std::getenv("CORVELLE_STATE");
  if (drivesVar || stateVar) {
    s.fromEnvironment = true;
    if (drivesVar && !parseDriveList(drivesVar, s.drives))
      throw FatalError(std::string("CORVELLE_DRIVES is not a drive list: ") + drivesVar);
    s.stateDir = stateVar ? stateVar : "";
    return s;
  }
  s.file = settingsFilePath();
  if (::access(s.file.c_str(), F_OK) == 0) {
    std::string text;
    if (!readWhole(s.file, text)) throw FatalError("Cannot read " + s.file);
    int rc = parseIni(text, s);
    if (rc > 0)
      throw FatalError("Settings file " + s.file + ": error in line " + std::to_string(rc));
    if (const auto again = repeatedDriveSection(text))
      throw FatalError("Settings file " + s.file + ": [" + again->first + "] in line " +
                       std::to_string(again->second) + " maps drive " +
                       std::string(1, driveLetter(again->first.substr(6))) + ": a second time");
    s.stateDir = s.get("state", "dir", xdg("XDG_STATE_HOME", ".local/state") + "/corvelle");
  } else {
    defaultSettings(s, s.file);
  }
  drivesFromSections(s);
  if (s.drives.empty()) throw FatalError("Settings file " + s.file + " maps no drive");
  if (makeFiles) makeSettingsFiles(s);
  return s;
}

std::map<std::string, std::string> settingsFileSection(const std::string& name) {
  if (std::getenv("CORVELLE_DRIVES") || std::getenv("CORVELLE_STATE")) return {};
  Settings s;
  std::string text;
  if (!readWhole(settingsFilePath(), text) || parseIni(text, s) != 0) return {};
  auto it = s.sections.find(name);
  return it == s.sections.end() ? std::map<std::string, std::string>{} : it->second;
}

std::optional<std::map<char, std::string>> labelsInSettingsFile() {
  if (std::getenv("CORVELLE_DRIVES") || std::getenv("CORVELLE_STATE")) return std::nullopt;
  Settings s;
  s.file = settingsFilePath();
  // The file is replaced whole when it is written (a new inode each time),
  // so an unchanged identity means unchanged labels.
  struct Seen {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    bool operator==(const Seen& o) const {
      return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
             mtime.tv_nsec == o.mtime.tv_nsec;
    }
  };
  static Seen last;
  struct stat st;
  if (::stat(s.file.c_str(), &st) != 0) return std::nullopt;
  const Seen now{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  if (now == last) return std::nullopt;
  std::string text;
  if (!readWhole(s.file, text) || parseIni(text, s) != 0) return std::nullopt;
  last = now;
  std::map<char, std::string> labels;
  for (const auto& [section, keys] : s.sections) {
    if (section.compare(0, 6, "drive ") != 0) continue;
    const char letter = driveLetter(section.substr(6));
    if (letter) labels[letter] = labelOf(keys);
  }
  return labels;
}

std::unique_ptr<Dos> makeDos(const Settings& settings) {
  auto dos = std::make_unique<Dos>(settings.drives, 2);
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf) || !dos->enterHostDir(buf)) dos->selectDrive(2);
  return dos;
}

std::string programDir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/'));
}

}  // namespace crv
