/*
 * Lists, tests and unpacks archive files, reading them through libarchive except for a quick
 * listing that takes a ZIP's central directory directly. A listing tries that directory first and
 * falls back to a full pass over the archive whenever the directory holds something it does not
 * settle. Every libarchive pass has the same shape: open a Reader, step with next, copy the header
 * into an ArchiveEntry, then read or skip the data before the next step. Extraction picks entries
 * by their position in such a pass, and puts each one through checks on its name and on the disk
 * before anything is written.
 */
#include "companions/archive/arcread.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "companions/archive/zipdir.h"
#include "platform/dos/hostfs.h"

namespace crv {

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlock = 64 * 1024;

// One libarchive reader, freed however the pass ends.
class Reader {
 public:
  // With zipStreaming only the streaming ZIP reader is registered, so the file is read from local
  // header to local header instead of through its central directory. Otherwise libarchive picks
  // among all the formats it knows.
  explicit Reader(bool zipStreaming = false) : a_(archive_read_new()) {
    if (zipStreaming) {
      archive_read_support_format_zip_streamable(a_);
    } else {
      archive_read_support_format_all(a_);
    }
    archive_read_support_filter_all(a_);
  }
  ~Reader() { archive_read_free(a_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool open(const std::string& path, std::string& error) {
    if (archive_read_open_filename(a_, path.c_str(), kBlock) == ARCHIVE_OK) return true;
    // The parameter hides the method of the same name, so this-> is needed to reach it.
    error = this->error();
    return false;
  }
  // The next entry: 1, 0 at the end, -1 on an error.
  int next(archive_entry*& e) {
    // The entry belongs to the reader and is reused by the next call, so whatever must outlive
    // this step has to be copied first, as entryOf does.
    int rc = archive_read_next_header(a_, &e);
    // A warning still delivers a usable header, so it counts as an entry; any other result but the
    // end of the archive becomes -1.
    if (rc == ARCHIVE_OK || rc == ARCHIVE_WARN) return 1;
    return rc == ARCHIVE_EOF ? 0 : -1;
  }
  std::string error() const {
    const char* s = archive_error_string(a_);
    return s ? s : "Unknown error";
  }
  archive* get() const { return a_; }

 private:
  archive* a_;
};

ArchiveEntry entryOf(archive_entry* e) {
  ArchiveEntry x;
  const char* p = archive_entry_pathname(e);
  // The plain name is null when it can't be converted to the current locale; the UTF-8 form is
  // tried then, and a name missing in both becomes empty, which unsafeReason refuses.
  if (!p) p = archive_entry_pathname_utf8(e);
  x.path = p ? p : "";
  x.size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
  x.mtime = archive_entry_mtime(e);
  x.dir = archive_entry_filetype(e) == AE_IFDIR;
  x.symlink = archive_entry_filetype(e) == AE_IFLNK;
  if (x.symlink && archive_entry_symlink(e)) x.linkTarget = archive_entry_symlink(e);
  // Formats store a hard link as an ordinary entry that names another one, so it is recognised by
  // this field and not by the file type.
  if (const char* h = archive_entry_hardlink(e)) {
    x.hardlink = true;
    x.linkTarget = h;
  }
  x.encrypted = archive_entry_is_encrypted(e);
  x.mode = archive_entry_perm(e);
  return x;
}

// Splits at both kinds of slash and keeps empty parts: "a//b/" gives "a", "", "b", "". The result
// has at least one part, and callers skip the empty ones themselves.
std::vector<std::string> parts(const std::string& path) {
  std::vector<std::string> out;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      out.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  out.push_back(part);
  return out;
}

// A letter and a colon are enough, so "C:x" counts as absolute even without a slash after the
// colon.
bool absoluteName(const std::string& p) {
  return !p.empty() &&
         (p[0] == '/' || p[0] == '\\' ||
          (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))));
}

// The entry's place under root, its parts joined without "." or empty parts.
fs::path placeOf(const fs::path& root, const std::string& path) {
  // Nothing here resolves "..", so the caller must have passed the name through unsafeReason
  // first. Under root /out, "./a//b" becomes /out/a/b, and "./" becomes root itself.
  fs::path p = root;
  for (const std::string& part : parts(path))
    if (!part.empty() && part != ".") p /= part;
  return p;
}

// Whether a directory on the way from root to target (root excluded) is a
// symbolic link, or something that is not a directory.
std::string wayProblem(const fs::path& root, const fs::path& target) {
  fs::path rel = target.lexically_relative(root);
  fs::path p = root;
  for (auto it = rel.begin(); it != rel.end(); ++it) {
    // The last part is the target itself, which the caller examines on its own; only the
    // directories above it are looked at here.
    if (std::next(it) == rel.end()) break;
    p /= *it;
    std::error_code ec;
    // symlink_status looks at the link and not at what it points to. A part that does not exist
    // yet passes, since it can still be made.
    fs::file_status st = fs::symlink_status(p, ec);
    if (fs::is_symlink(st)) return "goes through a symbolic link";
    if (fs::exists(st) && !fs::is_directory(st)) return "a file is in the way";
  }
  return {};
}

// Read the current entry's data into out; false with the reason.
bool copyData(archive* a, HostFileWriter& out, std::string& error) {
  // One buffer per thread, kept between calls, spares an allocation for each extracted file.
  static thread_local std::vector<char> buf(kBlock);
  for (;;) {
    la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
    if (n == 0) return true;
    if (n < 0) {
      const char* s = archive_error_string(a);
      error = s ? s : "Damaged data";
      return false;
    }
    if (!out.write(buf.data(), static_cast<size_t>(n))) {
      error = out.error();
      return false;
    }
  }
}

// A method without a name here returns null, which makes listZipDirectory give up and leaves the
// listing to the full pass.
const char* zipMethodName(uint16_t method) {
  switch (method) {
    case 0:
      return "uncompressed";
    case 1:
      return "shrinking";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduced";
    case 6:
      return "imploded";
    case 8:
      return "deflation";
    case 9:
      return "deflation-64-bit";
    case 12:
      return "bzip2";
    case 14:
      return "lzma";
    default:
      return nullptr;
  }
}

// A DOS date and time in local time, as libarchive reads them.
time_t fromDosStamp(uint16_t date, uint16_t time) {
  // The fields are packed bits: the year counts from 1980 while tm counts from 1900, hence + 80,
  // and seconds are stored halved. Time 0x6B5D gives hour 13, minute 26 and 29 * 2 = 58 seconds. A
  // month or day of 0 is not refused; mktime rolls it back to the one before.
  std::tm t{};
  t.tm_year = ((date >> 9) & 0x7f) + 80;
  t.tm_mon = ((date >> 5) & 0x0f) - 1;
  t.tm_mday = date & 0x1f;
  t.tm_hour = (time >> 11) & 0x1f;
  t.tm_min = (time >> 5) & 0x3f;
  t.tm_sec = (time << 1) & 0x3e;
  // -1 lets mktime work out whether daylight saving time applied at that moment.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// The file-type bits of a Unix mode; the permission bits lie below them, which is why mode & 07777
// drops the type.
constexpr unsigned kTypeMask = 0170000, kDirType = 0040000, kFileType = 0100000;

}  // namespace

// False means that the directory alone does not settle the listing, not that the archive is bad.
// out.fileSize must be set beforehand, and out may be left partly filled, so the caller clears it
// before trying another way.
bool listZipDirectory(const std::string& hostPath, ArchiveListing& out) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  auto read = [&in](uint64_t offset, size_t n, std::string& got) {
    got.resize(n);
    // A read that ran past the end leaves the stream in a failed state, in which later seeks and
    // reads would fail too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(got.data(), static_cast<std::streamsize>(n));
    got.resize(static_cast<size_t>(in.gcount()));
    return got.size() == n;
  };
  std::vector<ZipDirEntry> dir;
  if (!readZipDirectory(read, out.fileSize, dir) || dir.empty()) return false;
  // The format's name as the first entry's own header gives it.
  std::string local;
  // 30 bytes is the fixed part of a local file header, before the name.
  if (!read(dir[0].localOffset, 30, local) || local.compare(0, 4, "PK\x03\x04") != 0) return false;
  // Two-byte fields, low byte first; the casts keep bytes above 0x7F from turning negative. Bytes
  // 0x14 0x00 give 20, shown as "2.0".
  const unsigned version = static_cast<uint8_t>(local[4]) | static_cast<uint8_t>(local[5]) << 8;
  const unsigned method = static_cast<uint8_t>(local[8]) | static_cast<uint8_t>(local[9]) << 8;
  const char* methodName = zipMethodName(static_cast<uint16_t>(method));
  if (!methodName) return false;
  out.format = "ZIP " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " (" +
               methodName + ")";
  out.entries.reserve(dir.size());
  for (const ZipDirEntry& z : dir) {
    // The high byte tells which system's attributes the entry carries: 0 is DOS and 3 is Unix.
    // Others are left to libarchive.
    const unsigned system = z.madeBy >> 8;
    if (z.unknownExtra || (system != 0 && system != 3)) return false;
    // Without the UTF-8 flag the encoding of a non-ASCII name is unknown, so one such name hands
    // the whole listing over.
    if (!(z.flags & 0x0800) &&
        std::any_of(z.name.begin(), z.name.end(), [](char c) { return c & 0x80; }))
      return false;
    unsigned mode = 0;
    if (system == 3) {
      // Unix archivers keep the mode in the upper 16 bits of the external attributes. DOS entries
      // get a made-up one, where the read-only bit turns 0664 into 0444.
      mode = z.externalAttrs >> 16;
    } else {
      mode = (z.externalAttrs & 0x10) ? kDirType | 0775 : kFileType | 0664;
      if (z.externalAttrs & 0x01) mode &= ~0222u;
    }
    const bool slash = !z.name.empty() && z.name.back() == '/';
    // With no type in the mode, a trailing slash decides; the next line lets the slash win over a
    // regular-file type as well. What is still neither file nor directory, such as a symbolic
    // link, goes to the full pass, because a link's target is not in the directory.
    if ((mode & kTypeMask) == 0) mode |= slash ? kDirType : kFileType;
    if ((mode & kTypeMask) == kFileType && slash) mode = (mode & ~kTypeMask) | kDirType;
    if ((mode & kTypeMask) != kFileType && (mode & kTypeMask) != kDirType) return false;
    ArchiveEntry x;
    x.path = z.name;
    x.dir = (mode & kTypeMask) == kDirType;
    x.size = static_cast<int64_t>(z.size);
    x.packed = static_cast<int64_t>(z.packed);
    x.mtime = z.unixTime ? static_cast<time_t>(z.mtime) : fromDosStamp(z.dosDate, z.dosTime);
    x.encrypted = (z.flags & 0x0001) != 0 || z.method == 99;
    x.mode = mode & 07777;
    out.entries.push_back(std::move(x));
  }
  return true;
}

