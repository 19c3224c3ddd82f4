/*
 * Brings files back from a backup set, in which each disk has a control file and a tar archive.
 * run works out the drives and the filter, then for each disk in turn reads the control file,
 * checks the whole archive against it and extracts. extract passes the entries through selected,
 * and a file goes through startFile, the write loop and finishFile. A file split over disks stays
 * open in pending_ from one extract to the next, so the disks must come in order; dropPending
 * gives up a file that cannot be completed.
 */
#include "dosprogs/utilities/restore.h"

#include <archive.h>
#include <archive_entry.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "dosprogs/utilities/backupset.h"
#include "dosprogs/utilities/diskette.h"
#include "dosprogs/utilities/dostree.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/dos/wholefile.h"

namespace crv {

namespace {

constexpr int kNoFiles = 1, kError = 4;
constexpr size_t kChunk = 256 * 1024;

struct Reader {
  Dos* dos = nullptr;
  int handle = -1;
  std::vector<char> buf = std::vector<char>(kChunk);
};

la_ssize_t readVolume(archive* a, void* client, const void** out) {
  auto* r = static_cast<Reader*>(client);
  size_t got = 0;
  // libarchive's read callback: it hands out a pointer into the reader's own buffer, which the
  // next call overwrites. A count of 0 tells the library that the archive has ended, -1 that
  // reading failed.
  if (r->dos->read(r->handle, r->buf.data(), r->buf.size(), got)) {
    archive_set_error(a, EIO, "read error");
    return -1;
  }
  *out = r->buf.data();
  return static_cast<la_ssize_t>(got);
}

// A name from the archive as path parts under the drive's root; empty when
// it would leave the drive ("..", an absolute name) or holds what no DOS
// path can carry.
std::vector<std::string> safeParts(const char* name) {
  std::vector<std::string> parts;
  if (!name) return parts;
  std::string cur;
  // The loop also handles the closing NUL, so that the last part is stored like the others. Empty
  // parts and "." vanish: "WORK//./A.TXT" gives WORK and A.TXT. A single ".." discards the whole
  // name, even where it would not climb above the root.
  for (const char* p = name;; ++p) {
    if (*p == '/' || *p == 0) {
      if (cur == "..") return {};
      if (!cur.empty() && cur != ".") parts.push_back(cur);
      cur.clear();
      if (*p == 0) break;
    } else if (*p == '\\' || *p == ':') {
      return {};
    } else {
      cur += *p;
    }
  }
  return parts;
}

// The file being restored: written under a temporary name until its last
// piece is in.
struct Pending {
  bool active = false;
  // rel is the name as the archive has it, compared when the next disk carries on the file.
  // destDos stays empty while the destination does not exist, and finishFile chooses its way by
  // that.
  std::string rel, dirDos, dirHost, hostName, destDos;
  // What the destination was when the file was begun (nothing, or the old
  // file): it is put in place only over that, never over what has taken
  // the name meanwhile.
  Pin dest;
  int handle = -1;
  uint64_t next = 0;  // the offset its next piece starts at
  int64_t mtime = 0;
  uint8_t attrs = 0;
};

class Restore {
 public:
  Restore(UtilContext& u, const UtilArgs& args) : u_(u), args_(args) {}
  // Also covers Abort at a diskette prompt: the exception unwinds through here and the temporary
  // file of a half-restored file is discarded.
  ~Restore() { dropPending(); }
  int run();

