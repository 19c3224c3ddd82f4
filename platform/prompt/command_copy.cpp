// COPY: single files, wildcards, and sources joined with "+".
//
// DOS's rules: a join (several sources, or a wildcard into one file) reads
// its sources in text mode unless /B says otherwise: a text source ends at
// its first Ctrl-Z, and a text destination gets one Ctrl-Z at its end. A
// plain copy is binary and keeps the source's date and time. /A and /B apply
// to the name they follow and every name after it.
//
// Every destination is written to a temporary file beside it and put in
// place only when complete, so that a failed copy (a missing source, a full
// disk) leaves no partial file and an existing destination as it was; and so
// that "copy a+b a" can read a while its new contents are made.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/dos/unique_fd.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command_impl.h"

namespace crv::cmd {

namespace {

constexpr size_t kChunk = 1 << 20;

struct Item {
  std::string name;
  char mode = 0;  // 'A', 'B', or 0 for the default
};

struct Source {
  std::string dos;   // as the drive layer names it
  std::string host;  // to tell a source that is the destination
  bool text = false;
  bool wildcard = false;  // found by a wildcard rather than named
};

// The whole copies of the last COPY command, by the copy's file: what the
// copy and its source were when it was put in place.
struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};
  explicit Stamp(const struct stat& st)
      : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim), ctime(st.st_ctim) {}
};
bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
struct WholeCopy {
  Stamp copy, source;
};
std::unordered_map<ino_t, WholeCopy>& wholeCopies() {
  static std::unordered_map<ino_t, WholeCopy> copies;
  return copies;
}

// A destination as the drive layer resolves it, once per file.
struct Target {
  std::string dos;
  int rc = doserr::kOk;
  Resolved r;
};
Target resolveTarget(const std::string& name) {
  Target t{name, doserr::kOk, {}};
  t.rc = dos().resolve(name, t.r);
  return t;
}

bool isDelim(char c) {
  return c == ' ' || c == '\t' || c == ';' || c == ',' || c == '=';
}

std::string hostOf(const std::string& dosPath) {
  Resolved r;
  if (dos().resolve(dosPath, r) != doserr::kOk) return {};
  return r.host;
}

// A directory as a destination: "X:", a path ending in "\", or an existing directory.
bool isDirectoryTarget(const std::string& dest, std::string& prefix) {
  char last = dest.back();
  if (last == '\\' || last == '/' || last == ':') {
    prefix = dest;
    return true;
  }
  Resolved r;
  if (dos().resolve(dest, r) == doserr::kOk && r.exists && r.isDir && r.device.empty()) {
    prefix = dest + "\\";
    return true;
  }
  return false;
}

// The bytes move between host descriptors, in the kernel where it can
// (copy_file_range), so that a large copy runs as fast as the host's own;
// names, attributes and the final replacement go through the drive layer.
class Copier {
 public:
  explicit Copier(Output& out) : out_(out), buf_(kChunk) {}

