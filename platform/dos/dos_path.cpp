/*
 * Turns a DOS path into a host path by matching its parts against cached directory listings. split
 * yields a drive and absolute upper-case parts, walk follows all but the last to a host directory,
 * and resolve settles what the last one names: a device, an existing entry or a name still to be
 * made. On a drive with linksInside set, links whose target lies outside the drive's root are
 * refused along the way.
 */
#include "platform/dos/dos_impl.h"

namespace crv {

using namespace doserr;

// Parts come back absolute, with the current directory merged in: in \DOCS, ..\a.txt gives the
// single part A.TXT and typed a.txt. typed is empty when the path ends in a separator or in dots
// that name a directory.
int Dos::Impl::split(const std::string& path, int& drive, std::vector<std::string>& parts,
                     std::string* typed, bool* quoted) {
  // Double quotes group a long name that holds blanks; no DOS name can
  // hold one, so they are taken out wherever they stand.
  std::string p;
  p.reserve(path.size());
  bool inQuotes = false, lastQuoted = false;
  for (char c : path) {
    if (c == '"') {
      inQuotes = !inQuotes;
      lastQuoted = true;
    } else {
      // A separator inside quotes leaves the flag set, so "\my dir\new file" counts as quoted,
      // while "my dir"\new does not.
      if ((c == '\\' || c == '/') && !inQuotes) lastQuoted = false;
      p.push_back(c);
    }
  }
  drive = current;
  if (p.size() >= 2 && p[1] == ':') {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    if (c < 'A' || c > 'Z') return kInvalidDrive;
    drive = c - 'A';
    p = p.substr(2);
  }
  if (!dos.driveValid(drive)) return kInvalidDrive;
  parts.clear();
  if (p.empty() || (p[0] != '\\' && p[0] != '/')) parts = cwd[static_cast<size_t>(drive)];
  std::string part, last;
  auto flush = [&]() {
    while (!part.empty() && part.back() == ' ') part.pop_back();
    last.clear();
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(dosUpper(part));
      last = part;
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
  if (typed) *typed = last;
  if (quoted) *quoted = lastQuoted && !last.empty();
  return kOk;
}

// The entry's type spares an lstat for what is known not to be a link. A failed lstat passes too,
// leaving a missing entry to the caller's own stat, while a link whose target cannot be resolved
// is refused.
bool Dos::Impl::linkAllowed(int drive, const std::string& hostPath, uint8_t dtype) {
  const Drive* d = dos.drive(drive);
  if (!d->linksInside) return true;
  if (dtype != DT_LNK && dtype != DT_UNKNOWN) return true;
  struct stat st;
  if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  std::string target = hostRealPath(hostPath);
  return !target.empty() && under(target, hostRealPath(d->root));
}

// Reports on a link whatever linksInside says. A target or root that cannot be resolved counts as
// leading out.
bool Dos::Impl::leadsOut(int drive, const std::string& hostPath) {
  const Drive* d = dos.drive(drive);
  struct stat st;
  if (!d || ::lstat(hostPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  std::string target = hostRealPath(hostPath);
  if (target.empty()) return true;
  std::string root = hostRealPath(d->root);
  return root.empty() || !under(target, root);
}

bool Dos::leadsOut(int drive, const std::string& hostPath) {
  return impl_->leadsOut(drive, hostPath);
}

// A link count above one means the file has another name, and the count cannot tell whether that
// name lies inside the root.
bool Dos::Impl::sharedOutside(int drive, const struct stat& st) const {
  const Drive* d = dos.drive(drive);
  return d && d->linksInside && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

// On success hostDir is the directory that holds last, which is not looked up here. hostSt travels
// with it so that listing need not stat the directory again. An empty last means the root.
int Dos::Impl::walk(const std::string& path, Walk& w) {
  std::vector<std::string> parts;
  int rc = split(path, w.drive, parts, &w.typed, &w.quoted);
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
      // Only a miss pays for the stricter check, which reads the directory again if the cached
      // copy may be behind.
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

std::string Dos::Impl::dosText(int drive, const std::vector<std::string>& parts) {
  std::string s(1, static_cast<char>('A' + drive));
  s += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? "\\" : "") + parts[i];
  return s;
}

// A last part that does not exist still gives kOk, with exists false and host and dos saying where
// it would be made. The directories before it must exist.
int Dos::Impl::resolve(const std::string& path, Resolved& out) {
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
    // A dangling link that is allowed ends here with host set and exists false.
    if (::stat(out.host.c_str(), &st) == 0) {
      out.exists = true;
      out.isDir = S_ISDIR(st.st_mode);
    }
  } else if (w.quoted && !hasWildcards(w.last)) {
    // A new name typed in quotes is made as typed, a long name; it is
    // listed under the alias it will get.
    std::string typed = w.typed;
    while (!typed.empty() && (typed.back() == '.' || typed.back() == ' ')) typed.pop_back();
    if (typed.empty()) return kPathNotFound;
    const std::string hostName = cp437ToHost(typed);
    out.host = joinHost(w.hostDir, hostName);
    parts.push_back(naturalAlias(hostName));
  } else {
    std::string name = hasWildcards(w.last) ? w.last : truncate83(w.last);
    out.host = joinHost(w.hostDir, cp437ToHost(name));
    parts.push_back(name);
  }
  out.dos = dosText(w.drive, parts);
  return kOk;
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

}  // namespace crv