bool listArchive(const std::string& hostPath, ArchiveListing& out, std::string& error) {
  out = ArchiveListing{};
  std::error_code ec;
  out.fileSize = fs::file_size(hostPath, ec);
  if (!ec && listZipDirectory(hostPath, out)) return true;
  out.entries.clear();
  out.format.clear();
  return listArchiveWhole(hostPath, out, error);
}

// Appends to out, so its entries must be empty on the way in: the first entry is also the one that
// sets format and solid. On failure the entries read so far stay in out.
bool listArchiveWhole(const std::string& hostPath, ArchiveListing& out, std::string& error) {
  Reader r;
  if (!r.open(hostPath, error)) return false;
  archive_entry* e = nullptr;
  int rc;
  while ((rc = r.next(e)) == 1) {
    ArchiveEntry x = entryOf(e);
    if (out.entries.empty()) {
      out.format = archive_format_name(r.get()) ? archive_format_name(r.get()) : "";
      // The count includes the plain file layer, so a bare tar has 1 and a gzipped tar 2; more
      // than 1 means the whole archive is one compressed stream.
      out.solid = archive_filter_count(r.get()) > 1;
    }
    // What the format consumed to pass the entry's data is its packed size
    // where the data lies in the file as it is (not in a compressed stream).
    int64_t before = archive_filter_bytes(r.get(), -1);
    int skip = archive_read_data_skip(r.get());
    int64_t after = archive_filter_bytes(r.get(), -1);
    // Index -1 counts bytes of the file itself: 1000 before and 1400 after give a packed size of
    // 400. If nothing moved for an entry that has a size, packed keeps its initial value, and the
    // search for negative sizes below picks it up.
    if (!out.solid && (after > before || x.size == 0)) x.packed = after - before;
    out.entries.push_back(std::move(x));
    if (skip == ARCHIVE_FATAL) {
      error = r.error();
      return false;
    }
  }
  if (rc < 0) {
    error = r.error();
    return false;
  }
  // A ZIP read by its central directory passes no data; reading it as a
  // stream once tells the packed sizes (when the two readings agree).
  bool unknown = std::any_of(out.entries.begin(), out.entries.end(),
                             [](const ArchiveEntry& x) { return x.packed < 0 && !x.dir; });
  if (unknown && out.format.rfind("ZIP", 0) == 0) {
    Reader z(true);
    std::string ignored;
    std::vector<int64_t> packed;
    if (z.open(hostPath, ignored)) {
      while (z.next(e) == 1 && packed.size() < out.entries.size()) {
        // The two readings are matched by position, so the first differing name ends the attempt.
        // The sizes are then applied only if every entry got one, never in part.
        if (entryOf(e).path != out.entries[packed.size()].path) break;
        int64_t before = archive_filter_bytes(z.get(), -1);
        if (archive_read_data_skip(z.get()) != ARCHIVE_OK) break;
        packed.push_back(archive_filter_bytes(z.get(), -1) - before);
      }
    }
    if (packed.size() == out.entries.size())
      for (size_t i = 0; i < packed.size(); ++i) out.entries[i].packed = packed[i];
  }
  if (out.format.empty() && archive_format_name(r.get())) out.format = archive_format_name(r.get());
  return true;
}

