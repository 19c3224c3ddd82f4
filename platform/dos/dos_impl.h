// The drive layer's own state and helpers, shared by the files that
// implement Dos (dos.cpp, dos_listing.cpp, dos_path.cpp, dos_search.cpp,
// dos_handles.cpp). Nothing outside platform/dos*.cpp includes it.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

#include "platform/dos/dos.h"
#include "platform/dos/dosattrib.h"
#include "platform/dos/doserrno.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/pc/clock.h"
#include "platform/pc/cp437.h"
#include "platform/pc/le.h"

namespace crv {

using namespace doserr;

// ---- Constants and helpers of the drive layer.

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

// A DOS name (CP437) as the host name a new file gets.
inline std::string cp437ToHost(std::string_view dos) {
  std::string out;
  for (unsigned char c : dos)
    out += c < 0x80 ? std::string(1, static_cast<char>(c)) : cp437ToUtf8(c);
  return out;
}

inline std::string joinHost(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

inline std::string hostParent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

inline bool under(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// A drive is ready when its root is a directory this program may read.
inline bool rootReady(const Drive& d, struct stat& st) {
  return ::stat(d.root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(d.root.c_str(), R_OK | X_OK) == 0;
}

// ---- The implementation's state

// Whether a host name is that of a temporary file of whole-file writes.
bool isTempName(const std::string& n);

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
  bool contested = false;  // two names met on one alias
  // The aliases names met on, at every level of the hash: each of those
  // names has another alias now, and a newcomer takes none of them.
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
        if (natural == alias[i]) continue;
        contestedAliases.insert(std::move(natural));
        for (int level = 1; level <= kAliasLevels; ++level) {
          std::string met = hashedAlias(host[i], level);
          if (met == alias[i]) break;
          contestedAliases.insert(std::move(met));
        }
      }
    }
    indexed = true;
  }
  // Gives a new long name, entry i, its alias as a fresh read of the
  // directory would, changing only the aliases of the names it meets: it
  // takes the first level whose alias nobody holds or met on; where one
  // name holds it, that name leaves it too and takes its own next level,
  // and so on down. A meeting touches two or three names however big the
  // directory is. False, with nothing changed, where only a fresh read
  // tells: past the last level, where a name that met another has gone
  // (its partner may have its natural alias back), or where a name of
  // the 8.3 form holds an alias its own hash also gives.
  // The listing is indexed already: entry i is not complete yet.
  bool placeHashed(size_t i);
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

  std::vector<Drive> drives;  // sorted by letter
  int current = 2;            // the current drive, 0 = A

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
  // The directory copyNew writes into, held open for a run of copies.
  struct CopyDir {
    std::string dos, host;
    int drive = 0;
    int fd = -1;
  };
  CopyDir copyDir;
  ~Impl() {
    if (copyDir.fd >= 0) ::close(copyDir.fd);
  }
  CriticalHandler critical;

  int raise(int number);
  // errno as a DOS code; missing means "file" or "path" not found.
  int fromErrno(int err, int missing = kFileNotFound);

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
  int checkDrive(int n, struct stat* rootSt = nullptr);

  // ---- Listings
  std::shared_ptr<Listing> byId(uint32_t id);

  std::shared_ptr<Listing> cached(int drive, const std::string& dir);
  void forget(Listings::iterator it);
  void forgetAll();

  static bool sameTime(const timespec& a, const timespec& b);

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
              Want want = Want::Any, const struct stat* known = nullptr);
  // Whether a directory last changed at `changed`, looked at now, may still
  // change without its stamps showing it.
  static bool racyStamp(const timespec& changed);

  int read(int drive, const std::string& dir, const struct stat& st, std::shared_ptr<Listing>& out);

  // Keep the cache within its bounds: the oldest replaced listings go
  // first, then the least recently used; the newest listing always stays.
  void trim();

  int rootIndex(int drive) const;
  // Whether the drive leaves dot names out altogether.
  bool dotsAbsentOn(int drive) const;

  // After this program changed a directory: keep its listing in step
  // without reading it again, so that aliases stay as the user saw them.
  void added(const Resolved& r, bool isDir);
  void removed(const Resolved& r);
  // The listing now matches the directory as this program changed it. Its
  // new stamp was just read, and a kernel with fine stamps gives any later
  // change a stamp of its own.
  void touch(Listing& l);
  void dropCachedDir(int drive, const std::string& dir);
  void drop(const std::shared_ptr<Listing>& l);
  void retire(const std::shared_ptr<Listing>& l);

  // ---- Paths
  struct Walk {
    int drive = 0;
    std::vector<std::string> dosParts;  // listed names, upper case
    std::string hostDir;                // host directory of all parts but the last
    struct stat hostSt {};              // its status, as the walk read it
    std::string last;                   // the last part as typed (upper case), may be ""
    std::string typed;                  // the last part as typed, its case kept
    bool quoted = false;                // the last part was typed in double quotes
  };

  // Split a DOS path into drive and the parts under the root, with "." and
  // ".." applied; a ".." at the root stays at the root. Double quotes
  // are taken out; typed gets the last part in its case, quoted whether
  // quotes stood in it.
  int split(const std::string& path, int& drive, std::vector<std::string>& parts,
            std::string* typed = nullptr, bool* quoted = nullptr);

  // Follow a host entry when it is a link; on a drive that keeps links
  // inside, one that leads out of the root is refused.
  bool linkAllowed(int drive, const std::string& hostPath, uint8_t dtype);
  // A symbolic link whose target is not under the drive's root, or that
  // leads nowhere (broken, or round in a loop of links).
  bool leadsOut(int drive, const std::string& hostPath);

  // A file with more than one name on a drive that keeps links inside may
  // share its data with a file outside the drive: it is not written, as a
  // link that leads out is not followed.
  bool sharedOutside(int drive, const struct stat& st) const;

  // Resolve every part but the last to host directories.
  int walk(const std::string& path, Walk& w);

  std::string dosText(int drive, const std::vector<std::string>& parts);

  int resolve(const std::string& path, Resolved& out);

  // ---- Attributes
  DosAttrib readXattr(const std::string& host, bool& unsupported);

  // The attribute byte of a host entry on a drive.
  uint8_t attrsOf(int drive, const std::string& host, const struct stat& st, bool& noXattr);

  // The status and attribute byte of a listing's entry i; false when it is
  // gone or a link the drive does not follow.
  bool entryAttrs(Listing& l, size_t i, struct stat& st, uint8_t& a);

  // Store H, S and A; R goes to the owner's write permission.
  int storeHsa(const std::string& host, uint8_t hsa);

  // Set A on a file that was written, unless it has it.
  void markArchive(const std::string& host);

  // ---- Handles
  Handle* handle(int h);

  int flush(Handle& f);

  // Keep other handles on the same file coherent with this one: their
  // write-behind goes out, their read-ahead is dropped.
  void syncOthers(const Handle& f);
  // Before a service that looks at files by name.
  void flushAll();

  bool shareConflict(dev_t dev, ino_t ino, uint8_t mode);

  int install(std::unique_ptr<Handle> f, int& h);
  // The handle's slot freed, its file counted once less.
  void release(int h);

  int openDevice(const Resolved& r, uint8_t mode, int& h);

  int openHost(const Resolved& r, int flags, uint8_t mode, int& h);

  int resolvePair(const std::string& from, const std::string& to, Resolved& a, Resolved& b);

  int create(const std::string& path, uint8_t attrs, int& h, bool exclusive);
};

}  // namespace crv
