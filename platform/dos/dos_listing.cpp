/*
 * Caches host directory listings in order of latest use, with a map per drive from directory path
 * to list position. A lookup compares the directory's current times, inode and device with the
 * stored ones and reads it afresh when they differ or the caller's need rules the cached copy out.
 * Single additions and removals are patched into the cached listing, which then takes over the
 * directory's new times. Listings replaced or dropped move to a short retired list, where a search
 * that holds only an id can still find them.
 */
#include "platform/dos/dos_impl.h"
#include "platform/dos/unique_fd.h"

namespace crv {

using namespace doserr;

std::shared_ptr<Listing> Dos::Impl::byId(uint32_t id) {
  for (auto& l : listings)
    if (l->id == id) return l;
  for (auto& l : retired)
    if (l->id == id) return l;
  return nullptr;
}

// A hit moves to the front, so trim evicts the least recently used from the back. Whether the
// listing is still current is for the caller to check.
std::shared_ptr<Listing> Dos::Impl::cached(int drive, const std::string& dir) {
  auto& at = where[static_cast<size_t>(drive)];
  auto found = at.find(dir);
  if (found == at.end()) return nullptr;
  // Splicing keeps the iterator valid: the map stays right.
  if (found->second != listings.begin()) listings.splice(listings.begin(), listings, found->second);
  return listings.front();
}

void Dos::Impl::forget(Listings::iterator it) {
  where[static_cast<size_t>((*it)->drive)].erase((*it)->dir);
  listings.erase(it);
}

void Dos::Impl::forgetAll() {
  listings.clear();
  for (auto& at : where) at.clear();
}

bool Dos::Impl::sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int Dos::Impl::listing(int drive, const std::string& dir, std::shared_ptr<Listing>& out, Want want,
                       const struct stat* known) {
  struct stat st;
  if (known)
    st = *known;
  else if (::stat(dir.c_str(), &st) != 0)
    return fromErrno(errno, kPathNotFound);
  if (!S_ISDIR(st.st_mode)) return kPathNotFound;
  auto l = cached(drive, dir);
  bool again = false;
  // Equal times prove little when the directory was read soon after a change, since another change
  // may carry the same time. A miss then calls for a fresh read, unless a patch has since taken
  // over a time with nanoseconds.
  if (l && want == Want::Miss)
    again = (l->racy && !(l->patched && l->ctime.tv_nsec != 0)) || l->freedAlias;
  // A search walks entries by position, so it wants the sorted order of a fresh read, not a
  // patched listing with its additions at the end.
  if (l && want == Want::Search) again = l->racy || l->patched;
  if (l && sameTime(l->mtime, st.st_mtim) && sameTime(l->ctime, st.st_ctim) &&
      l->ino == st.st_ino && l->dev == st.st_dev && !again) {
    out = l;
    return kOk;
  }
  return read(drive, dir, st, out);
}

bool Dos::Impl::racyStamp(const timespec& changed) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Zero nanoseconds are taken to mean whole-second times: a change at second 100 counts as racy
  // until the clock passes 100 + kWholeSecondWindow. A time ahead of the clock is racy either way.
  if (changed.tv_nsec == 0) return changed.tv_sec + kWholeSecondWindow >= now.tv_sec;
  int64_t ns = (static_cast<int64_t>(now.tv_sec) - changed.tv_sec) * 1'000'000'000 +
               (now.tv_nsec - changed.tv_nsec);
  return ns < kTickWindowNs;
}

// The stat must be taken before the read: if the directory changes meanwhile, the stored times are
// the older ones and the next lookup reads again.
int Dos::Impl::read(int drive, const std::string& dir, const struct stat& st,
                    std::shared_ptr<Listing>& out) {
  auto l = std::make_shared<Listing>();
  l->drive = drive;
  l->dir = dir;
  l->root = dir == drives[static_cast<size_t>(rootIndex(drive))].root;
  l->stamp(st);
  l->racy = racyStamp(st.st_ctim);
  l->dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (l->dirfd < 0) return fromErrno(errno, kPathNotFound);
  // The stream reads through a descriptor of its own, which it closes.
  UniqueFd second(::dup(l->dirfd));
  UniqueDir d(second ? ::fdopendir(second.get()) : nullptr);
  if (!d) return fromErrno(errno, kPathNotFound);
  // The stream owns the descriptor from here; keeping it in second as well would close it twice.
  second.release();
  std::vector<std::pair<std::string, uint8_t>> names;
  const bool dotsAbsent = dotsAbsentOn(drive);
  // readdir returns null both at the end and on failure, and only errno tells them apart. It is
  // saved before d.reset(), whose close may overwrite it.
  errno = 0;
  while (struct dirent* e = ::readdir(d.get())) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (dotsAbsent && e->d_name[0] == '.') continue;
    names.emplace_back(e->d_name, e->d_type);
  }
  int err = errno;
  d.reset();
  if (err) return fromErrno(err, kPathNotFound);
  // Sorting makes positions independent of the order the host returns. host, dtype, alias and gone
  // run in parallel and must grow together.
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
    // retire comes first because it copies the shared pointer out of the list node that forget
    // destroys.
    retire(*old->second);
    forget(old->second);
  }
  listings.push_front(l);
  at[dir] = listings.begin();
  trim();
  out = l;
  return kOk;
}