// Judges by the names alone and returns an empty string when there is no objection; what is
// already on the disk is wayProblem's part.
std::string unsafeReason(const ArchiveEntry& e) {
  if (e.path.empty()) return "it has no name";
  if (absoluteName(e.path)) return "its name is absolute";
  std::vector<std::string> ps = parts(e.path);
  for (const std::string& p : ps)
    if (p == "..") return "its name leads out of the directory (..)";
  if (e.symlink || e.hardlink) {
    if (e.linkTarget.empty()) return "it is a link to nothing";
    if (absoluteName(e.linkTarget)) return "it is a link out of the directory";
    // A hard link names another entry; a symbolic link is followed from
    // the directory that holds it.
    // Only the directories above the link count: "s/" is the link s
    // itself, not one inside s.
    int depth = 0;
    // The depth is how many directories the link may climb. A link "a/b/s" starts at 2, so
    // "../../x" stays inside, while "../../../x" falls to -1 and is refused. A hard link may not
    // climb at all.
    if (e.symlink) {
      for (const std::string& p : ps)
        if (!p.empty() && p != ".") ++depth;
      if (depth > 0) --depth;
    }
    for (const std::string& p : parts(e.linkTarget)) {
      if (p == "..") {
        if (--depth < 0 || e.hardlink) return "it is a link out of the directory";
      } else if (!p.empty() && p != ".") {
        ++depth;
      }
    }
  }
  return {};
}