  // Write the sources, in order, into the destination. False (with the
  // message shown) when it failed; nothing is left behind then. hostName,
  // when given, is the host name the file takes in the destination's
  // directory (that of the file it copies); expect, when given, what the
  // destination must still be when the copy is put in place.
  bool write(const Target& target, const std::vector<Source>& sources, bool destText,
             bool keepStamp, const std::string& hostName = {}, const Pin* expect = nullptr) {
    const std::string& dest = target.dos;
    const Resolved& r = target.r;
    int rc = target.rc;
    if (rc) return fail(rc, dest, false, "Path not found");
    if (r.device == "NUL" || r.device == "CON") {
      for (auto& s : sources)
        if (!pour(s, r.device == "CON" ? kScreen : kNowhere)) return false;
      return true;
    }
    if (!r.device.empty()) return fail("Access denied");
    uint8_t a = 0;
    if (hostName.empty() && r.exists && dos().getAttributes(dest, a) == doserr::kOk &&
        (a & attr::kReadOnly))
      return fail("Access denied");
    int h = 0;
    rc = dos().createTemp(dest, h);
    if (rc == doserr::kPathNotFound) return fail("Path not found");
    if (rc)
      return fail(rc, dest, true,
                  rc == doserr::kAccessDenied ? "Access denied" : "File creation error");
    // The bytes go straight into the temporary file's descriptor: it is new
    // and empty, so nothing of the drive layer's buffer is in the way.
    int out = dos().hostFd(h);
    bool ok = true;
    struct timespec stamp[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    whole_ = sources.size() == 1 && !destText;
    for (auto& s : sources) {
      if (!ok) break;
      ok = pour(s, out, keepStamp ? &stamp[1] : nullptr);
    }
    if (ok && destText) ok = put(out, "\x1a", 1);
    if (ok && keepStamp) ::futimens(out, stamp);
    struct stat made {};
    whole_ = whole_ && ok && ::fstat(out, &made) == 0;
    if (!ok) {
      dos().discardTemp(h);
      return false;
    }
    // One rename over the destination's host name: a failure, or a kill at
    // any moment, leaves the old file whole. The directory is not synced:
    // on a journalling file system that writes out the whole new file
    // first, more than doubling the time of a large copy.
    rc = dos().finishTemp(h, dest, hostName, expect);
    if (rc == doserr::kDiskFull) return fail("Insufficient disk space");
    if (rc == doserr::kAccessDenied || rc == doserr::kSharingViolation)
      return fail("Access denied");
    if (rc) return fail(rc, dest, true, "File creation error");
    if (whole_) wholeCopies().insert_or_assign(made.st_ino, WholeCopy{Stamp(made), *read_});
    return true;
  }

 private:
  static constexpr int kNowhere = -1, kScreen = -2;

  bool fail(const std::string& message) {
    out_.line(message);
    return false;
  }
  // A drive failure in DOS's words, else the message given.
  bool fail(int code, const std::string& path, bool writing, const char* message) {
    std::string critical = criticalText(code, path, writing);
    return fail(critical.empty() ? message : critical);
  }

  bool writeFailed() {
    return fail(errno == ENOSPC || errno == EDQUOT ? "Insufficient disk space" : "Write error");
  }

  bool put(int fd, const char* data, size_t n) {
    if (fd == kNowhere) return true;
    if (fd == kScreen) {
      consoleWrite(std::string_view(data, n));
      return true;
    }
    while (n > 0) {
      ssize_t k = ::write(fd, data, n);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return writeFailed();
      data += k;
      n -= static_cast<size_t>(k);
    }
    return true;
  }

  // The length of a text source: up to its first Ctrl-Z.
  bool textLength(int in, off_t& len) {
    off_t pos = 0;
    for (;;) {
      ssize_t k = ::pread(in, buf_.data(), buf_.size(), pos);
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) return fail("Read error");
      if (k == 0) break;
      if (auto* z =
              static_cast<const char*>(std::memchr(buf_.data(), 0x1a, static_cast<size_t>(k)))) {
        len = pos + (z - buf_.data());
        return true;
      }
      pos += k;
    }
    len = pos;
    return true;
  }

