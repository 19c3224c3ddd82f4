#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dosnames.h"

namespace crv {

using namespace doserr;

namespace {

constexpr const char* kAttrXattr = "user.DOSATTRIB";
constexpr size_t kBufSize = 256 * 1024;
constexpr int kFirstHandle = 5;
constexpr int kMaxHandles = 250;
// Listings kept for look-ups and searches; a directory tree walk keeps one
// open search per level. Listings replaced by a fresh read stay findable by
// their searches for a while, so that an outer search is not cut short.
constexpr size_t kListingsKept = 64;
constexpr size_t kRetiredKept = 16;
// The memory bound: the kept listings hold at most this many entries between
// them (a few hundred bytes each), the most recent listing always kept
// however big it is.
constexpr size_t kEntriesKept = 200000;
// Stamps of a file system that counts in whole seconds can stay the same for
// up to two seconds of changes; fine stamps come from a clock that moves in
// ticks of at most 10 ms.
constexpr int64_t kWholeSecondWindow = 2;
constexpr int64_t kTickWindowNs = 20'000'000;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A DOS name (CP437) as the host name a new file gets.
std::string cp437ToHost(std::string_view dos) {
  std::string out;
  for (unsigned char c : dos)
    out += c < 0x80 ? std::string(1, static_cast<char>(c)) : cp437ToUtf8(c);
  return out;
}

std::string joinHost(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string hostParent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string realPath(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

bool under(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

void putLE16(std::string& r, size_t at, uint16_t v) {
  r[at] = static_cast<char>(v & 0xFF);
  r[at + 1] = static_cast<char>(v >> 8);
}
void putLE32(std::string& r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t getLE32(const std::string& r, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(r[at + i])) << (8 * i);
  return v;
}

// ---- The extended attribute that keeps H, S and A, in the form Samba uses:
// the text "0x20", or a binary blob (a text, then version, level and a
// structure whose attribute word we find and patch in place).
struct XattrValue {
  bool present = false;
  uint8_t attrs = 0;
  std::string blob;     // as read
  size_t attribAt = 0;  // offset of the 32-bit attribute word in a binary blob
  bool binary = false;
};

// A drive is ready when its root is a directory this program may read.
bool rootReady(const Drive& d, struct stat& st) {
  return ::stat(d.root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(d.root.c_str(), R_OK | X_OK) == 0;
}

size_t align(size_t pos, size_t a) {
  return (pos + a - 1) / a * a;
}

XattrValue parseDosAttrib(const std::string& blob) {
  XattrValue v;
  v.blob = blob;
  size_t nul = blob.find('\0');
  std::string text = blob.substr(0, nul);
  bool textOk = false;
  unsigned long textAttrs = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    char* end = nullptr;
    textAttrs = std::strtoul(text.c_str() + 2, &end, 16);
    textOk = end && *end == '\0';
  }
  if (nul != std::string::npos && blob.size() > nul + 1) {
    size_t pos = align(nul + 1, 2);
    if (pos + 4 <= blob.size()) {
      uint16_t version = static_cast<uint8_t>(blob[pos]) | static_cast<uint8_t>(blob[pos + 1]) << 8;
      pos = align(pos + 4, 4);  // version, then the union's level, then 4-byte alignment
      size_t at = 0;
      switch (version) {
        case 1:       // attrib first
        case 0xFFFF:  // compatibility form: attrib first as well
          at = pos;
          break;
        case 2:  // old form: flags, then attrib
        case 3:
        case 4:
        case 5:
          at = pos + 4;  // valid flags, then attrib
          break;
        default:
          at = SIZE_MAX;
      }
      if (at != SIZE_MAX && at + 4 <= blob.size()) {
        v.present = true;
        v.binary = true;
        v.attribAt = at;
        v.attrs = static_cast<uint8_t>(getLE32(blob, at) & 0xFF);
        return v;
      }
    }
  }
  if (textOk) {
    v.present = true;
    v.attrs = static_cast<uint8_t>(textAttrs & 0xFF);
  }
  return v;
}

std::string encodeDosAttrib(const XattrValue& old, uint8_t attrs) {
  if (old.present && old.binary) {
    std::string b = old.blob;
    uint32_t word = getLE32(b, old.attribAt);
    word = (word & ~uint32_t{0x27}) | (attrs & 0x27);
    putLE32(b, old.attribAt, word);
    return b;
  }
  char text[16];
  int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attrs & 0x27));
  return std::string(text, static_cast<size_t>(n) + 1);  // with its zero byte, as Samba writes it
}

}  // namespace

// ---- Packed stamps

DosStamp stampFromEpoch(int64_t seconds) {
  DateTime t = epochToLocal(seconds);
  // The seven year bits of a DOS date reach from 1980 to 2107, so times outside are pinned to the
  // nearest end.
  if (t.year < 1980) t = {1980, 1, 1, 0, 0, 0};
  if (t.year > 2107) t = {2107, 12, 31, 23, 59, 58};
  DosStamp s;
  // Seconds are kept in steps of two, so an odd second is rounded down: 13:45:31 gives 13 * 2048 +
  // 45 * 32 + 15 = 28079.
  s.time = static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  // The year counts from 1980: 15 March 2024 gives 44 * 512 + 3 * 32 + 15 = 22639.
  s.date = static_cast<uint16_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  return s;
}

int64_t epochFromStamp(DosStamp s) {
  DateTime t;
  t.year = 1980 + (s.date >> 9);
  t.month = (s.date >> 5) & 15;
  t.day = s.date & 31;
  t.hour = s.time >> 11;
  t.minute = (s.time >> 5) & 63;
  t.second = (s.time & 31) * 2;
  // A stamp of zero has month 0 and day 0, which no calendar knows; raised to 1, it reads as
  // midnight on 1 January 1980.
  if (t.month < 1) t.month = 1;
  if (t.day < 1) t.day = 1;
  return localToEpoch(t);
}

// ---- The implementation's state

namespace {
// Whether a host name is that of a temporary file of whole-file writes.
bool isTempName(const std::string& n);
}  // namespace

struct Listing {
  uint32_t id = 0;
  int drive = 0;
  std::string dir;  // host directory
  bool root = false;
  int dirfd = -1;
  // The directory as it was read or last changed by this program: a program
  // may set a directory's mtime back (a restore, a disk copy), and another
  // directory may take its path, but no one can set the change time.
  struct timespec mtime {};
  struct timespec ctime {};
  dev_t dev = 0;
  ino_t ino = 0;
  void stamp(const struct stat& st) {
    mtime = st.st_mtim;
    ctime = st.st_ctim;
    dev = st.st_dev;
    ino = st.st_ino;
  }
  // A change made within the same clock tick as the reading may have left
  // the directory's stamp as it was: a miss in such a listing reads again.
  bool racy = false;
  // Changed by this program since it was read (names added at the end,
  // removed ones kept as tombstones): a new search reads it afresh, in order.
  bool patched = false;
  bool noXattr = false;
  std::vector<std::string> host;   // byte-sorted, then names added by this program
  std::vector<std::string> alias;  // 8.3 names, parallel to host
  std::vector<uint8_t> dtype;
  std::vector<bool> gone;  // removed by this program since the listing was read
  bool contested = false;  // two names met on one alias when it was read
  // The aliases names met on: each of those names has another alias now.
  std::unordered_set<std::string> contestedAliases;
  // One of those names has gone, which may have freed its alias for the
  // other: a name missed, or a new search, reads the directory again.
  bool freedAlias = false;
  bool indexed = false;
  std::unordered_map<std::string, size_t> byAlias;
  std::unordered_map<std::string, size_t> byHost;  // upper-cased host names, first wins
  std::unordered_map<std::string, size_t> byName;  // host names exactly
  std::set<size_t> temps;                          // live entries named as temporary files

  ~Listing() {
    if (dirfd >= 0) ::close(dirfd);
  }
  void index() {
    if (indexed) return;
    byAlias.reserve(host.size() * 2);
    byHost.reserve(host.size() * 2);
    byName.reserve(host.size() * 2);
    for (size_t i = 0; i < host.size(); ++i) {
      if (gone[i]) continue;
      byAlias.emplace(alias[i], i);
      byHost.emplace(hostToCp437Upper(host[i]), i);
      byName.emplace(host[i], i);
      if (isTempName(host[i])) temps.insert(i);
      if (contested) {
        std::string natural = naturalAlias(host[i]);
        if (natural != alias[i]) contestedAliases.insert(std::move(natural));
      }
    }
    indexed = true;
  }
  // The live entries named as temporary files, in listing order.
  std::vector<size_t> tempEntries() {
    index();
    return {temps.begin(), temps.end()};
  }
  // Entries held, live and removed: what the cache's bound counts.
  size_t entries() const { return host.size(); }
  // The index of a DOS name: as listed, as a host name in any case, or cut
  // to 8.3 the way DOS cuts a long name; npos when nothing matches.
  size_t find(const std::string& dosName) {
    index();
    auto it = byAlias.find(dosName);
    if (it != byAlias.end()) return it->second;
    it = byHost.find(dosName);
    if (it != byHost.end()) return it->second;
    it = byAlias.find(truncate83(dosName));
    if (it != byAlias.end()) return it->second;
    return std::string::npos;
  }
  size_t findHost(const std::string& name) {
    index();
    auto it = byName.find(name);
    return it == byName.end() ? std::string::npos : it->second;
  }
};

struct Handle {
  int fd = -1;
  uint8_t mode = 0;
  bool con = false;
  std::string host;
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t pos = 0;
  std::vector<char> buf;
  int64_t bufStart = 0;
  size_t bufLen = 0;
  bool dirty = false;  // buf holds data to write, else data read ahead
  bool archived = false;
  bool lost = false;  // write-behind data that the disk could not take
  bool temp = false;  // made by createTemp: locked, and removed unless finished
  int drive = 0;

