#include "dosprogs/utilities/backup.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "dosprogs/utilities/backupset.h"
#include "dosprogs/utilities/diskette.h"
#include "dosprogs/utilities/dostree.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/dosnames.h"
#include "platform/dos/hostfs.h"
#include "platform/dos/wholefile.h"
#include "platform/host/exec.h"

namespace crv {

namespace {

constexpr int kNoFiles = 1, kSomeNotRead = 2, kError = 4;
constexpr uint64_t kTrailer = 1024;      // the two zero blocks that end a tar archive
constexpr uint64_t kControlRoom = 4096;  // kept free on each diskette for its control file
constexpr size_t kChunk = 256 * 1024;

struct Item {
  std::string dos;   // "C:\WORK\FILE.TXT"
  std::string host;  // where the drive layer found it
  size_t relAt = 0;  // where in it the path from the drive's root begins
  // "WORK/File.txt", as the host spells it
  std::string_view rel() const { return std::string_view(host).substr(relAt); }
  bool dir = false;
  // A symbolic link out of the drive (or to nowhere), kept as the link:
  // what it leads to is no part of the drive. Its target as written.
  bool link = false;
  std::string linkText;
  uint64_t size = 0;
  int64_t mtime = 0;
  uint8_t attrs = 0;
};

// The most a header (with its pax extension for long names and
// attributes) can take, so that a piece's size is known before it is
// written.
uint64_t headerRoom(const Item& it) {
  return 512 + 512 + ((it.rel().size() + it.linkText.size()) * 2 + 300 + 511) / 512 * 512;
}

// One diskette's archive, written through a drive-layer handle.
struct Volume {
  Dos* dos = nullptr;
  int handle = -1;
  uint64_t written = 0;
  std::unique_ptr<SetChecksum> sum = std::make_unique<SetChecksum>();
  int error = 0;
  archive* a = nullptr;
  BackupControl control;
  // The archive's file on the host, written out to the disk while it
  // grows, so that the sync before the control file has little left to
  // wait for.
  std::unique_ptr<HostWriteback> writeback;
};

constexpr uint64_t kWritebackStep = 4 << 20;

la_ssize_t writeVolume(archive* a, void* client, const void* buf, size_t n) {
  auto* v = static_cast<Volume*>(client);
  size_t done = 0;
  int rc = v->dos->write(v->handle, buf, n, done);
  if (rc || done != n) {
    v->error = rc ? rc : doserr::kDiskFull;
    archive_set_error(a, ENOSPC, "write error");
    return -1;
  }
  v->sum->update(buf, n);
  v->written += n;
  if (v->writeback) v->writeback->grew(v->written, kWritebackStep);
  return static_cast<la_ssize_t>(n);
}

// What the archive library's calls give: a warning (a name that is no
// UTF-8 written as raw bytes, as pax allows) is no failure.
bool written(int rc) {
  return rc == ARCHIVE_OK || rc == ARCHIVE_WARN;
}

class Backup {
 public:
  Backup(UtilContext& u, const UtilArgs& args) : u_(u), args_(args) {}
  int run();

 private:
  int write();
  bool parse();
  void collect(const std::string& dir);
  bool openVolume();
  bool closeVolume(bool last);
  bool writeItem(const Item& it, uint64_t offset, uint64_t piece);
  void abandonVolume();
  int fail(const std::string& message) {
    u_.con.line(message);
    return kError;
  }
  void writeLog();