// False with an empty problems list means that progress asked to stop. An encrypted entry counts
// as a problem, so an archive holding one never tests as true.
bool testArchive(const std::string& hostPath, size_t total, std::vector<std::string>& problems,
                 const ArchiveProgress& progress) {
  problems.clear();
  Reader r;
  std::string error;
  if (!r.open(hostPath, error)) {
    problems.push_back(error);
    return false;
  }
  archive_entry* e = nullptr;
  int rc;
  size_t done = 0;
  while ((rc = r.next(e)) == 1) {
    ArchiveEntry x = entryOf(e);
    if (progress && !progress(done, total)) return false;
    ++done;
    if (x.encrypted) {
      problems.push_back(x.path + ": protected by a password, not tested");
      continue;
    }
    std::vector<char> buf(kBlock);
    for (;;) {
      // The data is dropped; reading it is the test, since libarchive decodes it and reports
      // damage on the way.
      la_ssize_t n = archive_read_data(r.get(), buf.data(), buf.size());
      if (n == 0) break;
      if (n < 0) {
        problems.push_back(x.path + ": " + r.error());
        // After a fatal error the reader can't go on; after a lesser one the next entry is still
        // tried.
        if (n == ARCHIVE_FATAL) return false;
        break;
      }
    }
  }
  if (rc < 0) problems.push_back(r.error());
  return problems.empty();
}