  int access() const { return mode & 7; }
  bool reads() const { return access() == openmode::kRead || access() == openmode::kReadWrite; }
  bool writes() const { return access() == openmode::kWrite || access() == openmode::kReadWrite; }
  int share() const { return mode & 0x70; }
};

struct Dos::Impl {
  Dos& dos;
  explicit Impl(Dos& d) : dos(d) {}

  std::vector<std::vector<std::string>> cwd = std::vector<std::vector<std::string>>(26);
  using Listings = std::list<std::shared_ptr<Listing>>;
  Listings listings;  // most recent first
  Listings retired;   // replaced, still serving searches
  // Where each drive's cached listings are, by host directory.
  std::vector<std::unordered_map<std::string, Listings::iterator>> where =
      std::vector<std::unordered_map<std::string, Listings::iterator>>(26);
  uint32_t nextId = 1;
  std::vector<std::unique_ptr<Handle>> handles = std::vector<std::unique_ptr<Handle>>(kMaxHandles);
  std::unordered_map<std::string, uint8_t> memAttrs;  // for file systems without xattrs
  // How many handles have each host file open, so that a write keeps other
  // handles in step only when there are any.
  struct FileKey {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileKey&) const = default;
  };
  struct FileKeyHash {
    size_t operator()(const FileKey& k) const {
      return std::hash<uint64_t>()(static_cast<uint64_t>(k.ino) * 0x9E3779B97F4A7C15ull ^
                                   static_cast<uint64_t>(k.dev));
    }
  };
  std::unordered_map<FileKey, int, FileKeyHash> sharers;
  CriticalHandler critical;

  // The critical error of an errno, or -1.
  static int criticalOf(int err) {
    switch (err) {
      case EROFS:
        return critical::kWriteProtect;
      case ENOMEDIUM:
      case ENXIO:
      case ENODEV:
        return critical::kNotReady;
      case EIO:
        return critical::kGeneralFailure;
      default:
        return -1;
    }
  }
  int raise(int number) {
    if (critical) critical(number);
    return 19 + number;
  }
  // errno as a DOS code; missing means "file" or "path" not found.
  int fromErrno(int err, int missing = kFileNotFound) {
    int c = criticalOf(err);
    if (c >= 0) return raise(c);
    switch (err) {
      case ENOENT:
        return missing;
      case ENOTDIR:
      case ENAMETOOLONG:
      case ELOOP:
        return kPathNotFound;
      case EMFILE:
      case ENFILE:
        return kTooManyOpenFiles;
      case EBADF:
        return kInvalidHandle;
      case EXDEV:
        return kNotSameDevice;
      case EEXIST:
        return kAccessDenied;
      case ENOSPC:
      case EDQUOT:
        return kDiskFull;
      default:
        return kAccessDenied;
    }
  }

  // ---- Drives
  // The status of each drive's root when it last passed the access check.
  // What access() answers follows from the inode's owner, group, mode and
  // ACL, and any change to those moves its change time: while they all read
  // the same, the answer is the same.
  struct RootSeen {
    bool ok = false;
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    timespec ctime{};
    bool same(const struct stat& st) const {
      return ok && dev == st.st_dev && ino == st.st_ino && mode == st.st_mode && uid == st.st_uid &&
             gid == st.st_gid && sameTime(ctime, st.st_ctim);
    }
  };
  std::vector<RootSeen> rootSeen = std::vector<RootSeen>(26);

  // rootSt, when given, gets the root's status as the check read it.
  int checkDrive(int n, struct stat* rootSt = nullptr) {
    const Drive* d = dos.drive(n);
    if (!d) return kInvalidDrive;
    struct stat st;
    RootSeen& seen = rootSeen[static_cast<size_t>(n)];
    bool ready = ::stat(d->root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (ready && !seen.same(st)) {
      ready = ::access(d->root.c_str(), R_OK | X_OK) == 0;
      seen =
          ready ? RootSeen{true, st.st_dev, st.st_ino, st.st_mode, st.st_uid, st.st_gid, st.st_ctim}
                : RootSeen{};
    }
    if (!ready) return raise(critical::kNotReady);
    if (rootSt) *rootSt = st;
    return kOk;
  }

  // ---- Listings
  std::shared_ptr<Listing> byId(uint32_t id) {
    for (auto& l : listings)
      if (l->id == id) return l;
    for (auto& l : retired)
      if (l->id == id) return l;
    return nullptr;
  }

  std::shared_ptr<Listing> cached(int drive, const std::string& dir) {
    auto& at = where[static_cast<size_t>(drive)];
    auto found = at.find(dir);
    if (found == at.end()) return nullptr;
    // Splicing keeps the iterator valid: the map stays right.
    if (found->second != listings.begin())
      listings.splice(listings.begin(), listings, found->second);
    return listings.front();
  }
  void forget(Listings::iterator it) {
    where[static_cast<size_t>((*it)->drive)].erase((*it)->dir);
    listings.erase(it);
  }
  void forgetAll() {
    listings.clear();
    for (auto& at : where) at.clear();
  }

  static bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }

  // What a listing is wanted for: any use; a second look after a name was
  // missed; a new search.
  enum class Want { Any, Miss, Search };

  // The listing of a host directory, read again when the directory's stamps
  // (to the nanosecond) or identity are not the ones it was read or last
  // changed at. A
  // listing read within the clock tick of the directory's last change may
  // miss a change made in that same tick, so a miss in it reads again
  // (racy); a hit is trusted. The program's own changes keep it whole: a
  // name they did not add is not there, unless stamps are whole seconds.
  // known: the directory's status as the caller has just read it.
  int listing(int drive, const std::string& dir, std::shared_ptr<Listing>& out,
              Want want = Want::Any, const struct stat* known = nullptr) {
    struct stat st;
    if (known)
      st = *known;
    else if (::stat(dir.c_str(), &st) != 0)
      return fromErrno(errno, kPathNotFound);
    if (!S_ISDIR(st.st_mode)) return kPathNotFound;
    auto l = cached(drive, dir);
    bool again = false;
    if (l && want == Want::Miss)
      again = (l->racy && !(l->patched && l->ctime.tv_nsec != 0)) || l->freedAlias;
    if (l && want == Want::Search) again = l->racy || l->patched;
    if (l && sameTime(l->mtime, st.st_mtim) && sameTime(l->ctime, st.st_ctim) &&
        l->ino == st.st_ino && l->dev == st.st_dev && !again) {
      out = l;
      return kOk;
    }
    return read(drive, dir, st, out);
  }
  // Whether a directory last changed at `changed`, looked at now, may still
  // change without its stamps showing it.
  static bool racyStamp(const timespec& changed) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (changed.tv_nsec == 0) return changed.tv_sec + kWholeSecondWindow >= now.tv_sec;
    int64_t ns = (static_cast<int64_t>(now.tv_sec) - changed.tv_sec) * 1'000'000'000 +
                 (now.tv_nsec - changed.tv_nsec);
    return ns < kTickWindowNs;
  }

  int read(int drive, const std::string& dir, const struct stat& st,
           std::shared_ptr<Listing>& out) {
    auto l = std::make_shared<Listing>();
    l->drive = drive;
    l->dir = dir;
    l->root = dir == dos.drives_[static_cast<size_t>(rootIndex(drive))].root;
    l->stamp(st);
    l->racy = racyStamp(st.st_ctim);
    l->dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (l->dirfd < 0) return fromErrno(errno, kPathNotFound);
    int fd2 = ::dup(l->dirfd);
    DIR* d = fd2 >= 0 ? ::fdopendir(fd2) : nullptr;
    if (!d) {
      if (fd2 >= 0) ::close(fd2);
      return fromErrno(errno, kPathNotFound);
    }
    std::vector<std::pair<std::string, uint8_t>> names;
    errno = 0;
    while (struct dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      names.emplace_back(e->d_name, e->d_type);
    }
    int err = errno;
    ::closedir(d);
    if (err) return fromErrno(err, kPathNotFound);
    std::sort(names.begin(), names.end());
    l->host.reserve(names.size());
    l->dtype.reserve(names.size());
    for (auto& [n, t] : names) {
      l->host.push_back(std::move(n));
      l->dtype.push_back(t);
    }
    l->alias = makeAliases(l->host, &l->contested);
    l->gone.assign(l->host.size(), false);
    l->id = nextId++;
    // Replace an older listing of the same directory.
    auto& at = where[static_cast<size_t>(drive)];
    if (auto old = at.find(dir); old != at.end()) {
      retire(*old->second);
      forget(old->second);
    }
    listings.push_front(l);
    at[dir] = listings.begin();
    trim();
    out = l;
    return kOk;
  }

  // Keep the cache within its bounds: the oldest replaced listings go
  // first, then the least recently used; the newest listing always stays.
  void trim() {
    size_t held = 0;
    for (auto& l : listings) held += l->entries();
    for (auto& l : retired) held += l->entries();
    while (!retired.empty() && (retired.size() > kRetiredKept || held > kEntriesKept)) {
      held -= retired.back()->entries();
      retired.pop_back();
    }
    while (listings.size() > 1 && (listings.size() > kListingsKept || held > kEntriesKept)) {
      held -= listings.back()->entries();
      forget(std::prev(listings.end()));
    }
  }

  int rootIndex(int drive) const {
    for (size_t i = 0; i < dos.drives_.size(); ++i)
      if (dos.drives_[i].letter - 'A' == drive) return static_cast<int>(i);
    return -1;
  }