// Retired listings are given up before cached ones, oldest first. The front listing stays even
// when it alone exceeds kEntriesKept.
void Dos::Impl::trim() {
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

bool Dos::Impl::dotsAbsentOn(int drive) const {
  const Drive* d = dos.drive(drive);
  return d && d->dotFiles == DotFiles::Absent;
}

int Dos::Impl::rootIndex(int drive) const {
  for (size_t i = 0; i < drives.size(); ++i)
    if (drives[i].letter - 'A' == drive) return static_cast<int>(i);
  return -1;
}

// Gives entry i a hashed alias, moving a holder of the same hash deeper too. If new entry 7 and
// listed entry 2 share a hash at level 1, that alias becomes contested and belongs to neither; 7
// and then 2 are hashed at level 2, and so on. Changes gather in local lists and reach the listing
// only at the end, so a false return leaves its aliases as they were.
bool Listing::placeHashed(size_t i) {
  if (freedAlias) return false;
  struct Step {
    size_t entry;
    int level;
  };
  std::vector<Step> work{{i, 1}};
  std::vector<std::pair<size_t, std::string>> assign;  // entry, new alias
  std::vector<std::string> met;                        // newly contested
  std::vector<std::string> left;                       // listed names leave these
  auto metOn = [&](const std::string& a) {
    return contestedAliases.count(a) || std::find(met.begin(), met.end(), a) != met.end();
  };
  while (!work.empty()) {
    Step s = work.back();
    work.pop_back();
    if (s.level > kAliasLevels) return false;
    std::string a = hashedAlias(host[s.entry], s.level);
    if (metOn(a)) {
      work.push_back({s.entry, s.level + 1});
      continue;
    }
    // Who holds it: a name placed in this step, or one listed.
    auto mine = std::find_if(assign.begin(), assign.end(), [&](auto& p) { return p.second == a; });
    const bool placedHere = mine != assign.end();
    size_t holder = std::string::npos;
    if (placedHere) {
      holder = mine->first;
      assign.erase(mine);
    } else if (auto it = byAlias.find(a); it != byAlias.end()) {
      holder = it->second;
      if (ownsItsName(host[holder])) {
        // Its own 8.3 name keeps it, unless that is also its hash.
        if (hashedAlias(host[holder], s.level) == a) return false;
        holder = std::string::npos;
        met.push_back(a);
        work.push_back({s.entry, s.level + 1});
        continue;
      }
    }
    if (holder == std::string::npos) {
      assign.emplace_back(s.entry, std::move(a));
      continue;
    }
    if (!placedHere) left.push_back(a);
    met.push_back(a);
    work.push_back({holder, s.level + 1});
    work.push_back({s.entry, s.level + 1});
  }
  for (auto& a : left) byAlias.erase(a);
  for (auto& a : met) contestedAliases.insert(std::move(a));
  if (!met.empty()) contested = true;
  for (auto& [entry, a] : assign) {
    alias[entry] = a;
    byAlias[a] = entry;
  }
  return true;
}

// Call it once the file exists on the host, so that touch takes over times that include the
// change.
void Dos::Impl::added(const Resolved& r, bool isDir) {
  const std::string dir = hostParent(r.host), hostName = r.host.substr(r.host.rfind('/') + 1);
  auto l = cached(r.drive, dir);
  if (!l) return;
  // Left out of the drive, as a fresh read would leave it out.
  if (hostName[0] == '.' && dotsAbsentOn(r.drive)) return;
  std::string alias = naturalAlias(hostName);
  l->index();
  // A case twin, or an 8.3 name that meets another on its alias, makes
  // the aliases of the directory be worked out again from a fresh read;
  // a long name that meets others is placed among them in a few steps.
  const std::string upperName = hostToCp437Upper(hostName);
  const bool meets = l->byAlias.count(alias) || l->contestedAliases.count(alias);
  const bool own = meets && ownsItsName(hostName);
  if (l->byHost.count(upperName) || own) {
    drop(l);
    return;
  }
  size_t i = l->host.size();
  l->host.push_back(hostName);
  l->alias.emplace_back();
  if (!meets) {
    l->alias[i] = alias;
    l->byAlias.emplace(alias, i);
  } else if (!l->placeHashed(i)) {
    l->host.pop_back();
    l->alias.pop_back();
    drop(l);
    return;
  }
  l->dtype.push_back(isDir ? DT_DIR : DT_REG);
  l->gone.push_back(false);
  l->byHost.emplace(upperName, i);
  l->byName.emplace(hostName, i);
  if (isTempName(hostName)) l->temps.insert(i);
  touch(*l);
}

// Marks the entry instead of erasing it, which would shift the positions held by search records
// and index maps. A name the cached listing does not know shows it to be out of date, so it is
// dropped.
void Dos::Impl::removed(const Resolved& r) {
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
  // Case twins such as Readme and README share one key, so it goes only when it points at this
  // entry.
  if (h != l->byHost.end() && h->second == i) l->byHost.erase(h);
  touch(*l);
}

// Takes over the new times so that the change just patched in does not force a reread. With
// whole-second times a later change in the same second would look equal, so the listing can turn
// racy here.
void Dos::Impl::touch(Listing& l) {
  struct stat st;
  if (::stat(l.dir.c_str(), &st) != 0) return;
  l.stamp(st);
  l.patched = true;
  if (st.st_ctim.tv_nsec == 0) l.racy = l.racy || racyStamp(st.st_ctim);
}

void Dos::Impl::dropCachedDir(int drive, const std::string& dir) {
  if (auto l = cached(drive, dir)) drop(l);
}

void Dos::Impl::drop(const std::shared_ptr<Listing>& l) {
  retire(l);
  auto& at = where[static_cast<size_t>(l->drive)];
  // The map may already point at a newer listing of the same directory, which must stay.
  if (auto it = at.find(l->dir); it != at.end() && *it->second == l) forget(it->second);
}

void Dos::Impl::retire(const std::shared_ptr<Listing>& l) {
  retired.push_front(l);
  while (retired.size() > kRetiredKept) retired.pop_back();
}

}  // namespace crv