  // One source into the descriptor (or nowhere, or the screen).
  bool pour(const Source& s, int out, struct timespec* stamp = nullptr) {
    const UniqueFd source(::open(s.host.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source && (errno == EACCES || errno == EPERM)) return fail("Access denied");
    if (!source) return fail(("File not found - " + dosUpper(s.dos)).c_str());
    const int in = source.get();
    struct stat st;
    ::fstat(in, &st);
    if (stamp) *stamp = st.st_mtim;
    off_t len = st.st_size;
    bool ok = !s.text || textLength(in, len);
    whole_ = whole_ && !s.text;
    read_.emplace(st);
    off_t done = 0;
    if (ok && out >= 0) {
      int64_t copied = 0;
      const HostCopy c = copyHostBytes(in, out, len, copied);
      done = static_cast<off_t>(copied);
      if (c == HostCopy::ReadError) ok = fail("Read error");
      if (c == HostCopy::DiskFull) ok = fail("Insufficient disk space");
      if (c == HostCopy::WriteError) ok = fail("Write error");
    }
    while (ok && out < 0 && done < len) {
      size_t want = static_cast<size_t>(std::min<off_t>(len - done, off_t{1} << 30));
      ssize_t k = ::pread(in, buf_.data(), std::min(want, buf_.size()), done);
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) {
        ok = fail("Read error");
        break;
      }
      if (k == 0) break;  // the file got shorter meanwhile
      ok = put(out, buf_.data(), static_cast<size_t>(k));
      done += k;
    }
    whole_ = whole_ && done == st.st_size;
    return ok;
  }

  Output& out_;
  std::vector<char> buf_;
  // The copy being written is a binary one of one source, every byte of it
  // gone in; and that source as it was opened.
  bool whole_ = false;
  std::optional<Stamp> read_;
};

}  // namespace

void copyCommand(Context&, const std::string& tail, Output& out) {
  wholeCopies().clear();
  // The names, the "+" between them and the switches, in order.
  std::vector<Item> sources;
  std::optional<Item> dest;
  char mode = 0;
  bool plus = false;
  for (size_t i = 0; i < tail.size();) {
    char c = tail[i];
    if (isDelim(c)) {
      ++i;
      continue;
    }
    if (c == '+') {
      plus = true;
      ++i;
      continue;
    }
    // A name in double quotes holds blanks and "+" as characters.
    size_t b = i++;
    for (bool quoted = c == '"';
         i < tail.size() && (quoted || (!isDelim(tail[i]) && tail[i] != '+' && tail[i] != '/'));
         ++i)
      if (tail[i] == '"') quoted = !quoted;
    std::string tok = tail.substr(b, i - b);
    if (c == '/') {
      std::string sw = dosUpper(tok.substr(1));
      if (sw == "A" || sw == "B") {
        mode = sw[0];
        Item* last = dest ? &*dest : sources.empty() ? nullptr : &sources.back();
        if (last) last->mode = mode;
      } else if (sw != "V" && sw != "Y" && sw != "-Y") {
        return out.line("Invalid switch - " + tok);
      }
      continue;
    }
    if (sources.empty() || (plus && !dest)) {
      sources.push_back({tok, mode});
    } else if (!dest) {
      dest = Item{tok, mode};
    } else {
      return out.line("Too many parameters - " + tok);
    }
    plus = false;
  }
  if (sources.empty()) return out.line("Required parameter missing");

  std::string prefix;
  bool destDir = !dest || isDirectoryTarget(dest->name, prefix);
  bool destWild = dest && !destDir && hasWildcards(namePart(dest->name));
  bool wildcards = false;
  for (auto& s : sources) wildcards = wildcards || hasWildcards(namePart(listSpec(s.name)));
  bool join = sources.size() > 1 || (wildcards && dest && !destDir && !destWild);
  // Modes: what the names said, else text for a join and binary for a copy.
  bool destText = dest && dest->mode ? dest->mode == 'A' : join;

  // Expand the sources. A named one that is missing ends the command.
  std::vector<Source> files;
  for (auto& s : sources) {
    std::string spec = listSpec(s.name);
    bool text = s.mode ? s.mode == 'A' : join;
    if (!hasWildcards(namePart(spec))) {
      Resolved r;
      if (dos().resolve(spec, r) != doserr::kOk || !r.exists || r.isDir || !r.device.empty()) {
        out.line("File not found - " + dosUpper(s.name));
        return out.line("        0 file(s) copied");
      }
      files.push_back({spec, r.host, text, false});
      continue;
    }
    std::vector<Entry> found;
    findAll(spec, 0, found);
    for (auto& e : found) {
      std::string d = dirPart(spec) + e.name;
      files.push_back({d, hostOf(d), text, true});
    }
  }
  if (files.empty()) {
    out.line("File not found - " + dosUpper(sources[0].name));
    return out.line("        0 file(s) copied");
  }

  // A copy into a directory, or under "*.*", is the source's file again:
  // it keeps the source's host name. A name typed for it is used as typed.
  bool keepNames = destDir || (destWild && isAllFiles(namePart(dest->name)));
  // The destination the line names is pinned now, before anything is read:
  // if the name comes to mean another file meanwhile, nothing replaces it.
  Pin destPin;
  const Pin* expect = nullptr;
  if (dest && !destDir && !destWild && dos().pin(dest->name, destPin) == doserr::kOk)
    expect = &destPin;
  else if (!dest && join && dos().pin(files[0].dos, destPin) == doserr::kOk)
    expect = &destPin;

  auto target = [&](const std::string& src) {
    std::string name = namePart(src);
    if (destDir) return prefix + name;
    if (destWild) return dirPart(dest->name) + applyPattern(namePart(dest->name), name);
    return dest->name;
  };

  Copier copier(out);
  int copied = 0;
  if (join) {
    // Without a destination the join goes into its first source.
    Target destination = resolveTarget(dest ? target(files[0].dos) : files[0].dos);
    const std::string destHost = destination.rc ? std::string() : destination.r.host;
    std::vector<Source> parts;
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].host == destHost && i > 0) {
        // A later source that is the destination would be read after it
        // was replaced: refuse a named one, pass over one a wildcard found.
        if (!files[i].wildcard) {
          out.line("File cannot be copied onto itself");
          return out.line("        0 file(s) copied");
        }
        continue;
      }
      parts.push_back(files[i]);
    }
    for (auto& p : parts) out.line(dosUpper(p.dos));
    if (copier.write(destination, parts, destText, false, {}, expect)) copied = 1;
  } else {
    for (auto& f : files) {
      Target destination = resolveTarget(target(f.dos));
      if (!destination.rc && destination.r.host == f.host) {
        out.line("File cannot be copied onto itself");
        continue;
      }
      if (wildcards) out.line(dosUpper(f.dos));
      std::string keep = keepNames ? f.host.substr(f.host.rfind('/') + 1) : std::string();
      if (copier.write(destination, {f}, destText, true, keep, keepNames ? nullptr : expect))
        ++copied;
    }
  }
  char b[48];
  std::snprintf(b, sizeof b, "%9d file(s) copied", copied);
  out.line(b);
}

}  // namespace crv::cmd