  // After this program changed a directory: keep its listing in step
  // without reading it again, so that aliases stay as the user saw them.
  void added(const Resolved& r, bool isDir) {
    const std::string dir = hostParent(r.host), hostName = r.host.substr(r.host.rfind('/') + 1);
    auto l = cached(r.drive, dir);
    if (!l) return;
    std::string alias = naturalAlias(hostName);
    l->index();
    // A name that meets another on its alias, or a case twin, makes the
    // aliases of the directory be worked out again from a fresh read.
    if (l->byAlias.count(alias) || l->contestedAliases.count(alias) ||
        l->byHost.count(hostToCp437Upper(hostName))) {
      drop(l);
      return;
    }
    size_t i = l->host.size();
    l->host.push_back(hostName);
    l->alias.push_back(alias);
    l->dtype.push_back(isDir ? DT_DIR : DT_REG);
    l->gone.push_back(false);
    l->byAlias.emplace(alias, i);
    l->byHost.emplace(hostToCp437Upper(hostName), i);
    l->byName.emplace(hostName, i);
    if (isTempName(hostName)) l->temps.insert(i);
    touch(*l);
  }
  void removed(const Resolved& r) {
    const std::string dir = hostParent(r.host), hostName = r.host.substr(r.host.rfind('/') + 1);
    auto l = cached(r.drive, dir);
    if (!l) return;
    size_t i = l->findHost(hostName);
    if (i == std::string::npos) {
      drop(l);
      return;
    }
    // Where names met on an alias, the one that goes may free it for the
    // other: until the directory is read again the other keeps the alias it
    // has, which means no other file. Other names free nothing.
    if (l->contested && l->contestedAliases.count(naturalAlias(hostName))) l->freedAlias = true;
    l->gone[i] = true;
    l->byName.erase(hostName);
    l->temps.erase(i);
    l->byAlias.erase(l->alias[i]);
    auto h = l->byHost.find(hostToCp437Upper(hostName));
    if (h != l->byHost.end() && h->second == i) l->byHost.erase(h);
    touch(*l);
  }
  // The listing now matches the directory as this program changed it. Its
  // new stamp was just read, and a kernel with fine stamps gives any later
  // change a stamp of its own.
  void touch(Listing& l) {
    struct stat st;
    if (::stat(l.dir.c_str(), &st) != 0) return;
    l.stamp(st);
    l.patched = true;
    if (st.st_ctim.tv_nsec == 0) l.racy = l.racy || racyStamp(st.st_ctim);
  }
  void dropCachedDir(int drive, const std::string& dir) {
    if (auto l = cached(drive, dir)) drop(l);
  }
  void drop(const std::shared_ptr<Listing>& l) {
    retire(l);
    auto& at = where[static_cast<size_t>(l->drive)];
    if (auto it = at.find(l->dir); it != at.end() && *it->second == l) forget(it->second);
  }
  void retire(const std::shared_ptr<Listing>& l) {
    retired.push_front(l);
    while (retired.size() > kRetiredKept) retired.pop_back();
  }

  // ---- Paths
  struct Walk {
    int drive = 0;
    std::vector<std::string> dosParts;  // listed names, upper case
    std::string hostDir;                // host directory of all parts but the last
    struct stat hostSt {};              // its status, as the walk read it
    std::string last;                   // the last part as typed (upper case), may be ""
  };

  // Split a DOS path into drive and the parts under the root, with "." and
  // ".." applied; a ".." at the root stays at the root.
  int split(const std::string& path, int& drive, std::vector<std::string>& parts) {
    std::string p = path;
    drive = dos.current_;
    if (p.size() >= 2 && p[1] == ':') {
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
      if (c < 'A' || c > 'Z') return kInvalidDrive;
      drive = c - 'A';
      p = p.substr(2);
    }
    if (!dos.driveValid(drive)) return kInvalidDrive;
    parts.clear();
    if (p.empty() || (p[0] != '\\' && p[0] != '/')) parts = cwd[static_cast<size_t>(drive)];
    std::string part;
    auto flush = [&]() {
      while (!part.empty() && part.back() == ' ') part.pop_back();
      if (part.empty() || part == ".") {
      } else if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else {
        parts.push_back(upper(part));
      }
      part.clear();
    };
    for (char c : p) {
      if (c == '\\' || c == '/') {
        flush();
      } else if (c == '\0') {
        break;
      } else {
        part.push_back(c);
      }
    }
    flush();
    for (auto& s : parts)
      if (s.find_first_not_of('.') == std::string::npos) return kPathNotFound;  // "..."
    return kOk;
  }

  // Follow a host entry when it is a link; on a drive that keeps links
  // inside, one that leads out of the root is refused.
  bool linkAllowed(int drive, const std::string& hostPath, uint8_t dtype) {
    const Drive* d = dos.drive(drive);
    if (!d->linksInside) return true;
    if (dtype != DT_LNK && dtype != DT_UNKNOWN) return true;
    struct stat st;
    if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string target = realPath(hostPath);
    return !target.empty() && under(target, realPath(d->root));
  }

  // A file with more than one name on a drive that keeps links inside may
  // share its data with a file outside the drive: it is not written, as a
  // link that leads out is not followed.
  bool sharedOutside(int drive, const struct stat& st) const {
    const Drive* d = dos.drive(drive);
    return d && d->linksInside && S_ISREG(st.st_mode) && st.st_nlink > 1;
  }

  // Resolve every part but the last to host directories.
  int walk(const std::string& path, Walk& w) {
    std::vector<std::string> parts;
    int rc = split(path, w.drive, parts);
    if (rc) return rc;
    rc = checkDrive(w.drive, &w.hostSt);
    if (rc) return rc;
    w.hostDir = dos.drive(w.drive)->root;
    w.dosParts.clear();
    w.last.clear();
    if (parts.empty()) return kOk;
    w.last = parts.back();
    parts.pop_back();
    for (auto& part : parts) {
      if (hasWildcards(part)) return kPathNotFound;
      std::shared_ptr<Listing> l;
      rc = listing(w.drive, w.hostDir, l, Want::Any, &w.hostSt);
      if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
      size_t i = l->find(part);
      if (i == std::string::npos) {
        rc = listing(w.drive, w.hostDir, l, Want::Miss, &w.hostSt);
        if (rc) return rc;
        i = l->find(part);
      }
      if (i == std::string::npos) return kPathNotFound;
      std::string next = joinHost(w.hostDir, l->host[i]);
      if (!linkAllowed(w.drive, next, l->dtype[i])) return kPathNotFound;
      if (::stat(next.c_str(), &w.hostSt) != 0 || !S_ISDIR(w.hostSt.st_mode)) return kPathNotFound;
      w.dosParts.push_back(l->alias[i]);
      w.hostDir = next;
    }
    return kOk;
  }

