/*
 * Reads directories in two ways: DOS searches whose whole state sits in the caller's record, and
 * one-shot lists. findFirst stores the pattern, mask and listing id, and findNext moves a position
 * through that listing, so a search lasts as long as byId still finds it. countRest finishes a
 * search by counting what is left, and the functions that look at a found entry get back to it
 * from the record's id and position. listNames and scanDir need no record and take a new look at
 * the directory in one call.
 */
#include "platform/dos/dos_impl.h"

namespace crv {

using namespace doserr;

// ---- Find first / next
//
// Search state in the record's reserved bytes: 0 drive + 1, 1-11 the
// pattern in name and extension fields, 12 the attribute mask, 13-16 the
// listing's id, 17-20 the next position (0 volume label, 1 ".", 2 "..",
// 3 + i the listing's entry i).

int Dos::findFirst(const std::string& spec, uint8_t attrMask, std::string& record) {
  // Pending writes go out before any stat, since the sizes reported come from the host.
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
  // A name without wildcards may be a long one ("old notes.txt",
  // "readme.markdown") or a name in another case: the search is for the
  // entry it names, by that entry's alias.
  if (!hasWildcards(pattern) && !isValid83(pattern)) {
    size_t i = l->find(pattern);
    if (i == std::string::npos) {
      rc = impl_->listing(w.drive, w.hostDir, l, Impl::Want::Miss, &w.hostSt);
      if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
      i = l->find(pattern);
    }
    if (i != std::string::npos) pattern = l->alias[i];
  }
  record[0] = static_cast<char>(w.drive + 1);
  record.replace(1, 11, toFcb(pattern));
  record[12] = static_cast<char>(attrMask);
  putLE32(record, 13, l->id);
  putLE32(record, 17, 0);
  return findNext(record) == kOk ? kOk : kNoMoreFiles;
}

// Resumes at the stored position. Once the listing is neither cached nor retired, its id finds
// nothing and the search ends as if complete.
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
    // Larger sizes stop at 0xFFFFFFFF: a 5 GiB file, 5368709120 bytes, shows as 4294967295.
    // foundSize takes that value as the sign to ask the host.
    putLE32(record, 26, static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu)));
    // Twelve characters hold 8 + dot + 3. The loop fills all 13 bytes, so nothing of a longer
    // earlier name is left behind.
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
      // The label takes the 8.3 form that the pattern is matched against: WORKDISK01 becomes
      // WORKDISK.01.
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
      // A drive's root shows no dot entries, though its host directory has a parent.
      if (l->root || !(mask & attr::kDirectory)) continue;
      std::string name = pos == 1 ? "." : "..";
      if (!fcbMatch(pattern, name)) continue;
      struct stat st;
      std::string host = pos == 1 ? l->dir : hostParent(l->dir);
      if (::stat(host.c_str(), &st) != 0) continue;
      return emit(name, attr::kDirectory, &st, pos + 1);
    }
  }
  // pos is at least 3 here, because the loop above leaves it at 3, so the subtraction cannot wrap.
  for (size_t i = pos - 3; i < l->host.size(); ++i) {
    if (l->gone[i] || !fcbMatch(pattern, l->alias[i])) continue;
    struct stat st;
    uint8_t a = 0;
    if (!impl_->entryAttrs(*l, i, st, a)) continue;
    // Hidden, system and directory entries appear only if asked for: a hidden directory, with just
    // the directory bit in the mask, leaves the hidden bit over and is skipped. Other attributes
    // never exclude an entry.
    if (a & (attr::kHidden | attr::kSystem | attr::kDirectory) & ~mask) continue;
    // Entry i sits at position 3 + i, so the next one is i + 4; entry 0 stores 4.
    return emit(l->alias[i], a, &st, static_cast<uint32_t>(i + 4));
  }
  putLE32(record, 17, static_cast<uint32_t>(l->host.size() + 3));
  return kNoMoreFiles;
}