 private:
  // The result is the errorlevel, so a caller can return it straight on. The destination of an
  // unfinished file is not touched, as only its temporary file is dropped.
  int fail(const std::string& message) {
    dropPending();
    u_.con.line(message);
    return kError;
  }
  bool parse();
  int parseTarget(const std::string& spec);
  bool readControl(int disk, BackupControl& c, std::string& problem);
  bool verify(const BackupControl& c);
  int extract(const BackupControl& c);
  bool selected(const std::vector<std::string>& parts, bool dir) const;
  bool ensureDir(const std::vector<std::string>& parts, size_t n, std::string& dos,
                 std::string& host) {
    return makeHostDirs(u_.dos, target_, parts, n, dos, host);
  }
  int startFile(const std::vector<std::string>& parts, archive_entry* e, uint8_t attrs);
  void skippedUnderFile(const std::vector<std::string>& parts);
  void restoreLink(const std::vector<std::string>& parts, archive_entry* e);
  int finishFile();
  void dropPending();
  std::string letter(int d) const { return std::string(1, static_cast<char>('A' + d)); }

  UtilContext& u_;
  const UtilArgs& args_;
  int backup_ = 0, target_ = 0;
  bool floppy_ = false, wholeDrive_ = false;
  std::string setDir_, filterDir_, pattern_ = "*.*";  // filterDir_: "WORK/SUB", upper case
  DosStamp before_, after_;
  bool hasBefore_ = false, hasAfter_ = false;
  Pending pending_;
  // Counts files and links but not directories, so a run that made only directories still ends
  // with the "No files" warning.
  int restored_ = 0;
};

bool Restore::parse() {
  // Exactly two words are needed, the backup drive and the target. /B and /A must each carry a
  // date that can be read; has is set only after that.
  if (!args_.onlySwitches("S P M N B A") || args_.words.size() != 2) return false;
  for (auto [name, stamp, has] :
       {std::tuple{"B", &before_, &hasBefore_}, std::tuple{"A", &after_, &hasAfter_}}) {
    if (const auto* s = args_.find(name)) {
      if (!s->value || !parseDosDate(*s->value, *stamp)) return false;
      *has = true;
    }
  }
  return true;
}

bool Restore::selected(const std::vector<std::string>& parts, bool dir) const {
  if (wholeDrive_) return true;
  std::string d;
  // For a file the last part, its name, is left out: WORK, SUB, A.TXT gives "WORK/SUB". For a
  // directory all parts count.
  for (size_t i = 0; i + (dir ? 0 : 1) < parts.size(); ++i) d += (d.empty() ? "" : "/") + parts[i];
  d = dosUpper(d);
  const bool inDir = d == filterDir_;
  // The character after the prefix must be '/', so a filter "WORK" takes "WORK/SUB" but not
  // "WORKS". An empty filter is the root, and with /S everything lies below that.
  const bool below =
      args_.has("S") && (filterDir_.empty() || (d.size() > filterDir_.size() &&
                                                d.compare(0, filterDir_.size(), filterDir_) == 0 &&
                                                d[filterDir_.size()] == '/'));
  if (dir) return below || inDir;
  if (!inDir && !below) return false;
  // A long host name is compared in its cut 8.3 form, since the pattern is matched field by field
  // as in an FCB.
  std::string name = hostToCp437Upper(parts.back());
  if (!isValid83(name)) name = truncate83(name);
  return fcbMatch(toFcb(pattern_), name);
}

bool Restore::readControl(int disk, BackupControl& c, std::string& problem) {
  std::string text;
  const std::string control = setDir_ + backupControlName(disk);
  if (readWholeFile(u_.dos, control, text, openmode::kRead, kLongestControlFile) == doserr::kOk &&
      parseBackupControl(text, c))
    return true;
  // An archive without a usable control file counts as an unfinished backup, even if the control
  // file is there but unreadable. With neither file problem stays empty, and run takes that as a
  // wrong diskette or the end of a set, not as damage.
  Resolved r;
  const std::string archive = setDir_ + backupArchiveName(disk);
  if (u_.dos.resolve(archive, r) == doserr::kOk && r.exists)
    problem = archive + " is incomplete: the backup that wrote it did not finish";
  else if (!text.empty())
    problem = control + " is damaged";
  return false;
}

bool Restore::verify(const BackupControl& c) {
  // Reads the whole archive before extract touches it, so a damaged disk changes nothing on the
  // target. Files finished from earlier disks stay restored.
  DosFile file(u_.dos);
  if (file.open(setDir_ + backupArchiveName(c.disk), openmode::kRead)) return false;
  std::vector<char> buf(kChunk);
  SetChecksum sum;
  uint64_t total = 0;
  size_t got = 0;
  int rc;
  while ((rc = u_.dos.read(file.handle(), buf.data(), buf.size(), got)) == doserr::kOk && got > 0) {
    sum.update(buf.data(), got);
    total += got;
  }
  // The loop ends at a count of 0 or on an error, and rc tells the two apart. Length and checksum
  // must both agree with the control file.
  return rc == doserr::kOk && total == c.bytes && sum.digest() == c.checksum;
}

void Restore::dropPending() {
  // Does nothing when no file is begun, so it can be called at any point.
  if (!pending_.active) return;
  u_.dos.discardTemp(pending_.handle);
  pending_ = Pending{};
}

// An entry whose directory cannot be made: a file of the set (or one that
// was there) has that directory's name.
void Restore::skippedUnderFile(const std::vector<std::string>& parts) {
  std::string path = letter(target_) + ":", why;
  for (size_t i = 0; i < parts.size(); ++i) {
    path += "\\" + parts[i];
    Resolved r;
    // Only the first part that is a file is blamed, but the path is built to its end for the
    // message: "Skipped \WORK\SUB\A.TXT - \WORK is a file". The last part is not tested, being the
    // entry itself.
    if (why.empty() && i + 1 < parts.size() && u_.dos.resolve(path, r) == doserr::kOk && r.exists &&
        !r.isDir)
      why = " - " + path.substr(2) + " is a file";
  }
  u_.con.line("Skipped " + path.substr(2) + (why.empty() ? " - cannot make its directory" : why));
}

int Restore::startFile(const std::vector<std::string>& parts, archive_entry* e, uint8_t attrs) {
  // Filled in locally and copied to pending_ once the temporary file exists. A return of 0 with
  // pending_ inactive means the file was skipped; any other value ends the run.
  Pending p;
  if (!ensureDir(parts, parts.size() - 1, p.dirDos, p.dirHost)) {
    skippedUnderFile(parts);
    return 0;
  }
  p.hostName = parts.back();
  p.rel = archive_entry_pathname(e);
  p.mtime = archive_entry_mtime(e);
  p.attrs = attrs;
  const DosStamp backedUp = stampFromEpoch(p.mtime);
  // Only dates are compared, so files from the very day given with /B or /A are restored. A packed
  // DOS date has the year in its top bits and so sorts as a number: 31 December 1989 is 5023, 1
  // January 1990 is 5153.
  if (hasBefore_ && backedUp.date > before_.date) return 0;
  if (hasAfter_ && backedUp.date < after_.date) return 0;
  Resolved r;
  if (u_.dos.resolve(p.dirDos + "\\" + p.hostName, r)) return 0;
  if (r.exists) {
    if (r.isDir) return 0;
    p.destDos = r.dos;
    uint8_t now = 0;
    u_.dos.getAttributes(r.dos, now);
    if (args_.has("N")) return 0;
    // A clear archive bit means the file has not changed since it was backed up, so /M leaves it.
    // Files that are missing do not come this way and are restored.
    if (args_.has("M") && !(now & attr::kArchive)) return 0;
    HostStat st;
    // Compared by the host's times in whole seconds, as a DOS stamp would miss a difference of one
    // second.
    const bool newer = hostTarget(r.host, st) && st.mtime > p.mtime;
    if (args_.has("P") && ((now & attr::kReadOnly) || newer)) {
      u_.con.line("Warning! File " + r.dos.substr(r.dos.rfind('\\') + 1));
      u_.con.line("was changed after it was backed up or is a read-only file");
      if (!u_.con.yesNo("Replace the file (Y/N)?")) return 0;
    }
  }
  if (u_.dos.pin(r.dos, p.dest)) return 0;
  // For a new file the directory part of the pinned path is kept and the last component becomes
  // the archive's own name, which may be longer than 8.3.
  if (!r.exists) p.dest.host = p.dest.host.substr(0, p.dest.host.rfind('/') + 1) + p.hostName;
  // The drive layer's locked temporary file: a RESTORE killed while writing
  // it leaves it to the next program that writes in this directory.
  if (int rc = u_.dos.createTemp(r.dos, p.handle, "CRVRS"))
    return fail("Cannot restore " + r.dos + " - " + dosErrorText(rc));
  p.active = true;
  pending_ = p;
  return 0;
}

// A link the backup kept as a link (it led out of the drive) comes back as
// that link, in place of what has its name now unless /N keeps that.
void Restore::restoreLink(const std::vector<std::string>& parts, archive_entry* e) {
  const char* text = archive_entry_symlink(e);
  std::string dirDos, dirHost;
  if (!text || !*text) return;
  if (!ensureDir(parts, parts.size() - 1, dirDos, dirHost)) {
    skippedUnderFile(parts);
    return;
  }
  const DosStamp backedUp = stampFromEpoch(archive_entry_mtime(e));
  if (hasBefore_ && backedUp.date > before_.date) return;
  if (hasAfter_ && backedUp.date < after_.date) return;
  const std::string host = dirHost + "/" + parts.back();
  HostStat st;
  const bool there = hostEntry(host, st);
  // A directory is never replaced by a link. With /N whatever is there stays; the exception is the
  // very same link, which passes on to be listed and counted.
  if (there && (st.dir || (args_.has("N") && !(st.link && hostLinkText(host) == text)))) return;
  // A link that already has the right text is not made again.
  if (!(there && st.link && hostLinkText(host) == text)) {
    if (!makeHostSymlink(text, host)) {
      u_.con.line("Cannot restore " + dirDos + "\\" + parts.back());
      return;
    }
    u_.dos.dropCaches();
  }
  std::string shown;
  // Shows the name as DOS lists it, or just the directory when the new link has no DOS name to
  // show.
  if (u_.dos.entryNamed(dirDos, parts.back(), shown) != doserr::kOk) shown = dirDos;
  u_.con.line(shown.substr(2));
  ++restored_;
}

int Restore::finishFile() {
  Pending& p = pending_;
  // Set through the handle while the file still has its temporary name, so a failure here leaves
  // the destination as it was.
  int rc = u_.dos.setFileTime(p.handle, stampFromEpoch(p.mtime));
  if (rc) return fail("Cannot restore " + p.dirDos + "\\" + p.hostName + " - " + dosErrorText(rc));
  if (!p.destDos.empty()) {
    // A read-only old file is made writable so that it can be replaced; the attributes from the
    // backup are set once the new file is in place.
    uint8_t now = 0;
    if (u_.dos.getAttributes(p.destDos, now) == doserr::kOk && (now & attr::kReadOnly))
      u_.dos.setAttributes(p.destDos, now & ~attr::kReadOnly);
    // The old file's data is synced out of the way first: the name holds
    // the old file or the whole new one at every moment.
    rc = u_.dos.finishTemp(p.handle, p.destDos, {}, &p.dest);
  } else {
    // A new file is put in under its long host name, so its DOS name has to be looked up
    // afterwards for the attributes, the time and the message.
    rc = u_.dos.finishTemp(p.handle, p.dirDos + "\\" + p.hostName, p.hostName, &p.dest);
    if (!rc && u_.dos.entryNamed(p.dirDos, p.hostName, p.destDos)) rc = doserr::kFileNotFound;
  }
  // Cleared before rc is looked at: finishTemp has had the handle, and the dropPending inside fail
  // must not discard it a second time.
  p.handle = -1;
  p.active = false;
  if (rc) return fail("Cannot restore " + p.dirDos + "\\" + p.hostName + " - " + dosErrorText(rc));
  u_.dos.setAttributes(p.destDos, p.attrs);
  // DOS stamps count in steps of two seconds, so the exact time is set on the host's file as well.
  setHostMtime(u_.dos, p.destDos, p.mtime);
  u_.con.line(p.destDos.substr(2));
  ++restored_;
  pending_ = Pending{};
  return 0;
}

int Restore::extract(const BackupControl& c) {
  Reader reader;
  reader.dos = &u_.dos;
  if (u_.dos.open(setDir_ + backupArchiveName(c.disk), openmode::kRead, reader.handle))
    return fail("Cannot read " + setDir_ + backupArchiveName(c.disk));
  archive* a = archive_read_new();
  // No compression filter is enabled, so only a plain tar is accepted.
  archive_read_support_format_tar(a);
  int result = 0;
  if (archive_read_open(a, &reader, nullptr, readVolume, nullptr) != ARCHIVE_OK)
    result = fail(setDir_ + backupArchiveName(c.disk) + " is damaged");
  archive_entry* e = nullptr;
  // A warning (a name the library could not convert, kept as its bytes) is
  // no failure.
  int next;
  // A continue still counts up index, so skipped entries are numbered too and index can be
  // compared with the entry count in the control file.
  for (uint64_t index = 0;
       !result && ((next = archive_read_next_header(a, &e)) == ARCHIVE_OK || next == ARCHIVE_WARN);
       ++index) {
    const std::vector<std::string> parts = safeParts(archive_entry_pathname(e));
    const bool dir = archive_entry_filetype(e) == AE_IFDIR;
    if (parts.empty()) {
      u_.con.line(std::string("Skipped a name that leaves the drive: ") +
                  (archive_entry_pathname(e) ? archive_entry_pathname(e) : ""));
      continue;
    }
    // DOS attributes: Samba's extended attribute where the backup kept
    // one, read-only from the mode.
    uint8_t attrs = dir ? 0 : attr::kArchive;
    const char* xname;
    const void* value;
    size_t size;
    archive_entry_xattr_reset(e);
    // The value is hexadecimal text and replaces the default archive bit. "0x23" gives 22h, hidden
    // and archive: the mask drops the read-only bit, which comes from the mode instead.
    while (archive_entry_xattr_next(e, &xname, &value, &size) == ARCHIVE_OK)
      if (std::string(xname) == "user.DOSATTRIB" && size < 16)
        attrs = static_cast<uint8_t>(
            std::strtoul(std::string(static_cast<const char*>(value), size).c_str(), nullptr, 16) &
            (attr::kHidden | attr::kSystem | attr::kArchive));
    // Only the owner's write bit counts: mode 0444 gives read-only, 0644 does not.
    if (!dir && !(archive_entry_perm(e) & 0200)) attrs |= attr::kReadOnly;
    if (dir) {
      std::string dos, host;
      if (!selected(parts, true)) continue;
      if (!ensureDir(parts, parts.size(), dos, host))
        skippedUnderFile(parts);
      else if (attrs & (attr::kHidden | attr::kSystem))
        u_.dos.setAttributes(dos, attrs);
      continue;
    }
    if (archive_entry_filetype(e) == AE_IFLNK) {
      // A link cannot carry on a file, so one still open from the disk before is given up.
      dropPending();
      if (selected(parts, false)) restoreLink(parts, e);
      continue;
    }
    // Only the first entry of a disk can be the rest of a file, and only the last can go on to the
    // next. With 5 entries that last one has index 4; on a disk with a single entry both can hold,
    // for a middle piece.
    const bool continues = index == 0 && c.continuesTotal > 0;
    const bool goesOn = index + 1 == c.entries && c.continued;
    if (continues) {
      // The rest of the file the previous diskette began.
      if (!pending_.active || pending_.rel != archive_entry_pathname(e) ||
          pending_.next != c.continuesAt) {
        // Either the file was not selected on the disk before or this piece does not join on. If
        // 700000 bytes are written, the piece must start at offset 700000.
        dropPending();
        continue;
      }
    } else {
      dropPending();
      if (!selected(parts, false)) continue;
      // A failure ends the loop through result. For a skipped file the data is left unread, and
      // libarchive passes over it when it reads the next header.
      if ((result = startFile(parts, e, attrs)) != 0 || !pending_.active) continue;
    }
    const void* block;
    size_t n;
    la_int64_t at;
    int rc;
    while ((rc = archive_read_data_block(a, &block, &n, &at)) == ARCHIVE_OK) {
      size_t done = 0;
      if (u_.dos.write(pending_.handle, block, n, done) || done != n) {
        result = fail("Target disk is full");
        break;
      }
      pending_.next += n;
    }
    if (!result && rc != ARCHIVE_EOF)
      result = fail(setDir_ + backupArchiveName(c.disk) + " is damaged");
    // A file that goes on keeps its temporary file open in pending_ until the next disk is
    // extracted.
    if (!result && !goesOn) result = finishFile();
  }
  // The archive is freed while the reader and its handle are still there; no close callback was
  // given, so the handle is closed here.
  archive_read_free(a);
  u_.dos.close(reader.handle);
  return result;
}

// The target: a bare drive means every file of the set; a directory, its
// files (with /S those below it too); a name or pattern, those files of its
// directory. A last part without wildcards that names no file is a
// directory, and it need not exist any more: the files bring it back.
int Restore::parseTarget(const std::string& spec) {
  wholeDrive_ = spec.size() == 2 && spec[1] == ':';
  Resolved t;
  // A bare "D:" means the current directory to DOS, so the backslash is added to get the root.
  int rc = u_.dos.resolve(wholeDrive_ ? spec + "\\" : spec, t);
  std::string dir = t.dos;
  if (rc == doserr::kPathNotFound) {
    // Directories that are gone: the path as DOS spells it.
    const bool hasDrive = spec.size() >= 2 && spec[1] == ':';
    const int drive = hasDrive ? driveOfWord(spec.substr(0, 2)) : u_.dos.currentDrive();
    if (drive < 0 || !u_.dos.driveValid(drive)) return doserr::kInvalidDrive;
    std::string path = hasDrive ? spec.substr(2) : spec;
    std::string cwd;
    // A path without a leading slash starts from that drive's current directory: "D:SUB\X" with
    // WORK current becomes "D:\WORK\SUB\X". The drive is passed on counted from 1.
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
      u_.dos.getCurrentDir(drive + 1, cwd);
      path = "\\" + cwd + "\\" + path;
    }
    std::vector<std::string> parts;
    std::string part;
    // The added backslash ends the last part, so that it is stored like the rest. A ".." at the
    // root is ignored.
    for (char c : path + "\\") {
      if (c != '\\' && c != '/') {
        part += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        continue;
      }
      if (part == ".." && !parts.empty())
        parts.pop_back();
      else if (!part.empty() && part != "." && part != "..")
        parts.push_back(part);
      part.clear();
    }
    dir = letter(drive) + ":";
    for (const std::string& p : parts) dir += "\\" + p;
    if (parts.empty()) dir += "\\";
    // Cleared so that the path counts as not existing below, where a last part without wildcards
    // becomes a directory.
    t = Resolved{};
    t.drive = drive;
    rc = doserr::kOk;
  }
  if (rc) return rc;
  target_ = t.drive;
  const std::string last = dir.substr(dir.rfind('\\') + 1);
  // "D:\GONE" that does not exist becomes the directory "D:\GONE\"; "D:\WORK\*.TXT" is split into
  // "D:\WORK\" and the pattern "*.TXT". An existing directory stays as it is, with the pattern
  // "*.*".
  if (!t.exists && !hasWildcards(last)) {
    dir += "\\";
  } else if (!(t.exists && t.isDir)) {
    pattern_ = last;
    dir = dir.substr(0, dir.rfind('\\') + 1);
  }
  // Compared with the host's spelling where the directory is still there.
  std::string rel =
      dir.size() > 3 ? hostRelative(u_.dos, dir.substr(0, dir.size() - (dir.back() == '\\'))) : "";
  // Falls back on the DOS spelling without its "D:\". The slashes and capitals that follow put it
  // in the form selected builds from the archive's names.
  if (rel.empty()) rel = dir.size() > 3 ? dir.substr(3) : "";
  while (!rel.empty() && (rel.back() == '\\' || rel.back() == '/')) rel.pop_back();
  for (char& ch : rel)
    if (ch == '\\') ch = '/';
  filterDir_ = dosUpper(rel);
  return 0;
}

int Restore::run() {
  if (!parse()) return fail("Invalid parameter");
  backup_ = driveOfWord(args_.words[0]);
  if (backup_ < 0 || !u_.dos.driveValid(backup_)) return fail("Invalid drive specification");
  int rc = parseTarget(args_.words[1]);
  if (rc == doserr::kInvalidDrive) return fail("Invalid drive specification");
  if (rc) return fail("Invalid path");
  if (target_ == backup_) return fail("Source and target drives are the same");
  floppy_ = u_.dos.drive(backup_)->kind == DriveKind::Floppy;
  setDir_ = backupSetDir(static_cast<char>('A' + backup_), floppy_);

  std::string set;
  for (int disk = 1;; ++disk) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", disk);
    BackupControl c;
    // Goes round only for diskettes, until the right one is in; on a fixed drive a wrong or
    // missing control file returns at once.
    for (;;) {
      if (floppy_) {
        if (disk > 1) u_.con.line();
        u_.con.line("Insert backup diskette " + std::string(number) + " in drive " +
                    letter(backup_) + ":");
        if (!insertDiskette(u_, backup_)) return fail("Restore ended");
      }
      std::string problem;
      if (!readControl(disk, c, problem)) {
        if (!problem.empty()) return fail(problem);
        // On the first disk a missing control file means there is no set here, and the result is
        // 1, not 4.
        if (disk == 1) {
          u_.con.line("Source does not contain backup files");
          return kNoFiles;
        }
        if (!floppy_)
          return fail("The backup set is incomplete: " + setDir_ + backupControlName(disk) +
                      " is missing");
      } else if (c.disk == disk && (disk == 1 || c.set == set)) {
        break;
      } else if (!floppy_) {
        return fail(setDir_ + backupControlName(disk) + " belongs to another backup set");
      }
      // Disk and set are checked again after the next key press, so a diskette that is out of
      // sequence is asked about again and not accepted.
      u_.con.line("Warning! Diskette is out of sequence");
      u_.con.line("Replace diskette or continue if OK");
    }
    if (!verify(c)) return fail(setDir_ + backupArchiveName(disk) + " is damaged");
    if (disk == 1) {
      // The first disk fixes the set's identity, which later disks must match.
      set = c.set;
      u_.con.line();
      u_.con.line("*** Files were backed up " + c.date + " ***");
      u_.con.line();
      u_.con.line("*** Restoring files from drive " + letter(backup_) + ": ***");
    }
    u_.con.line("Diskette: " + std::string(number));
    if (int r = extract(c)) return r;
    if (c.last) break;
  }
  // A file still waiting for a further piece after the last disk is discarded and not put in place
  // half written.
  dropPending();
  if (!restored_) {
    u_.con.line("Warning! No files were found to restore");
    return kNoFiles;
  }
  return 0;
}

}  // namespace

int RESTORE(UtilContext& u, const UtilArgs& args) {
  // UTF-8 names in the pax headers come back as the same bytes whatever
  // the locale; names kept as raw bytes come back as they are.
  Utf8Names names;
  return Restore(u, args).run();
}

}  // namespace crv