  std::string dosText(int drive, const std::vector<std::string>& parts) {
    std::string s(1, static_cast<char>('A' + drive));
    s += ":\\";
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? "\\" : "") + parts[i];
    return s;
  }

  int resolve(const std::string& path, Resolved& out) {
    Walk w;
    int rc = walk(path, w);
    if (rc) return rc;
    out = Resolved{};
    out.drive = w.drive;
    if (w.last.empty()) {  // the root
      out.host = w.hostDir;
      out.dos = dosText(w.drive, w.dosParts);
      out.exists = true;
      out.isDir = true;
      return kOk;
    }
    std::string dev = deviceName(w.last);
    if (!dev.empty()) {
      out.device = dev;
      out.host = dev == "NUL" ? "/dev/null" : "";
      out.dos = dev;
      out.exists = true;
      return kOk;
    }
    std::shared_ptr<Listing> l;
    rc = listing(w.drive, w.hostDir, l, Want::Any, &w.hostSt);
    if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
    size_t i = hasWildcards(w.last) ? std::string::npos : l->find(w.last);
    if (i == std::string::npos && !hasWildcards(w.last)) {
      rc = listing(w.drive, w.hostDir, l, Want::Miss, &w.hostSt);
      if (rc) return rc;
      i = l->find(w.last);
    }
    std::vector<std::string> parts = w.dosParts;
    if (i != std::string::npos) {
      out.host = joinHost(w.hostDir, l->host[i]);
      if (!linkAllowed(w.drive, out.host, l->dtype[i])) return kAccessDenied;
      parts.push_back(l->alias[i]);
      struct stat st;
      if (::stat(out.host.c_str(), &st) == 0) {
        out.exists = true;
        out.isDir = S_ISDIR(st.st_mode);
      }
    } else {
      std::string name = hasWildcards(w.last) ? w.last : truncate83(w.last);
      out.host = joinHost(w.hostDir, cp437ToHost(name));
      parts.push_back(name);
    }
    out.dos = dosText(w.drive, parts);
    return kOk;
  }

  // ---- Attributes
  XattrValue readXattr(const std::string& host, bool& unsupported) {
    unsupported = false;
    char buf[256];
    ssize_t n = ::getxattr(host.c_str(), kAttrXattr, buf, sizeof buf);
    if (n < 0) {
      if (errno == ENOTSUP) unsupported = true;
      return {};
    }
    return parseDosAttrib(std::string(buf, static_cast<size_t>(n)));
  }

  // The attribute byte of a host entry.
  uint8_t attrsOf(const std::string& host, const struct stat& st, bool& noXattr) {
    bool dir = S_ISDIR(st.st_mode);
    uint8_t a = dir ? attr::kDirectory : 0;
    if (!dir && !(st.st_mode & S_IWUSR)) a |= attr::kReadOnly;
    uint8_t hsa = dir ? 0 : attr::kArchive;
    auto mem = memAttrs.find(host);
    if (mem != memAttrs.end()) {
      hsa = mem->second;
    } else if (!noXattr) {
      bool unsupported = false;
      XattrValue v = readXattr(host, unsupported);
      if (v.present) hsa = v.attrs & (attr::kHidden | attr::kSystem | attr::kArchive);
      if (unsupported) noXattr = true;
    }
    if (noXattr && mem == memAttrs.end()) {
      size_t slash = host.rfind('/');
      if (host.compare(slash + 1, 1, ".") == 0) hsa |= attr::kHidden;
    }
    return static_cast<uint8_t>(a | hsa);
  }

  // The status and attribute byte of a listing's entry i; false when it is
  // gone or a link the drive does not follow.
  bool entryAttrs(Listing& l, size_t i, struct stat& st, uint8_t& a) {
    if (::fstatat(l.dirfd, l.host[i].c_str(), &st, 0) != 0 &&
        ::fstatat(l.dirfd, l.host[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return false;
    std::string host = joinHost(l.dir, l.host[i]);
    if (!linkAllowed(l.drive, host, l.dtype[i])) return false;
    a = attrsOf(host, st, l.noXattr);
    return true;
  }

  // Store H, S and A; R goes to the owner's write permission.
  int storeHsa(const std::string& host, uint8_t hsa) {
    bool unsupported = false;
    XattrValue old = readXattr(host, unsupported);
    if (!unsupported) {
      std::string blob = encodeDosAttrib(old, hsa);
      if (::setxattr(host.c_str(), kAttrXattr, blob.data(), blob.size(), 0) == 0) {
        memAttrs.erase(host);
        return kOk;
      }
      if (errno != ENOTSUP) return fromErrno(errno);
    }
    memAttrs[host] = hsa & (attr::kHidden | attr::kSystem | attr::kArchive);
    return kOk;
  }

  // Set A on a file that was written, unless it has it.
  void markArchive(const std::string& host) {
    auto mem = memAttrs.find(host);
    if (mem != memAttrs.end()) {
      mem->second |= attr::kArchive;
      return;
    }
    bool unsupported = false;
    XattrValue v = readXattr(host, unsupported);
    if (v.present && !(v.attrs & attr::kArchive)) storeHsa(host, v.attrs | attr::kArchive);
  }

  // ---- Handles
  Handle* handle(int h) {
    if (h < kFirstHandle || h >= kFirstHandle + kMaxHandles) return nullptr;
    return handles[static_cast<size_t>(h - kFirstHandle)].get();
  }

  int flush(Handle& f) {
    if (!f.dirty || f.bufLen == 0) {
      f.dirty = false;
      f.bufLen = 0;
      return kOk;
    }
    size_t done = 0;
    int rc = kOk;
    while (done < f.bufLen) {
      ssize_t n = ::pwrite(f.fd, f.buf.data() + done, f.bufLen - done,
                           static_cast<off_t>(f.bufStart + static_cast<int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        rc = fromErrno(errno);
        break;
      }
      if (n == 0) {
        rc = kDiskFull;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (rc) f.lost = true;
    f.dirty = false;
    f.bufLen = 0;
    return rc;
  }

  // Keep other handles on the same file coherent with this one: their
  // write-behind goes out, their read-ahead is dropped.
  void syncOthers(const Handle& f) {
    auto it = sharers.find({f.dev, f.ino});
    if (it == sharers.end() || it->second < 2) return;
    for (auto& o : handles)
      if (o && o.get() != &f && o->dev == f.dev && o->ino == f.ino) {
        flush(*o);
        o->bufLen = 0;
      }
  }
  // Before a service that looks at files by name.
  void flushAll() {
    for (auto& o : handles)
      if (o && o->dirty) flush(*o);
  }

  bool shareConflict(dev_t dev, ino_t ino, uint8_t mode) {
    auto denies = [](int share, bool& r, bool& w) {
      r = share == openmode::kDenyAll || share == openmode::kDenyRead;
      w = share == openmode::kDenyAll || share == openmode::kDenyWrite;
    };
    Handle want;
    want.mode = mode;
    bool wr, ww;
    denies(want.share(), wr, ww);
    for (auto& o : handles) {
      if (!o || o->dev != dev || o->ino != ino) continue;
      bool orr, ow;
      denies(o->share(), orr, ow);
      if ((orr && want.reads()) || (ow && want.writes()) || (wr && o->reads()) ||
          (ww && o->writes()))
        return true;
    }
    return false;
  }

  int install(std::unique_ptr<Handle> f, int& h) {
    for (size_t i = 0; i < handles.size(); ++i)
      if (!handles[i]) {
        if (!f->host.empty()) ++sharers[{f->dev, f->ino}];
        handles[i] = std::move(f);
        h = kFirstHandle + static_cast<int>(i);
        return kOk;
      }
    ::close(f->fd);
    return kTooManyOpenFiles;
  }
  // The handle's slot freed, its file counted once less.
  void release(int h) {
    auto& slot = handles[static_cast<size_t>(h - kFirstHandle)];
    if (!slot->host.empty()) {
      auto it = sharers.find({slot->dev, slot->ino});
      if (it != sharers.end() && --it->second <= 0) sharers.erase(it);
    }
    slot.reset();
  }

  int openDevice(const Resolved& r, uint8_t mode, int& h) {
    auto f = std::make_unique<Handle>();
    f->mode = mode;
    if (r.device == "CON") {
      if (!dos.conOut) return kAccessDenied;
      f->con = true;
    } else if (r.device == "NUL") {
      f->fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (f->fd < 0) return fromErrno(errno);
    } else {
      return kAccessDenied;  // no printers or serial ports here
    }
    return install(std::move(f), h);
  }

  int openHost(const Resolved& r, int flags, uint8_t mode, int& h) {
    int fd = ::open(r.host.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return fromErrno(errno);
    struct stat st;
    ::fstat(fd, &st);
    auto f = std::make_unique<Handle>();
    f->fd = fd;
    f->mode = mode;
    f->host = r.host;
    f->dev = st.st_dev;
    f->ino = st.st_ino;
    return install(std::move(f), h);
  }

  int resolvePair(const std::string& from, const std::string& to, Resolved& a, Resolved& b);

  int create(const std::string& path, uint8_t attrs, int& h, bool exclusive) {
    flushAll();
    Resolved r;
    int rc = resolve(path, r);
    if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
    if (!r.device.empty()) {
      if (exclusive) return kFileExists;
      return openDevice(r, openmode::kReadWrite, h);
    }
    if (hasWildcards(r.dos)) return kPathNotFound;
    if (r.exists) {
      if (exclusive) return kFileExists;
      struct stat st;
      if (::stat(r.host.c_str(), &st) != 0) return fromErrno(errno);
      if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR) || sharedOutside(r.drive, st))
        return kAccessDenied;
      if (shareConflict(st.st_dev, st.st_ino, openmode::kReadWrite)) return kSharingViolation;
    } else {
      std::string name = r.dos.substr(r.dos.rfind('\\') + 1);
      if (!isValid83(name)) return kPathNotFound;
    }
    int flags = O_RDWR | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
    rc = openHost(r, flags, openmode::kReadWrite, h);
    if (rc) return rc;
    Handle* f = handle(h);
    f->archived = true;
    uint8_t hsa = static_cast<uint8_t>((attrs & (attr::kHidden | attr::kSystem)) | attr::kArchive);
    bool unsupported = false;
    if (readXattr(r.host, unsupported).present || hsa != attr::kArchive || memAttrs.count(r.host))
      storeHsa(r.host, hsa);
    if (attrs & attr::kReadOnly) ::fchmod(f->fd, 0444);
    if (!r.exists) added(r, false);
    return kOk;
  }
};

// ---- Dos

Dos::Dos(std::vector<Drive> drives, int currentDrive)
    : drives_(std::move(drives)), impl_(std::make_unique<Impl>(*this)) {
  std::sort(drives_.begin(), drives_.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  for (auto& d : drives_) {
    d.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d.letter)));
    while (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();
  }
  current_ =
      driveValid(currentDrive) ? currentDrive : (drives_.empty() ? 2 : drives_[0].letter - 'A');
}

Dos::~Dos() {
  for (int h = kFirstHandle; h < kFirstHandle + kMaxHandles; ++h)
    if (impl_->handle(h)) close(h);
}

const Drive* Dos::drive(int n) const {
  for (auto& d : drives_)
    if (d.letter - 'A' == n) return &d;
  return nullptr;
}

int Dos::selectDrive(int n) {
  if (driveValid(n)) current_ = n;
  return 26;
}

bool Dos::driveReady(int n) const {
  const Drive* d = drive(n);
  struct stat st;
  return d && rootReady(*d, st);
}

bool Dos::mediaReadable(int n) const {
  if (!driveReady(n)) return false;
  DIR* d = ::opendir(drive(n)->root.c_str());
  if (!d) return false;
  // readdir() returns null both at the end of a directory and on an error, and only errno, cleared
  // beforehand, tells the two apart.
  errno = 0;
  ::readdir(d);
  bool ok = errno == 0;
  ::closedir(d);
  return ok;
}

const char* dosErrorText(int code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
    case kInvalidDrive:
      return "Path not found";
    case kTooManyOpenFiles:
      return "Too many files";
    case kAccessDenied:
    case kWriteProtect:
    case kSharingViolation:
    case kLockViolation:
      return "Permission denied";
    case kDriveNotReady:
      return "Disk not ready";
    case kGeneralFailure:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kFileExists:
      return "File already exists";
    default:
      return "Path/File access error";
  }
}

int Dos::freeSpace(int n, DiskFree& out) {
  out = DiskFree{};
  int rc = impl_->checkDrive(n);
  if (rc) return rc;
  struct statvfs vs;
  if (::statvfs(drive(n)->root.c_str(), &vs) != 0) return impl_->fromErrno(errno, kInvalidDrive);
  uint64_t frsize = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
  out.bytesPerSector = 512;
  // Host blocks are expressed in whole 512-byte sectors: 4096 bytes give 8 sectors per cluster.
  // Blocks below 512 bytes get one sector, and the cluster counts below are rescaled so that the
  // totals still match in bytes.
  out.sectorsPerCluster = std::max<uint64_t>(1, frsize / 512);
  uint64_t cluster = out.sectorsPerCluster * 512;
  out.totalClusters = static_cast<uint64_t>(vs.f_blocks) * frsize / cluster;
  out.freeClusters = static_cast<uint64_t>(vs.f_bavail) * frsize / cluster;
  // A capacity of 0 leaves the host's figures as they are.
  if (drive(n)->capacity) limitToCapacity(drive(n)->root, drive(n)->capacity, out);
  return kOk;
}

int Dos::getCurrentDir(int drv, std::string& path) {
  int n = drv == 0 ? current_ : drv - 1;
  if (!driveValid(n)) return kInvalidDrive;
  path.clear();
  for (auto& p : impl_->cwd[static_cast<size_t>(n)]) path += (path.empty() ? "" : "\\") + p;
  return kOk;
}

int Dos::changeDir(const std::string& path) {
  Impl::Walk w;
  int rc = impl_->walk(path, w);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  std::vector<std::string> parts = w.dosParts;
  // With no last name left, dosParts is already the whole directory. Otherwise that name must
  // resolve to an existing directory, and it is added in the spelling resolve() gives. The
  // directory is set for the path's own drive, without making that drive current, and a failure
  // leaves the old one in place.
  if (!w.last.empty()) {
    Resolved r;
    rc = impl_->resolve(path, r);
    if (rc) return rc;
    if (!r.exists || !r.isDir || !r.device.empty()) return kPathNotFound;
    parts.push_back(r.dos.substr(r.dos.rfind('\\') + 1));
  }
  impl_->cwd[static_cast<size_t>(w.drive)] = parts;
  return kOk;
}

int Dos::makeDir(const std::string& path) {
  impl_->flushAll();
  Resolved r;
  int rc = impl_->resolve(path, r);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (r.exists || hasWildcards(r.dos)) return kAccessDenied;
  // What follows the last backslash is the new name: C:\A\NEW gives NEW. Only this part is checked
  // for the 8.3 form, before anything is created.
  std::string name = r.dos.substr(r.dos.rfind('\\') + 1);
  if (!isValid83(name)) return kPathNotFound;
  if (::mkdir(r.host.c_str(), 0777) != 0) return impl_->fromErrno(errno, kPathNotFound);
  impl_->added(r, true);
  return kOk;
}

int Dos::removeDir(const std::string& path) {
  Resolved r;
  int rc = impl_->resolve(path, r);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!r.exists || !r.isDir || !r.device.empty()) return kPathNotFound;
  if (r.host == drive(r.drive)->root) return kAccessDenied;
  // A directory that is some drive's current directory (or holds it) stays.
  for (int n = 0; n < 26; ++n) {
    if (!driveValid(n)) continue;
    std::string cur = impl_->dosText(n, impl_->cwd[static_cast<size_t>(n)]);
    if (cur == r.dos || cur.compare(0, r.dos.size() + 1, r.dos + "\\") == 0)
      return kCurrentDirectory;
  }
  if (::rmdir(r.host.c_str()) != 0) return impl_->fromErrno(errno, kPathNotFound);
  impl_->removed(r);
  return kOk;
}

bool Dos::enterHostDir(const std::string& hostDir) {
  std::string real = realPath(hostDir);
  if (real.empty()) return false;
  int best = -1;
  size_t bestLen = 0;
  std::string bestRoot;
  for (auto& d : drives_) {
    std::string root = realPath(d.root);
    if (root.empty() || !under(real, root)) continue;
    if (best < 0 || root.size() > bestLen) {
      best = d.letter - 'A';
      bestLen = root.size();
      bestRoot = root;
    }
  }
  if (best < 0) return false;
  std::vector<std::string> parts;
  std::string dir = drive(best)->root;
  std::string rest = real.substr(bestRoot.size());
  size_t pos = 0;
  while (pos < rest.size()) {
    size_t next = rest.find('/', pos + 1);
    std::string name =
        rest.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    pos = next == std::string::npos ? rest.size() : next;
    if (name.empty()) continue;
    std::shared_ptr<Listing> l;
    if (impl_->listing(best, dir, l)) return false;
    size_t i = l->findHost(name);
    if (i == std::string::npos) return false;
    parts.push_back(l->alias[i]);
    dir = joinHost(dir, name);
  }
  current_ = best;
  impl_->cwd[static_cast<size_t>(best)] = parts;
  return true;
}

int Dos::resolve(const std::string& path, Resolved& out) {
  return impl_->resolve(path, out);
}

std::string Dos::hostCurrentDir(int n) {
  if (!driveValid(n)) return "";
  std::string p(1, static_cast<char>('A' + n));
  p += ":\\";
  for (auto& part : impl_->cwd[static_cast<size_t>(n)]) p += part + "\\";
  Resolved r;
  if (impl_->resolve(p, r) || !r.isDir) return "";
  return r.host;
}

// ---- Find first / next
//
// Search state in the record's reserved bytes: 0 drive + 1, 1-11 the
// pattern in name and extension fields, 12 the attribute mask, 13-16 the
// listing's id, 17-20 the next position (0 volume label, 1 ".", 2 "..",
// 3 + i the listing's entry i).

int Dos::findFirst(const std::string& spec, uint8_t attrMask, std::string& record) {
  impl_->flushAll();
  record.assign(kSearchRecordSize, '\0');
  Impl::Walk w;
  int rc = impl_->walk(spec, w);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  std::string pattern = w.last.empty() ? "*.*" : w.last;
  if (!deviceName(pattern).empty() && !hasWildcards(pattern)) return kFileNotFound;
  std::shared_ptr<Listing> l;
  rc = impl_->listing(w.drive, w.hostDir, l, Impl::Want::Search, &w.hostSt);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  record[0] = static_cast<char>(w.drive + 1);
  record.replace(1, 11, toFcb(pattern));
  record[12] = static_cast<char>(attrMask);
  putLE32(record, 13, l->id);
  putLE32(record, 17, 0);
  return findNext(record) == kOk ? kOk : kNoMoreFiles;
}

int Dos::findNext(std::string& record) {
  if (record.size() != kSearchRecordSize) return kNoMoreFiles;
  uint32_t id = getLE32(record, 13);
  uint32_t pos = getLE32(record, 17);
  uint8_t mask = static_cast<uint8_t>(record[12]);
  auto l = impl_->byId(id);
  if (!l) return kNoMoreFiles;
  const std::string pattern = record.substr(1, 11);
  auto emit = [&](const std::string& name, uint8_t a, const struct stat* st, uint32_t next) {
    record[21] = static_cast<char>(a);
    DosStamp s = st ? stampFromEpoch(st->st_mtim.tv_sec) : stampFromEpoch(0);
    putLE16(record, 22, s.time);
    putLE16(record, 24, s.date);
    uint64_t size = st && !(a & attr::kDirectory) ? static_cast<uint64_t>(st->st_size) : 0;
    putLE32(record, 26, static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu)));
    std::string n = name.substr(0, 12);
    for (size_t i = 0; i < 13; ++i) record[30 + i] = i < n.size() ? n[i] : '\0';
    putLE32(record, 17, next);
    return kOk;
  };
  const Drive* d = drive(l->drive);
  if (pos == 0) {
    pos = 1;
    if (l->root && (mask & attr::kVolume) && d && !d->label.empty()) {
      std::string label = d->label.substr(0, 11);
      std::string name = label.size() > 8 ? label.substr(0, 8) + "." + label.substr(8) : label;
      if (fcbMatch(pattern, name)) {
        struct stat st;
        ::stat(l->dir.c_str(), &st);
        return emit(name, attr::kVolume, &st, 1);
      }
    }
  }
  if (mask == attr::kVolume) return kNoMoreFiles;
  if (pos == 1 || pos == 2) {
    for (; pos <= 2; ++pos) {
      if (l->root || !(mask & attr::kDirectory)) continue;
      std::string name = pos == 1 ? "." : "..";
      if (!fcbMatch(pattern, name)) continue;
      struct stat st;
      std::string host = pos == 1 ? l->dir : hostParent(l->dir);
      if (::stat(host.c_str(), &st) != 0) continue;
      return emit(name, attr::kDirectory, &st, pos + 1);
    }
  }
  for (size_t i = pos - 3; i < l->host.size(); ++i) {
    if (l->gone[i] || !fcbMatch(pattern, l->alias[i])) continue;
    struct stat st;
    uint8_t a = 0;
    if (!impl_->entryAttrs(*l, i, st, a)) continue;
    if (a & (attr::kHidden | attr::kSystem | attr::kDirectory) & ~mask) continue;
    return emit(l->alias[i], a, &st, static_cast<uint32_t>(i + 4));
  }
  putLE32(record, 17, static_cast<uint32_t>(l->host.size() + 3));
  return kNoMoreFiles;
}