ExtractReport extractArchive(const std::string& hostPath, const std::vector<size_t>& chosen,
                             const std::string& destDir,
                             const std::function<Overwrite(const std::string& name)>& ask,
                             const ArchiveProgress& progress) {
  ExtractReport rep;
  std::vector<size_t> want = chosen;
  // Sorted for the binary search in the loop. An empty choice means every entry, and progress is
  // then given a total of 0.
  std::sort(want.begin(), want.end());
  Reader r;
  std::string error;
  if (!r.open(hostPath, error)) {
    rep.lines.push_back(error);
    ++rep.failed;
    return rep;
  }
  const fs::path root = fs::path(destDir).lexically_normal();
  auto note = [&](size_t& counter, const std::string& name, const std::string& why) {
    ++counter;
    rep.lines.push_back(name + ": " + why);
  };
  bool all = false;
  archive_entry* e = nullptr;
  int rc;
  size_t index = 0, done = 0;
  while ((rc = r.next(e)) == 1) {
    // Counted before any test can skip the entry, so the position stays right whatever happens to
    // the entries before it.
    size_t idx = index++;
    if (!want.empty() && !std::binary_search(want.begin(), want.end(), idx)) continue;
    if (progress && !progress(done, want.empty() ? 0 : want.size())) {
      rep.stopped = true;
      break;
    }
    ++done;
    ArchiveEntry x = entryOf(e);
    if (std::string why = unsafeReason(x); !why.empty()) {
      note(rep.refused, x.path, "refused, " + why);
      continue;
    }
    if (x.encrypted) {
      note(rep.failed, x.path, "protected by a password, not extracted");
      continue;
    }
    const fs::path target = placeOf(root, x.path);
    if (target == root) continue;  // "./": the directory itself
    // Looked up afresh for each entry, because an earlier entry of the same archive may just have
    // put a link or a file where this one needs a directory.
    if (std::string why = wayProblem(root, target); !why.empty()) {
      note(rep.refused, x.path, "refused, " + why);
      continue;
    }
    std::error_code ec;
    fs::file_status st = fs::symlink_status(target, ec);
    if (x.dir) {
      // A directory that is already there is fine as it is, and counts neither as extracted nor as
      // skipped.
      if (fs::is_directory(st)) continue;
      if (fs::exists(st) || !makeHostDirs(target.string())) {
        note(rep.failed, x.path, "cannot make the directory");
        continue;
      }
      ++rep.extracted;
      continue;
    }
    if (fs::is_directory(st)) {
      note(rep.failed, x.path, "a directory of that name is there");
      continue;
    }
    if (fs::exists(st) || fs::is_symlink(st)) {
      Overwrite answer = all ? Overwrite::All : ask(x.path);
      if (answer == Overwrite::Stop) {
        rep.stopped = true;
        break;
      }
      if (answer == Overwrite::No) {
        note(rep.skipped, x.path, "exists, kept");
        continue;
      }
      if (answer == Overwrite::All) all = true;
    }
    makeHostDirs(target.parent_path().string());
    bool ok = true;
    if (x.symlink) {
      ok = placeHostLink(x.linkTarget, target.string(), error);
    } else {
      HostFileWriter out;
      ok = out.begin(target.string());
      if (ok && x.hardlink) {
        // The file it names, copied: it was extracted before it (or is there).
        fs::path source = placeOf(root, x.linkTarget);
        ok = wayProblem(root, source).empty() && out.copyFrom(source.string());
        if (!ok) error = "the file it links to is not there";
      } else if (ok) {
        // Reads the data of the entry that next returned last, so it has to happen before the loop
        // steps on.
        ok = copyData(r.get(), out, error);
      } else {
        error = out.error();
      }
      if (ok) ok = out.finish(x.mtime, x.mode & 0111);
      if (!ok && error.empty()) error = out.error();
    }
    if (!ok) {
      note(rep.failed, x.path, error);
      continue;
    }
    ++rep.extracted;
  }
  // After a stop rc is still 1, so only a failed header read adds this line.
  if (rc < 0) rep.lines.push_back(r.error()), ++rep.failed;
  return rep;
}

// The entry's own name appears only in messages; the data goes to the path the caller chose, so
// the name checks of extractArchive are not needed here.
bool extractOne(const std::string& hostPath, size_t index, const std::string& out,
                std::string& error) {
  Reader r;
  if (!r.open(hostPath, error)) return false;
  archive_entry* e = nullptr;
  for (size_t i = 0; r.next(e) == 1; ++i) {
    if (i != index) continue;
    ArchiveEntry x = entryOf(e);
    if (x.encrypted) {
      error = x.path + " is protected by a password.";
      return false;
    }
    HostFileWriter file;
    if (!file.begin(out)) {
      error = "Cannot create a temporary copy";
      return false;
    }
    return copyData(r.get(), file, error) && file.finish(x.mtime, false);
  }
  error = "The entry is no longer in the archive";
  return false;
}

}  // namespace crv