  UtilContext& u_;
  const UtilArgs& args_;
  int source_ = 0, target_ = 0;
  std::string sourceDir_, pattern_, setDir_;
  // A fixed target's new set is built aside (setDir_ is that directory
  // then) and put in place of the old one in finalSetDir_ once whole.
  std::string finalSetDir_;
  bool aside_ = false;
  // /A on a fixed target: the old last piece, which is told that the set
  // goes on only once the new pieces are in, so that the old set stays
  // whole until then.
  bool extend_ = false;
  BackupControl oldLast_;
  bool floppy_ = false;
  DosStamp since_;
  bool hasSince_ = false;
  std::vector<Item> items_;
  Volume vol_;
  int disk_ = 1;
  std::string set_;
  std::vector<std::string> log_;
  std::vector<std::string> toClear_;  // /M: archive bits cleared once the set is complete
  int notRead_ = 0;
  uint64_t capacity_ = 0;  // what this diskette's archive may take
  std::vector<char> buf_;
  std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry_{nullptr, archive_entry_free};
  // Each file read through the host path of the listing; its directory
  // held open while its files are read.
  HostFileReader reader_;
};

bool Backup::parse() {
  if (!args_.onlySwitches("S F M A D L")) return false;
  if (const auto* d = args_.find("D")) {
    if (!d->value || !parseDosDate(*d->value, since_)) return false;
    hasSince_ = true;
  }
  return args_.words.size() == 2;
}

// Every file the source names (and with /S every directory under it).
void Backup::collect(const std::string& dir) {
  const bool sub = args_.has("S"), onlyArchive = args_.has("M");
  const std::string fcb = toFcb(pattern_);
  const std::string logName = std::string(1, static_cast<char>('A' + source_)) + ":\\BACKUP.LOG";
  std::string root = u_.dos.drive(source_)->root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  root += '/';
  walkDosTree(
      u_.dos, dir, attr::kHidden | attr::kSystem | attr::kDirectory, sub,
      [&](DosEntry& e) {
        if (!e.dir()) {
          if (!fcbMatch(fcb, e.name) || e.path == logName) return true;
          if (onlyArchive && !(e.attrs & attr::kArchive)) return true;
          if (hasSince_ && e.stamp.date < since_.date) return true;
        }
        // No look-up by name: the listing says where the entry is,
        // and a file's size and time are read from the descriptor
        // it is backed up through.
        if (e.host.size() <= root.size() || e.host.compare(0, root.size(), root) != 0) return false;
        Item it;
        it.dir = e.dir() && !e.outside;
        it.attrs = e.attrs;
        it.relAt = root.size();
        if (e.outside) {
          HostStat st;
          it.link = true;
          it.linkText = hostLinkText(e.host);
          if (hostEntry(e.host, st)) it.mtime = st.mtime;
        } else if (it.dir) {
          HostStat st;
          if (!hostTarget(e.host, st)) return false;
          it.mtime = st.mtime;
        }
        it.dos = std::move(e.path);
        it.host = std::move(e.host);
        items_.push_back(std::move(it));
        return true;
      },
      [&](const std::string& loop) {
        // The directory goes into the set, empty: what the loop leads to is in it already.
        u_.con.line("Not backing up directory loop " + loop.substr(2));
      });
}

bool Backup::openVolume() {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", disk_);
  const std::string letter(1, static_cast<char>('A' + target_));
  if (floppy_) {
    if (disk_ > 1) u_.con.line();
    u_.con.line("Insert backup diskette " + std::string(number) + " in drive " + letter + ":");
    u_.con.line();
    u_.con.line("WARNING! Files in the target drive");
    u_.con.line(letter + ":\\ root directory will be erased");
    if (!insertDiskette(u_, target_)) return false;
    if (!eraseDiskette(u_, target_, args_.has("F"))) return false;
  }
  u_.con.line();
  u_.con.line("*** Backing up files to drive " + letter + ": ***");
  u_.con.line("Diskette Number: " + std::string(number));
  u_.con.line();
  DiskFree f;
  if (u_.dos.freeSpace(target_, f)) return false;
  const uint64_t free = f.freeClusters * f.sectorsPerCluster * f.bytesPerSector;
  vol_ = Volume{};
  vol_.dos = &u_.dos;
  vol_.control.set = set_;
  vol_.control.disk = disk_;
  vol_.control.source = sourceDir_.substr(0, sourceDir_.size() > 3 ? sourceDir_.size() - 1 : 3);
  vol_.control.date = u_.clock.dateText();
  vol_.control.time = u_.clock.timeText();
  capacity_ = free > kControlRoom ? (free - kControlRoom) / 512 * 512 : 0;
  if (u_.dos.create(setDir_ + backupArchiveName(disk_), 0, vol_.handle)) return false;
  Resolved r;
  if (u_.dos.resolve(setDir_ + backupArchiveName(disk_), r) == doserr::kOk)
    vol_.writeback = std::make_unique<HostWriteback>(r.host);
  vol_.a = archive_write_new();
  archive_write_set_format_pax_restricted(vol_.a);
  // Blocks go straight to the handle (it buffers), and the archive ends
  // right after its trailer, so that its length is known to the byte.
  archive_write_set_bytes_per_block(vol_.a, 0);
  archive_write_set_bytes_in_last_block(vol_.a, 1);
  if (!written(archive_write_open2(vol_.a, &vol_, nullptr, writeVolume, nullptr, nullptr))) {
    abandonVolume();
    return false;
  }
  return true;
}

void Backup::abandonVolume() {
  if (vol_.a) archive_write_free(vol_.a);
  vol_.a = nullptr;
  if (vol_.handle >= 0) u_.dos.close(vol_.handle);
  vol_.handle = -1;
  vol_.writeback.reset();
  // Without its control file it is no part of a set; the room goes back.
  u_.dos.remove(setDir_ + backupArchiveName(disk_));
}

bool Backup::closeVolume(bool last) {
  bool ok = written(archive_write_close(vol_.a)) && !vol_.error;
  archive_write_free(vol_.a);
  vol_.a = nullptr;
  // On disk before the control file says the archive is whole.
  ok = ok && u_.dos.commit(vol_.handle) == doserr::kOk;
  ok = u_.dos.close(vol_.handle) == doserr::kOk && ok;
  vol_.handle = -1;
  vol_.writeback.reset();
  if (!ok) {
    u_.dos.remove(setDir_ + backupArchiveName(disk_));
    return false;
  }
  vol_.control.last = last;
  vol_.control.bytes = vol_.written;
  vol_.control.checksum = vol_.sum->digest();
  if (saveWholeFile(u_.dos, setDir_ + backupControlName(disk_), backupControlText(vol_.control))) {
    u_.dos.remove(setDir_ + backupArchiveName(disk_));
    return false;
  }
  return true;
}

bool Backup::writeItem(const Item& it, uint64_t offset, uint64_t piece) {
  // One entry object serves every header, cleared in between.
  if (!entry_) entry_.reset(archive_entry_new());
  archive_entry* e = archive_entry_clear(entry_.get());
  if (it.dir)
    archive_entry_copy_pathname(e, (std::string(it.rel()) + "/").c_str());
  else
    archive_entry_copy_pathname(e, it.host.c_str() + it.relAt);
  if (it.link) {
    archive_entry_set_filetype(e, AE_IFLNK);
    archive_entry_set_perm(e, 0777);
    archive_entry_copy_symlink(e, it.linkText.c_str());
    archive_entry_set_size(e, 0);
    archive_entry_set_mtime(e, it.mtime, 0);
    if (!written(archive_write_header(vol_.a, e))) return false;
    ++vol_.control.entries;
    return written(archive_write_finish_entry(vol_.a));
  }
  archive_entry_set_filetype(e, it.dir ? AE_IFDIR : AE_IFREG);
  archive_entry_set_perm(e, it.dir ? 0755 : (it.attrs & attr::kReadOnly) ? 0444 : 0644);
  archive_entry_set_size(e, static_cast<la_int64_t>(piece));
  archive_entry_set_mtime(e, it.mtime, 0);
  // The attributes a plain file lacks or has besides, in Samba's form.
  const uint8_t dosBits = it.attrs & (attr::kHidden | attr::kSystem | attr::kArchive);
  if (dosBits != (it.dir ? 0 : attr::kArchive)) {
    char text[8];
    int n = std::snprintf(text, sizeof text, "0x%x", dosBits | (it.dir ? attr::kDirectory : 0));
    archive_entry_xattr_add_entry(e, "user.DOSATTRIB", text, static_cast<size_t>(n));
  }
  if (!written(archive_write_header(vol_.a, e))) return false;
  ++vol_.control.entries;
  if (it.dir || piece == 0) return written(archive_write_finish_entry(vol_.a));
  buf_.resize(kChunk);
  std::vector<char>& buf = buf_;
  uint64_t left = piece;
  while (left > 0) {
    const size_t got =
        reader_.read(buf.data(), std::min<uint64_t>(left, kChunk), offset + piece - left);
    if (got == 0) break;  // a file cut short meanwhile: the rest of the piece is zeros
    if (archive_write_data(vol_.a, buf.data(), got) != static_cast<la_ssize_t>(got)) return false;
    left -= got;
  }
  return written(archive_write_finish_entry(vol_.a)) && !vol_.error;
}

int Backup::run() {
  const int rc = write();
  if (rc != 0 && rc != kSomeNotRead) {
    // Nothing of the new set is kept; the old one was never touched.
    if (aside_) dropSideSet(u_, finalSetDir_);
    return rc;
  }
  if (extend_ && saveWholeFile(u_.dos, setDir_ + backupControlName(oldLast_.disk),
                               backupControlText(oldLast_))) {
    // The old set still ends where it did: the new pieces go.
    for (const std::string& name : {backupArchiveName(disk_), backupControlName(disk_)})
      u_.dos.remove(setDir_ + name);
    return fail("Cannot add to the backup set on drive " + std::string(1, 'A' + target_) + ":");
  }
  if (aside_ && !swapInSideSet(u_, finalSetDir_)) return kError;
  for (const std::string& path : toClear_) {
    uint8_t a = 0;
    if (u_.dos.getAttributes(path, a) == doserr::kOk)
      u_.dos.setAttributes(path, a & ~attr::kArchive);
  }
  if (args_.has("L")) writeLog();
  return rc;
}

int Backup::write() {
  if (!parse()) return fail("Invalid parameter");
  // The source: a directory (all its files) or a name or pattern in one.
  Resolved r;
  const std::string& src = args_.words[0];
  int rc = u_.dos.resolve(src, r);
  if (rc == doserr::kInvalidDrive) return fail("Invalid drive specification");
  if (rc == doserr::kOk && r.exists && r.isDir) {
    sourceDir_ = r.dos + (r.dos.back() == '\\' ? "" : "\\");
    pattern_ = "*.*";
  } else {
    const size_t cut = r.dos.rfind('\\');
    sourceDir_ = cut == std::string::npos ? r.dos : r.dos.substr(0, cut + 1);
    pattern_ = cut == std::string::npos ? "*.*" : r.dos.substr(cut + 1);
    Resolved d;
    if (rc || u_.dos.resolve(sourceDir_, d) || !d.isDir) return fail("Invalid path");
  }
  source_ = r.drive;
  target_ = driveOfWord(args_.words[1]);
  if (target_ < 0 || !u_.dos.driveValid(target_)) return fail("Invalid drive specification");
  if (target_ == source_) return fail("Source and target drives are the same");
  floppy_ = u_.dos.drive(target_)->kind == DriveKind::Floppy;
  setDir_ = backupSetDir(static_cast<char>('A' + target_), floppy_);

  collect(sourceDir_);
  bool anyFile = false;
  for (const Item& it : items_) anyFile |= !it.dir;  // a link counts: it is restored
  if (!anyFile) return u_.con.line("Warning! No files were found to back up"), kNoFiles;

  char id[64];
  std::snprintf(id, sizeof id, "%lld-%d", static_cast<long long>(u_.clock.hostMs()), processId());
  set_ = id;
  if (args_.has("A")) {
    BackupControl lastOne;
    if (!findLastDisk(u_, target_, setDir_, floppy_, lastOne))
      return fail("Last backup diskette not inserted");
    set_ = lastOne.set;
    disk_ = lastOne.disk + 1;
    // The set goes on after it: the diskette that ended it no longer does.
    // A diskette is told now, while it is in the drive; a fixed disk's
    // piece once the new ones are whole.
    lastOne.last = false;
    if (!floppy_) {
      extend_ = true;
      oldLast_ = lastOne;
    } else if (saveWholeFile(u_.dos, setDir_ + backupControlName(lastOne.disk),
                             backupControlText(lastOne))) {
      return fail("Cannot add to the backup set on drive " + std::string(1, 'A' + target_) + ":");
    }
  } else if (!floppy_) {
    if (!prepareSideSet(u_, setDir_)) return kError;
    aside_ = true;
    finalSetDir_ = setDir_;
    setDir_ = sideSetDir(setDir_);
  }

  if (!openVolume())
    return fail("Cannot write the backup set on drive " +
                std::string(1, static_cast<char>('A' + target_)) + ":");
  bool freshVolume = true;
  for (Item& it : items_) {
    // Read through the host descriptor of the path the drive layer
    // resolved: the file's bytes, size and time from one open file.
    if (!it.dir && !it.link && !reader_.open(it.host, it.size, it.mtime)) {
      u_.con.line("Unable to read " + it.dos.substr(2));
      ++notRead_;
      continue;
    }
    uint64_t offset = 0;
    bool first = true;
    const int firstDisk = disk_;  // the log names the diskette a file begins on
    while (first || offset < it.size) {
      const uint64_t need = headerRoom(it) + kTrailer;
      const bool headerFits = capacity_ >= vol_.written + need;
      const uint64_t room = headerFits ? capacity_ - vol_.written - need : 0;
      const uint64_t rest = it.size - offset;
      // A piece ends on a block boundary so that the next one starts where
      // a tar reader expects data.
      const uint64_t piece = (rest + 511) / 512 * 512 <= room ? rest : room / 512 * 512;
      const bool fits = headerFits && (rest == 0 || piece > 0);
      if (!fits || (piece < rest && !floppy_)) {
        if (freshVolume || !floppy_) {
          reader_.close();
          abandonVolume();
          return fail("Target disk is full");
        }
        if (!closeVolume(false)) return fail("Cannot write the backup set");
        ++disk_;
        if (!openVolume()) return fail("Cannot write the backup set");
        freshVolume = true;
        if (offset > 0) {
          vol_.control.continuesAt = offset;
          vol_.control.continuesTotal = it.size;
        }
        continue;
      }
      if (!it.dir) u_.con.line(std::string_view(it.dos).substr(2));
      if (!writeItem(it, offset, piece)) {
        reader_.close();
        abandonVolume();
        return fail(vol_.error == doserr::kDiskFull ? "Target disk is full"
                                                    : "Cannot write the backup set");
      }
      freshVolume = false;
      first = false;
      offset += piece;
      if (offset < it.size) vol_.control.continued = true;
    }
    reader_.close();
    if (!it.dir && args_.has("L")) {
      char line[16];
      std::snprintf(line, sizeof line, "%03d  ", firstDisk);
      log_.push_back(line + it.dos.substr(2));
    }
    if (!it.dir) {
      // A link's attributes would be its target's, outside the drive.
      if (args_.has("M") && !it.link) toClear_.push_back(it.dos);
    }
  }
  if (!closeVolume(true)) return fail("Cannot write the backup set");
  return notRead_ ? kSomeNotRead : 0;
}

// DOS's log: the date and time of the backup, then each file after the
// number of the diskette holding it.
void Backup::writeLog() {
  const auto* l = args_.find("L");
  std::string path = l->value && !l->value->empty()
                         ? *l->value
                         : std::string(1, static_cast<char>('A' + source_)) + ":\\BACKUP.LOG";
  std::string text = u_.clock.dateText() + "  " + u_.clock.timeText() + "\r\n";
  for (const std::string& line : log_) text += line + "\r\n";
  DosFile log(u_.dos);
  int rc = log.open(path, openmode::kWrite);
  if (rc == doserr::kFileNotFound) rc = log.create(path, 0);
  int64_t pos = 0;
  size_t done = 0;
  if (!rc) rc = u_.dos.seek(log.handle(), 0, Seek::End, pos);
  if (!rc) rc = u_.dos.write(log.handle(), text.data(), text.size(), done);
  log.close();
  if (rc || done != text.size())
    u_.con.line("Cannot write the log file " + path);
  else
    u_.con.line("Logging to file " + path);
}

}  // namespace

int BACKUP(UtilContext& u, const UtilArgs& args) {
  // Names go into the pax headers as UTF-8 whatever the locale.
  Utf8Names names;
  return Backup(u, args).run();
}

}  // namespace crv