int Dos::countRest(std::string& record, Tallies kinds, const std::function<bool(uint8_t)>& ask,
                   int& count) {
  count = 0;
  if (record.size() != kSearchRecordSize) return kNoMoreFiles;
  uint8_t mask = static_cast<uint8_t>(record[12]);
  auto l = impl_->byId(getLE32(record, 13));
  // Without hidden, system and directory entries in the mask, whether an
  // entry is found at all depends on its attributes: every one is looked at.
  constexpr uint8_t kAll = attr::kHidden | attr::kSystem | attr::kDirectory;
  if (!l || (mask & kAll) != kAll || getLE32(record, 17) < 3) {
    std::string probe = record;
    while (findNext(probe) == kOk) {
      uint8_t a = static_cast<uint8_t>(probe[21]);
      Tally t = a & attr::kVolume ? kinds.label : a & attr::kDirectory ? kinds.dirs : kinds.files;
      if (t == Tally::Count || (t == Tally::Ask && ask(a))) ++count;
    }
    record = probe;
    return kOk;
  }
  const std::string pattern = record.substr(1, 11);
  for (size_t i = getLE32(record, 17) - 3; i < l->host.size(); ++i) {
    if (l->gone[i] || !fcbMatch(pattern, l->alias[i])) continue;
    Tally t = l->dtype[i] == DT_DIR   ? kinds.dirs
              : l->dtype[i] == DT_REG ? kinds.files
                                      : Tally::Ask;  // a link or an unknown kind: see what it is
    if (t == Tally::Skip) continue;
    if (t == Tally::Count) {
      ++count;
      continue;
    }
    struct stat st;
    uint8_t a = 0;
    if (!impl_->entryAttrs(*l, i, st, a)) continue;
    t = a & attr::kDirectory ? kinds.dirs : kinds.files;
    if (t == Tally::Count || (t == Tally::Ask && ask(a))) ++count;
  }
  putLE32(record, 17, static_cast<uint32_t>(l->host.size() + 3));
  return kOk;
}