// Counts what findNext would still return, filtered by kinds and ask, and leaves the record at the
// end of the search.
int Dos::countRest(std::string& record, Tallies kinds, const std::function<bool(uint8_t)>& ask,
                   int& count) {
  count = 0;
  if (record.size() != kSearchRecordSize) return kNoMoreFiles;
  uint8_t mask = static_cast<uint8_t>(record[12]);
  auto l = impl_->byId(getLE32(record, 13));
  // Without hidden, system and directory entries in the mask, whether an
  // entry is found at all depends on its attributes: every one is looked at.
  constexpr uint8_t kAll = attr::kHidden | attr::kSystem | attr::kDirectory;
  // The shorter way needs a held listing, a mask that lets all three kinds through and a position
  // past the label and dot entries. Then the type read with the directory can settle the count
  // without a stat.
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

namespace {

// A DOS directory's listing, fresh for a new look at all of it, with every
// handle's write-behind out first so that sizes are whole; a directory
// that is not there is a path not found.
int directoryListing(Dos::Impl& impl, const std::string& dosDir, std::shared_ptr<Listing>& l) {
  impl.flushAll();
  std::string spec = dosDir;
  // An empty dosDir becomes the current drive's root, while C: gets no separator and so means that
  // drive's current directory.
  if (spec.empty() || (spec.back() != '\\' && spec.back() != '/' && spec.back() != ':'))
    spec += '\\';
  Dos::Impl::Walk w;
  int rc = impl.walk(spec + "*.*", w);
  if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
  rc = impl.listing(w.drive, w.hostDir, l, Dos::Impl::Want::Search, &w.hostSt);
  return rc == kFileNotFound ? kPathNotFound : rc;
}

}  // namespace

// pick is asked about files only, so it never filters out a directory. Without pick, no sizes or
// times are gathered and entries of a known plain type cost no stat.
int Dos::listNames(const std::string& dosDir, std::vector<Name>& out, const NamePick& pick) {
  out.clear();
  std::shared_ptr<Listing> l;
  if (int rc = directoryListing(*impl_, dosDir, l)) return rc;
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
      // The second try describes the link itself when its target is missing; if both fail, the
      // name stays listed without details.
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

// Returns a row for each entry not marked gone, even one that cannot be statted, which has shown
// false. Stats go through dirfd, so they reach the directory that was read even if its path now
// leads elsewhere.
int Dos::scanDir(const std::string& dosDir, const ScanWant& want, std::vector<Scanned>& out,
                 std::string* hostDir) {
  out.clear();
  std::shared_ptr<Listing> l;
  if (int rc = directoryListing(*impl_, dosDir, l)) return rc;
  if (hostDir) *hostDir = l->dir;
  const uid_t me = ::geteuid();
  out.reserve(l->host.size());
  for (size_t i = 0; i < l->host.size(); ++i) {
    if (l->gone[i]) continue;
    out.emplace_back();
    Scanned& s = out.back();
    s.alias = l->alias[i];
    s.host = l->host[i];
    const char* name = l->host[i].c_str();
    const uint8_t t = l->dtype[i];
    struct stat st;
    bool have = false;
    if (t == DT_LNK || t == DT_UNKNOWN) {
      struct stat ls;
      if (::fstatat(l->dirfd, name, &ls, AT_SYMLINK_NOFOLLOW) != 0) {
        s.shown = false;
        continue;
      }
      st = ls;
      have = true;
      if (S_ISLNK(ls.st_mode)) {
        const std::string host = joinHost(l->dir, l->host[i]);
        s.link = true;
        s.linkSize = static_cast<uint64_t>(ls.st_size);
        s.outside = impl_->leadsOut(l->drive, host);
        s.shown = impl_->linkAllowed(l->drive, host, t);
        // The target's details replace the link's; if it cannot be reached, the link's own are
        // kept and the row is marked broken.
        if (::fstatat(l->dirfd, name, &st, 0) != 0) {
          st = ls;
          s.broken = true;
        }
      }
      s.dir = S_ISDIR(st.st_mode);
    } else {
      s.dir = t == DT_DIR;
      s.special = t != DT_DIR && t != DT_REG;
      // No stat is made unless the caller wants something the directory read did not give.
      if (want.attrs || want.readable || (s.dir ? want.dirStatus : want.status)) {
        if (::fstatat(l->dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          s.shown = false;
          continue;
        }
        have = true;
      }
    }
    if (s.dir) s.attrs = attr::kDirectory;
    if (!have) continue;
    s.statted = true;
    s.dir = S_ISDIR(st.st_mode);
    // For a broken link st describes the link itself, which would otherwise count as special.
    s.special = !s.dir && !S_ISREG(st.st_mode) && !s.broken;
    s.size = s.dir ? 0 : static_cast<uint64_t>(st.st_size);
    s.mtime = st.st_mtim.tv_sec;
    s.stamp = stampFromEpoch(st.st_mtim.tv_sec);
    if (want.attrs && s.shown)
      s.attrs = impl_->attrsOf(l->drive, joinHost(l->dir, l->host[i]), st, l->noXattr);
    else if (s.dir)
      s.attrs = attr::kDirectory;
    if (want.readable && !s.dir && !s.broken) {
      // The owner's read bit, or the superuser, settles it without asking
      // the host; anything else is tried the way a reader would open it.
      const bool mine = me == 0 || (st.st_uid == me && (st.st_mode & S_IRUSR));
      if (!mine) {
        // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
        const int fd = ::openat(l->dirfd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        s.readable = fd >= 0;
        if (fd >= 0) ::close(fd);
      }
    }
  }
  return kOk;
}

// Gives the full size where the 32-bit field is at its limit. Positions below 4 belong to the
// label and dot entries, for which the field is returned as it is.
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

// Empty for the label and dot entries, and once the listing is no longer held. Call it while the
// record holds a found entry, since the position alone leads back to it.
std::string Dos::foundHostPath(const std::string& record) {
  if (record.size() != kSearchRecordSize) return {};
  auto l = impl_->byId(getLE32(record, 13));
  const uint32_t next = getLE32(record, 17);
  if (!l || next < 4 || next - 4 >= l->host.size()) return {};
  return joinHost(l->dir, l->host[next - 4]);
}

bool Dos::foundLeadsOut(const std::string& record) {
  if (record.size() != kSearchRecordSize) return false;
  auto l = impl_->byId(getLE32(record, 13));
  const uint32_t next = getLE32(record, 17);
  if (!l || next < 4 || next - 4 >= l->host.size()) return false;
  const uint8_t t = l->dtype[next - 4];
  // Known files and directories need no lstat; an unknown type is left to leadsOut, which answers
  // false for anything but a link.
  if (t != DT_LNK && t != DT_UNKNOWN) return false;
  return impl_->leadsOut(l->drive, joinHost(l->dir, l->host[next - 4]));
}

}  // namespace crv