namespace crv {

bool copiedWhole(const std::string& sourceHost, const std::string& copyHost) {
  struct stat c, s;
  return ::stat(copyHost.c_str(), &c) == 0 && ::stat(sourceHost.c_str(), &s) == 0 &&
         copiedWhole(s, c);
}

CopyCheck checkCopy(const std::string& sourceHost, const std::string& copyHost) {
  struct stat s, c;
  if (::stat(sourceHost.c_str(), &s) != 0 || ::stat(copyHost.c_str(), &c) != 0)
    return CopyCheck::Unreadable;
  if (s.st_dev == c.st_dev && s.st_ino == c.st_ino) return CopyCheck::SameFile;
  return copiedWhole(s, c) ? CopyCheck::Whole : CopyCheck::Unknown;
}

bool copiedWhole(const struct stat& s, const struct stat& c) {
  auto it = cmd::wholeCopies().find(c.st_ino);
  if (it == cmd::wholeCopies().end()) return false;
  const cmd::Stamp& was = it->second.copy;
  const cmd::Stamp& from = it->second.source;
  return was.dev == c.st_dev && was.size == c.st_size && cmd::sameTime(was.mtime, c.st_mtim) &&
         from.dev == s.st_dev && from.ino == s.st_ino && from.size == s.st_size &&
         cmd::sameTime(from.mtime, s.st_mtim) && cmd::sameTime(from.ctime, s.st_ctim);
}

}  // namespace crv