int Dos::listNames(const std::string& dosDir, std::vector<Name>& out, const NamePick& pick) {
  out.clear();
  impl_->flushAll();
  std::string spec = dosDir;
  if (spec.empty() || (spec.back() != '\\' && spec.back() != '/' && spec.back() != ':'))
    spec += '\\';
  Impl::Walk w;
  int rc = impl_->walk(spec + "*.*", w);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  std::shared_ptr<Listing> l;
  rc = impl_->listing(w.drive, w.hostDir, l, Impl::Want::Search, &w.hostSt);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  out.reserve(l->host.size());
  for (size_t i = 0; i < l->host.size(); ++i) {
    if (l->gone[i]) continue;
    uint8_t t = l->dtype[i];
    bool dir = t == DT_DIR;
    if (t == DT_LNK || t == DT_UNKNOWN) {
      std::string host = joinHost(l->dir, l->host[i]);
      if (!impl_->linkAllowed(l->drive, host, t)) continue;
      struct stat st;
      dir = ::fstatat(l->dirfd, l->host[i].c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (pick && !dir && !pick(l->alias[i], l->host[i])) continue;
    out.push_back({l->alias[i], l->host[i], dir});
    Name& n = out.back();
    if (pick && !dir) {
      struct stat st;
      if (::fstatat(l->dirfd, l->host[i].c_str(), &st, 0) == 0 ||
          ::fstatat(l->dirfd, l->host[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        n.detailed = true;
        n.size = n.dir ? 0 : static_cast<uint64_t>(st.st_size);
        n.stamp = stampFromEpoch(st.st_mtim.tv_sec);
      }
    }
  }
  return kOk;
}

uint64_t Dos::foundSize(const std::string& record) {
  if (record.size() != kSearchRecordSize) return 0;
  const uint32_t field = getLE32(record, 26);
  if (field != 0xFFFFFFFFu) return field;
  // The record's next position is 4 + the index of the listing entry it holds.
  const uint32_t next = getLE32(record, 17);
  auto l = impl_->byId(getLE32(record, 13));
  if (!l || next < 4 || next - 4 >= l->host.size()) return field;
  struct stat st;
  if (::fstatat(l->dirfd, l->host[next - 4].c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
    return field;
  return static_cast<uint64_t>(st.st_size);
}

std::string Dos::foundHostPath(const std::string& record) {
  if (record.size() != kSearchRecordSize) return {};
  auto l = impl_->byId(getLE32(record, 13));
  const uint32_t next = getLE32(record, 17);
  if (!l || next < 4 || next - 4 >= l->host.size()) return {};
  return joinHost(l->dir, l->host[next - 4]);
}

// ---- Attributes

// The entry whose attributes are read or set: one existing file or
// directory, never a device, a pattern or a drive's root.
int Dos::attributeTarget(const std::string& path, Resolved& r, struct stat& st) {
  impl_->flushAll();
  int rc = impl_->resolve(path, r);
  if (rc) return rc;
  if (!r.device.empty() || hasWildcards(r.dos)) return kFileNotFound;
  if (r.host == drive(r.drive)->root) return kPathNotFound;
  if (!r.exists || ::stat(r.host.c_str(), &st) != 0) return kFileNotFound;
  return kOk;
}

int Dos::getAttributes(const std::string& path, uint8_t& attrs) {
  attrs = 0;
  Resolved r;
  struct stat st;
  if (int rc = attributeTarget(path, r, st)) return rc;
  bool noXattr = false;
  attrs = impl_->attrsOf(r.host, st, noXattr);
  return kOk;
}

int Dos::setAttributes(const std::string& path, uint8_t attrs) {
  Resolved r;
  struct stat st;
  if (int rc = attributeTarget(path, r, st)) return rc;
  // This also refuses a directory's own byte as getAttributes() returns it, since that has
  // kDirectory set; callers must mask it out.
  if (attrs & (attr::kVolume | attr::kDirectory)) return kAccessDenied;
  // Read-only is kept in the mode of files only, and a directory's is ignored. Setting it takes
  // write permission from everyone, clearing it returns it to the owner alone: 0664 becomes 0444,
  // and then 0644.
  if (!S_ISDIR(st.st_mode)) {
    mode_t m = st.st_mode & 07777;
    mode_t want = (attrs & attr::kReadOnly) ? (m & ~mode_t{0222}) : (m | S_IWUSR);
    if (want != m && ::chmod(r.host.c_str(), want) != 0) return impl_->fromErrno(errno);
  }
  return impl_->storeHsa(r.host, attrs & (attr::kHidden | attr::kSystem | attr::kArchive));
}

// ---- Handles

int Dos::open(const std::string& path, uint8_t mode, int& h) {
  impl_->flushAll();
  h = 0;
  if ((mode & 7) > 2) return kInvalidAccess;
  Resolved r;
  int rc = impl_->resolve(path, r);
  if (rc) return rc;
  if (!r.device.empty()) return impl_->openDevice(r, mode, h);
  if (!r.exists || hasWildcards(r.dos)) return kFileNotFound;
  if (r.isDir) return kAccessDenied;
  struct stat st;
  if (::stat(r.host.c_str(), &st) != 0) return impl_->fromErrno(errno);
  int acc = mode & 7;
  if (acc != openmode::kRead && (!(st.st_mode & S_IWUSR) || impl_->sharedOutside(r.drive, st)))
    return kAccessDenied;
  if (impl_->shareConflict(st.st_dev, st.st_ino, mode)) return kSharingViolation;
  int flags = acc == openmode::kRead ? O_RDONLY : acc == openmode::kWrite ? O_WRONLY : O_RDWR;
  return impl_->openHost(r, flags, mode, h);
}

int Dos::create(const std::string& path, uint8_t attrs, int& h) {
  h = 0;
  return impl_->create(path, attrs, h, false);
}

int Dos::createNew(const std::string& path, uint8_t attrs, int& h) {
  h = 0;
  return impl_->create(path, attrs, h, true);
}

int Dos::read(int h, void* buf, size_t n, size_t& got) {
  got = 0;
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  if (!f->reads()) return kAccessDenied;
  if (f->con) return kAccessDenied;
  if (f->dirty) {
    int rc = impl_->flush(*f);
    if (rc) return rc;
  }
  char* out = static_cast<char*>(buf);
  while (got < n) {
    if (f->bufLen > 0 && f->pos >= f->bufStart &&
        f->pos < f->bufStart + static_cast<int64_t>(f->bufLen)) {
      size_t off = static_cast<size_t>(f->pos - f->bufStart);
      size_t k = std::min(n - got, f->bufLen - off);
      std::memcpy(out + got, f->buf.data() + off, k);
      got += k;
      f->pos += static_cast<int64_t>(k);
      continue;
    }
    if (n - got >= kBufSize) {  // large reads go straight through
      ssize_t k = ::pread(f->fd, out + got, n - got, static_cast<off_t>(f->pos));
      if (k < 0) {
        if (errno == EINTR) continue;
        return impl_->fromErrno(errno);
      }
      if (k == 0) break;
      got += static_cast<size_t>(k);
      f->pos += k;
      continue;
    }
    if (f->buf.size() < kBufSize) f->buf.resize(kBufSize);
    ssize_t k = ::pread(f->fd, f->buf.data(), kBufSize, static_cast<off_t>(f->pos));
    if (k < 0) {
      if (errno == EINTR) continue;
      f->bufLen = 0;
      return impl_->fromErrno(errno);
    }
    f->bufStart = f->pos;
    f->bufLen = static_cast<size_t>(k);
    if (k == 0) break;
  }
  return kOk;
}

int Dos::write(int h, const void* buf, size_t n, size_t& done) {
  done = 0;
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  if (!f->writes()) return kAccessDenied;
  if (f->con) {
    conOut(static_cast<const char*>(buf), n);
    done = n;
    return kOk;
  }
  if (f->lost) return kOk;  // the disk is full: nothing more goes in
  if (!f->archived && !f->host.empty()) {
    impl_->markArchive(f->host);
    f->archived = true;
  }
  impl_->syncOthers(*f);
  if (!f->dirty) f->bufLen = 0;  // read-ahead is no use once we write
  if (n == 0) {                  // DOS: a write of nothing sets the length
    int rc = impl_->flush(*f);
    if (rc) return rc;
    if (::ftruncate(f->fd, static_cast<off_t>(f->pos)) != 0) return impl_->fromErrno(errno);
    return kOk;
  }
  const char* in = static_cast<const char*>(buf);
  bool appends = f->dirty && f->pos == f->bufStart + static_cast<int64_t>(f->bufLen);
  if (f->dirty && (!appends || f->bufLen + n > kBufSize)) {
    int rc = impl_->flush(*f);
    if (rc == kDiskFull) return kOk;  // the short write tells the caller
    if (rc) return rc;
  }
  if (n >= kBufSize) {
    while (done < n) {
      ssize_t k = ::pwrite(f->fd, in + done, n - done, static_cast<off_t>(f->pos));
      if (k < 0) {
        if (errno == EINTR) continue;
        int rc = impl_->fromErrno(errno);
        if (rc == kDiskFull) {
          f->lost = true;
          return kOk;
        }
        return rc;
      }
      if (k == 0) break;
      done += static_cast<size_t>(k);
      f->pos += k;
    }
    return kOk;
  }
  if (f->buf.size() < kBufSize) f->buf.resize(kBufSize);
  if (!f->dirty) {
    f->dirty = true;
    f->bufStart = f->pos;
    f->bufLen = 0;
  }
  std::memcpy(f->buf.data() + f->bufLen, in, n);
  f->bufLen += n;
  f->pos += static_cast<int64_t>(n);
  done = n;
  return kOk;
}

int Dos::seek(int h, int64_t offset, Seek whence, int64_t& pos) {
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  int64_t base = 0;
  if (whence == Seek::Current) {
    base = f->pos;
  } else if (whence == Seek::End) {
    struct stat st;
    if (f->con || ::fstat(f->fd, &st) != 0) return kInvalidHandle;
    base = st.st_size;
    if (f->dirty) base = std::max(base, f->bufStart + static_cast<int64_t>(f->bufLen));
  }
  if (base + offset < 0) return kInvalidFunction;
  f->pos = base + offset;
  pos = f->pos;
  return kOk;
}

int Dos::close(int h) {
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  int rc = impl_->flush(*f);
  if (!rc && f->lost) rc = kDiskFull;
  if (f->fd >= 0 && ::close(f->fd) != 0 && !rc) rc = impl_->fromErrno(errno);
  impl_->release(h);
  return rc;
}

int Dos::commit(int h) {
  Handle* f = impl_->handle(h);
  if (!f) return kInvalidHandle;
  int rc = impl_->flush(*f);
  if (rc) return rc;
  if (f->lost) return kDiskFull;
  if (f->fd >= 0 && ::fsync(f->fd) != 0 && errno != EINVAL) return impl_->fromErrno(errno);
  return kOk;
}

int Dos::flushDrive(int n) {
  int rc = impl_->checkDrive(n);
  if (rc) return rc;
  impl_->flushAll();
  int fd = ::open(drive(n)->root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return impl_->fromErrno(errno, kPathNotFound);
  rc = ::syncfs(fd) == 0 ? kOk : impl_->fromErrno(errno);
  ::close(fd);
  return rc;
}

namespace {
int rangeLock(int fd, short type, uint64_t offset, uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return kOk;
  return errno == EAGAIN || errno == EACCES ? kLockViolation : kAccessDenied;
}
}  // namespace

int Dos::lock(int h, uint64_t offset, uint64_t length) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  if (length == 0) return kOk;
  return rangeLock(f->fd, F_WRLCK, offset, length);
}

int Dos::unlock(int h, uint64_t offset, uint64_t length) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  if (length == 0) return kOk;
  return rangeLock(f->fd, F_UNLCK, offset, length);
}

int Dos::getFileTime(int h, DosStamp& stamp) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  int rc = impl_->flush(*f);
  if (rc) return rc;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return impl_->fromErrno(errno);
  stamp = stampFromEpoch(st.st_mtim.tv_sec);
  return kOk;
}

int Dos::setFileTime(int h, DosStamp stamp) {
  Handle* f = impl_->handle(h);
  if (!f || f->fd < 0) return kInvalidHandle;
  int rc = impl_->flush(*f);  // what is written after this would stamp it again
  if (rc) return rc;
  struct timespec ts[2];
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(epochFromStamp(stamp));
  ts[1].tv_nsec = 0;
  if (::futimens(f->fd, ts) != 0) return impl_->fromErrno(errno);
  return kOk;
}

// ---- Files by name

// The two names of a rename: an existing entry, and a name on its drive.
int Dos::Impl::resolvePair(const std::string& from, const std::string& to, Resolved& a,
                           Resolved& b) {
  flushAll();
  int rc = resolve(from, a);
  if (rc) return rc;
  if (!a.device.empty() || !a.exists || hasWildcards(a.dos)) return kFileNotFound;
  // The second name may or may not exist, and the callers decide what that means: rename() refuses
  // an existing one, replace() puts the file in its place.
  rc = resolve(to, b);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  return a.drive == b.drive ? kOk : kNotSameDevice;
}

int Dos::rename(const std::string& from, const std::string& to) {
  Resolved a, b;
  int rc = impl_->resolvePair(from, to, a, b);
  if (rc) return rc;
  if (!b.device.empty() || b.exists || hasWildcards(b.dos)) return kAccessDenied;
  if (!isValid83(b.dos.substr(b.dos.rfind('\\') + 1))) return kPathNotFound;
  if (a.host == drive(a.drive)->root) return kAccessDenied;
  // DOS renames a directory in place only.
  if (a.isDir && hostParent(a.host) != hostParent(b.host)) return kAccessDenied;
  // RENAME_NOREPLACE makes the test for an existing target part of the rename itself, as b.exists
  // may be out of date by now. EINVAL and ENOSYS are taken to mean that the flag is not supported,
  // and access() with a plain rename() is used instead.
  if (::renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, b.host.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return impl_->fromErrno(errno, kPathNotFound);
    if (::access(b.host.c_str(), F_OK) == 0) return kAccessDenied;
    if (::rename(a.host.c_str(), b.host.c_str()) != 0)
      return impl_->fromErrno(errno, kPathNotFound);
  }
  // memAttrs is keyed by host path, so the entry has to move along or the file would lose its
  // attributes.
  auto mem = impl_->memAttrs.find(a.host);
  if (mem != impl_->memAttrs.end()) {
    impl_->memAttrs[b.host] = mem->second;
    impl_->memAttrs.erase(a.host);
  }
  impl_->removed(a);
  impl_->added(b, a.isDir);
  return kOk;
}

int Dos::replace(const std::string& from, const std::string& to) {
  Resolved a, b;
  int rc = impl_->resolvePair(from, to, a, b);
  if (rc) return rc;
  if (a.isDir) return kFileNotFound;
  if (!b.device.empty() || b.isDir) return kAccessDenied;
  // The host's rename() asks for write permission on the directory, not on the file it replaces,
  // so a read-only target has to be refused here.
  if (b.exists) {
    struct stat st;
    if (::stat(b.host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return kAccessDenied;
  }
  if (::rename(a.host.c_str(), b.host.c_str()) != 0) return impl_->fromErrno(errno, kPathNotFound);
  // The new name lives in the directory, which is therefore synced as well. This is an extra
  // effort only: a failure does not change the result.
  int dfd = ::open(hostParent(b.host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  impl_->removed(a);
  // A name that was replaced is in the listing already; only a new one has to be added.
  if (!b.exists) impl_->added(b, false);
  return kOk;
}

int Dos::remove(const std::string& path) {
  impl_->flushAll();
  Resolved r;
  int rc = impl_->resolve(path, r);
  if (rc) return rc;
  if (!r.device.empty() || !r.exists || hasWildcards(r.dos)) return kFileNotFound;
  struct stat st;
  if (::stat(r.host.c_str(), &st) != 0) return impl_->fromErrno(errno);
  // unlink() does not look at the file's own write permission either, so read-only files are
  // turned away before it.
  if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kAccessDenied;
  if (::unlink(r.host.c_str()) != 0) return impl_->fromErrno(errno);
  // Otherwise a later file of the same name would inherit these attributes.
  impl_->memAttrs.erase(r.host);
  impl_->removed(r);
  return kOk;
}

// ---- Pins

namespace {
// An entry as the listing updates need it: drive and host path.
Resolved hostEntry(int drive, const std::string& host) {
  Resolved r;
  r.drive = drive;
  r.host = host;
  return r;
}

// The identity of a host entry itself (a link is not followed).
bool entryId(const std::string& host, dev_t& dev, ino_t& ino, int64_t& born) {
  struct statx sx;
  if (host.empty() ||
      ::statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0)
    return false;
  dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  ino = sx.stx_ino;
  // The birth time tells a new file from an old one whose inode number it reuses. Where the file
  // system gives none, 0 is stored, and the comparison rests on device and inode.
  born = (sx.stx_mask & STATX_BTIME)
             ? static_cast<int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec
             : 0;
  return true;
}
}  // namespace

// Finds the DOS path of a host name in a directory by way of its alias in the listing.
// kFileNotFound means that the directory is there but does not show the name; path is empty
// whenever the result is not kOk.
int Dos::entryNamed(const std::string& dir, const std::string& hostName, std::string& path) {
  impl_->flushAll();
  path.clear();
  Resolved r;
  int rc = impl_->resolve(dir, r);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!r.exists || !r.isDir || !r.device.empty()) return kPathNotFound;
  std::shared_ptr<Listing> l;
  if ((rc = impl_->listing(r.drive, r.host, l))) return rc;
  size_t i = l->findHost(hostName);
  if (i == std::string::npos) {
    // Made behind the listing's back within its clock tick: read it again.
    l.reset();
    impl_->dropCachedDir(r.drive, r.host);
    if ((rc = impl_->listing(r.drive, r.host, l))) return rc;
    i = l->findHost(hostName);
  }
  if (i == std::string::npos) return kFileNotFound;
  path = r.dos.back() == '\\' ? r.dos + l->alias[i] : r.dos + "\\" + l->alias[i];
  return kOk;
}

// Records which entry a path names now, for pinHolds() or finishTemp() to compare later. A missing
// file makes a valid pin too, with exists false: it holds for as long as nothing appears under
// that name. A device is recorded in the same way as a missing file.
int Dos::pin(const std::string& path, Pin& out) {
  impl_->flushAll();
  out = Pin{};
  out.dos = path;
  Resolved r;
  if (int rc = impl_->resolve(path, r)) return rc;
  out.host = r.host;
  out.exists = r.exists && r.device.empty() && entryId(r.host, out.dev, out.ino, out.born);
  return kOk;
}

// Compares identity, not contents: a file written in place still matches, while another file
// renamed over it does not, because its inode differs. Two missing entries match when their host
// paths do.
bool sameEntry(const Pin& a, const Pin& b) {
  if (a.host != b.host || a.exists != b.exists) return false;
  return !a.exists || (a.dev == b.dev && a.ino == b.ino && a.born == b.born);
}

bool Dos::pinHolds(const Pin& p) {
  Pin now;
  return pin(p.dos, now) == kOk && sameEntry(now, p);
}

// ---- Temporary files

namespace {
constexpr const char* kTempStem = "CRVCP";
constexpr const char* kTempExt = ".$$$";

// Must accept the names createTemp() formats: CRVCP007.$$$ is 5 + 3 + 4 = 12 characters. The
// length is tested first because the later tests use fixed positions.
bool isTempName(const std::string& n) {
  return n.size() == 12 && n.compare(0, 5, kTempStem) == 0 && n.compare(8, 4, kTempExt) == 0 &&
         std::all_of(n.begin() + 5, n.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

// A write lock on the whole file, for as long as the descriptor is open; a
// killed program's lock goes with it.
bool lockWhole(int fd) {
  // The zeroed fields count: a start and length of 0 cover the file however far it grows, and
  // l_pid has to be 0 for this kind of lock.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // The lock belongs to the open file description, not to the process, so a second open of the
  // same file within this program is refused as well. The call fails at once rather than waiting.
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}
}  // namespace

// Makes the temporary in the directory of beside, because finishTemp() accepts only a target in
// that same directory. h stays 0 until a handle is installed.
int Dos::createTemp(const std::string& beside, int& h) {
  impl_->flushAll();
  h = 0;
  Resolved r;
  int rc = impl_->resolve(beside, r);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!r.device.empty()) return kAccessDenied;
  const std::string dir = hostParent(r.host);
  // The listing as cached: a temporary file left by a kill is older than
  // it, and one it misses is found by a later call.
  std::shared_ptr<Listing> l;
  if ((rc = impl_->listing(r.drive, dir, l))) return rc;
  // Left by a program that was killed while writing: nobody holds them.
  std::vector<std::string> stale;
  for (size_t i : l->tempEntries()) stale.push_back(l->host[i]);
  for (auto& name : stale) {
    std::string host = joinHost(dir, name);
    // O_NOFOLLOW makes the open fail on a link of this name, which is then left alone.
    int fd = ::open(host.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat a, b;
    // Getting the lock shows that no running program holds the file. Equal inodes then show that
    // the name still belongs to the file that was locked, not to one created in the meantime.
    if (lockWhole(fd) && ::fstat(fd, &a) == 0 && ::lstat(host.c_str(), &b) == 0 &&
        a.st_ino == b.st_ino && ::unlink(host.c_str()) == 0)
      impl_->removed(hostEntry(r.drive, host));
    ::close(fd);
  }
  for (int k = 0; k < 1000; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d%s", kTempStem, k, kTempExt);
    Resolved t = hostEntry(r.drive, joinHost(dir, name));
    // O_EXCL lets one program win each number, and the others move on after EEXIST. Once 000 to
    // 999 have all been tried without success, the call ends with kAccessDenied.
    int fd = ::open(t.host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return impl_->fromErrno(errno, kPathNotFound);
    // Another program cleaning up may have taken the new file for a stale
    // one before it was locked: then it is no longer under its name.
    struct stat a, b;
    if (!lockWhole(fd) || ::fstat(fd, &a) != 0 || ::lstat(t.host.c_str(), &b) != 0 ||
        a.st_ino != b.st_ino) {
      ::close(fd);
      continue;
    }
    auto f = std::make_unique<Handle>();
    f->fd = fd;
    f->mode = openmode::kReadWrite;
    f->host = t.host;
    f->dev = a.st_dev;
    f->ino = a.st_ino;
    f->archived = true;
    f->temp = true;
    f->drive = r.drive;
    if ((rc = impl_->install(std::move(f), h))) {
      ::unlink(t.host.c_str());
      return rc;
    }
    impl_->added(t, false);
    return kOk;
  }
  return kAccessDenied;
}

// Pending writes go out first, so that work done directly on the descriptor finds them in the
// file. The descriptor still belongs to the handle, and the caller must not close it.
int Dos::hostFd(int h) {
  Handle* f = impl_->handle(h);
  if (!f) return -1;
  impl_->flush(*f);
  return f->fd;
}

void Dos::discardTemp(int h) {
  Handle* f = impl_->handle(h);
  if (!f || !f->temp) return;
  // Copied now, because f must not be used after release().
  Resolved t = hostEntry(f->drive, f->host);
  ::unlink(f->host.c_str());  // while still locked: nobody else can take it
  ::close(f->fd);
  impl_->memAttrs.erase(t.host);
  impl_->release(h);
  impl_->removed(t);
}

// Puts a finished temporary under its final name with a single rename. Up to that rename, each
// failure goes through fail(), which deletes the temporary; the handle is gone after every result
// but kInvalidHandle. A hostName that is not empty is used as it stands in the target's directory,
// in place of the name resolve() found.
int Dos::finishTemp(int h, const std::string& target, const std::string& hostName,
                    const Pin* expect, bool durable) {
  Handle* f = impl_->handle(h);
  if (!f || !f->temp) return kInvalidHandle;
  auto fail = [&](int rc) {
    discardTemp(h);
    return rc;
  };
  int rc = impl_->flush(*f);
  // A last flush without error is not enough: the lost flag also ends the call, before the target
  // is touched.
  if (!rc && f->lost) rc = kDiskFull;
  if (rc) return fail(rc);
  Resolved r;
  if ((rc = impl_->resolve(target, r))) return fail(rc == kFileNotFound ? kPathNotFound : rc);
  if (!r.device.empty() || hasWildcards(r.dos)) return fail(kAccessDenied);
  std::string dest = hostName.empty() ? r.host : joinHost(hostParent(r.host), hostName);
  // Both names must lie in one directory, and the slash test keeps hostName to a single name.
  if (hostParent(dest) != hostParent(f->host) || hostName.find('/') != std::string::npos)
    return fail(kAccessDenied);
  // A new name must be one DOS can list; a kept host name is listed already.
  if (hostName.empty() && !r.exists && !isValid83(r.dos.substr(r.dos.rfind('\\') + 1)))
    return fail(kPathNotFound);
  struct stat st, followed;
  // rename() replaces a link itself, not what it points to, so the name is examined with lstat().
  // The stat() that follows serves to recognise a link to a directory and to check sharing on the
  // real file.
  bool exists = ::lstat(dest.c_str(), &st) == 0;
  if (exists) {
    bool reached = ::stat(dest.c_str(), &followed) == 0;
    if (S_ISDIR(st.st_mode) || (reached && S_ISDIR(followed.st_mode))) return fail(kAccessDenied);
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return fail(kAccessDenied);
    // A file this program holds open denying writes (the source of a copy
    // onto itself) is not replaced either.
    if (reached && impl_->shareConflict(followed.st_dev, followed.st_ino, openmode::kReadWrite))
      return fail(kSharingViolation);
  }
  // If the destination is no longer the entry that was pinned, the new file is dropped and the
  // other one stays. The host path is compared too, so the pin must have been taken for this same
  // destination.
  if (expect) {
    Pin now;
    now.host = dest;
    now.exists = entryId(dest, now.dev, now.ino, now.born);
    if (!sameEntry(now, *expect)) return fail(kAccessDenied);
  }
  // Replacing a file: its new data must be on disk before the name points
  // at it, or a crash could leave an empty file where the old one was.
  if ((exists || durable) && ::fdatasync(f->fd) != 0 && errno != EINVAL)
    return fail(impl_->fromErrno(errno));
  if (::rename(f->host.c_str(), dest.c_str()) != 0)
    return fail(impl_->fromErrno(errno, kPathNotFound));
  // The temporary's old name is gone from here on, so later errors are kept in rc instead of going
  // through fail().
  Resolved t = hostEntry(f->drive, f->host), d = hostEntry(r.drive, dest);
  auto mem = impl_->memAttrs.find(t.host);
  if (mem != impl_->memAttrs.end()) {
    impl_->memAttrs[dest] = mem->second;
    impl_->memAttrs.erase(mem);
  }
  rc = ::close(f->fd) == 0 ? kOk : impl_->fromErrno(errno);
  impl_->release(h);
  // A file system that reports a lost write only at close (a network
  // file system, a quota): a new file that is incomplete does not stay
  // under its name. (A replaced file's data was synced before the rename.)
  if (rc && !exists) ::unlink(dest.c_str());
  if (durable) {
    // A rename is a change to the directory, so a durable result needs that on disk too. An
    // earlier error in rc is not overwritten.
    int dfd = ::open(hostParent(dest).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      if (::fsync(dfd) != 0 && !rc) rc = impl_->fromErrno(errno);
      ::close(dfd);
    }
  }
  impl_->removed(t);
  if (!exists && !rc) impl_->added(d, false);
  return rc;
}

// Returns the previous handler so that a caller can put it back afterwards. An empty handler turns
// the reports off, as raise() tests for one.
Dos::CriticalHandler Dos::setCriticalHandler(CriticalHandler handler) {
  CriticalHandler old = std::move(impl_->critical);
  impl_->critical = std::move(handler);
  return old;
}

void Dos::dropCaches() {
  impl_->forgetAll();
}

}  // namespace crv
