// Move Directory, and the existence test it asks of both directories.

#include <vector>

#include "commands/dirops/dirdlg.h"
#include "commands/dirops/dirops.h"
#include "commands/fileops/crittrap.h"
#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/picked.h"
#include "kit/restart.h"
#include "kit/wipe.h"
#include "platform/dos/dos.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/hostfs.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command.h"
#include "util/drives.h"
#include "util/readdir.h"

namespace crv {

namespace {

// DOS's longest path for a current directory: drive, colon, backslash and
// 63 more characters, the 67th byte of the buffer being the zero.
constexpr size_t kPathChars = 66;

// One DOS call's result through the trap: true when it failed.
bool failedCall(int rc) {
  int failed = rc != doserr::kOk, result = rc;
  TRAPCHECK(failed, result);
  return failed != 0;
}

// The directory a typed answer names, as the drive layer lists it, with a
// trailing "\" ("C:\OLD\", "C:\"): the form that goes into command lines, so
// that no character of what was typed ("/", a relative part) can mean
// something else to the interpreter than it meant to the existence test.
// "" when it is not an existing directory.
std::string listedDir(const std::string& typed) {
  Resolved r;
  std::string dir = typed.empty() || typed.back() == '\\' ? typed : typed + "\\";
  if (typed.empty() || drives().resolve(dir, r) != doserr::kOk || !r.exists || !r.isDir ||
      !r.device.empty())
    return "";
  return r.dos.back() == '\\' ? r.dos : r.dos + "\\";
}

// The ordinary files of a directory ("C:\OLD\"): the entries the copy and
// delete commands handle, hidden and system files left out.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::string spec = dir + "*.*", record;
  int failed = 0;
  FINDFIRST(spec, record, failed, 0);
  while (!failed) {
    DirEntry e;
    DIRENTRY(record, e);
    names.push_back(unpadded(e.name));
    FINDNEXT(spec, record, failed, 0);
  }
  return names;
}

// The links among a directory's files that lead out of the drive go as the
// links they are, made again in the destination and removed from the
// source, before the copy runs: copying would put what they lead to, from
// anywhere on the host, into the destination. Their targets are written as
// the real paths they lead to, so that a relative link still leads there
// from its new place. False when one could not be moved.
bool moveOutwardLinks(const std::string& sourceDir, const std::string& destDir) {
  Dos& dos = drives();
  Resolved into;
  if (dos.resolve(destDir, into) != doserr::kOk || !into.exists) return false;
  bool all = true;
  for (const std::string& name : filesIn(sourceDir)) {
    Resolved r;
    if (dos.resolve(sourceDir + name, r) != doserr::kOk || !dos.leadsOut(r.drive, r.host)) continue;
    std::string text = hostRealPath(r.host);
    if (text.empty()) text = hostLinkText(r.host);
    if (text.empty() || !makeHostSymlink(text, into.host + "/" + r.hostName()) ||
        dos.remove(sourceDir + name) != doserr::kOk)
      all = false;
  }
  dos.dropCaches();
  return all;
}

// Whether the directory holds at least one such file: the search stops at
// the first, however many there are.
bool hasFiles(const std::string& dir) {
  std::string spec = dir + "*.*", record;
  int failed = 0;
  FINDFIRST(spec, record, failed, 0);
  return !failed;
}

// Where source and destination share a host file system, each file goes
// over in one rename of the host instead of a copy and a delete: at every
// moment it is whole in one place or the other, so a move that is killed
// half-way loses nothing and the next one finishes it. The files the drive
// layer will not move so (across file systems, read-only ones, links, a
// destination name it may not replace) stay for the copy.
void renameAcross(const std::string& sourceDir, const std::string& destDir) {
  TrapScope trap;  // a disk error leaves the file to the copy, which reports it
  Dos& dos = drives();
  // A copy's temporary file left in the destination by a move that was
  // killed goes, as the copy would clear it: making a temporary file there
  // clears those no program holds.
  int h = 0;
  if (dos.createTemp(destDir + "X", h) == doserr::kOk) dos.discardTemp(h);
  for (const std::string& name : filesIn(sourceDir)) {
    int rc = dos.moveInto(sourceDir + name, destDir);
    if (rc == doserr::kNotSameDevice || (failedCall(rc) && TRAPCODE())) return;
  }
}

// True when the copy holds the same bytes as the source and is another file
// (a destination that is the source directory under another name holds the
// source itself). The copy is then put on disk before the source may go;
// one the copy command saw arrive whole is left, with onDisk false, for one
// flush of the whole drive. a: the source as it was pinned for the check.
bool copiedIntact(const std::string& source, const std::string& copy, bool& onDisk, Pin& a) {
  onDisk = false;
  Dos& dos = drives();
  Pin b;
  if (dos.pin(source, a) || dos.pin(copy, b) || !a.exists || !b.exists || sameEntry(a, b))
    return false;
  switch (checkCopy(a.host, b.host)) {
    case CopyCheck::Unreadable:
    case CopyCheck::SameFile:  // not one file under two names
      return false;
    case CopyCheck::Whole:
      // The copy command saw every byte in and the copy closed, and neither
      // file changed since: reading both again would prove nothing more.
      return true;
    case CopyCheck::Unknown:
      break;
  }
  onDisk = true;
  DosFile fa(dos), fb(dos);
  bool same = !failedCall(fa.open(source, openmode::kRead | openmode::kDenyNone));
  if (same) same = !failedCall(fb.open(copy, openmode::kRead | openmode::kDenyNone));
  std::vector<char> x(64 * 1024), y(64 * 1024);
  while (same) {
    size_t gotX = 0, gotY = 0;
    if (failedCall(dos.read(fa.handle(), x.data(), x.size(), gotX)) ||
        failedCall(dos.read(fb.handle(), y.data(), y.size(), gotY)) || gotX != gotY ||
        !std::equal(x.begin(), x.begin() + static_cast<long>(gotX), y.begin())) {
      same = false;
      break;
    }
    if (gotX == 0) break;
  }
  if (same && failedCall(dos.commit(fb.handle()))) same = false;
  return same;
}

// Delete each file of the source whose intact copy the destination holds
// under the same host name; true when every one of them had such a copy
// and was deleted. A file that cannot be deleted (read-only, a
// write-protected drive) stays, and the move is not reported as done.
bool deleteCopied(const std::string& sourceDir, const std::string& destDir) {
  TrapScope trap;
  bool all = true;
  std::vector<Pin> copied;
  Dos& dos = drives();
  bool flush = false;
  for (const std::string& name : filesIn(sourceDir)) {
    Resolved r;
    std::string copy;
    Pin p;
    bool onDisk = false;
    if (dos.resolve(sourceDir + name, r) == doserr::kOk &&
        dos.entryNamed(destDir, r.hostName(), copy) == doserr::kOk &&
        copiedIntact(sourceDir + name, copy, onDisk, p)) {
      copied.push_back(p);
      flush = flush || !onDisk;
    } else {
      all = false;
    }
  }
  // Copies not yet known to be on disk: none of the sources goes unless
  // the destination's drive takes them all.
  int destDrive = (static_cast<unsigned char>(destDir[0]) & 0x1F) - 1;
  if (flush && failedCall(dos.flushDrive(destDrive))) {
    copied.clear();
    all = false;
  }
  for (const Pin& p : copied) {
    int ok = 0;
    if (dos.pinHolds(p)) FILEDELETE(p.dos, ok);
    if (!ok) all = false;
  }
  return all;
}

}  // namespace

void DIREXIST(const std::string& path, int& result) {
  TrapScope trap;
  result = 0;
  Dos& dos = drives();
  std::string buf = path.substr(0, path.find('\0'));
  // A longer text names no DOS directory, and cut to the buffer's 66
  // characters it would name another one: it is not found.
  if (!buf.empty() && buf.size() <= kPathChars) {
    int drive = dos.currentDrive();
    bool ok = !failedCall(doserr::kOk);
    if (ok && buf.size() >= 3 && buf[1] == ':') {
      int n = (static_cast<unsigned char>(buf[0]) & 0x1F) - 1;
      if (n >= 0 && n < 26) dos.selectDrive(n);
      ok = !failedCall(doserr::kOk);
    }
    std::string saved;
    if (ok && !failedCall(dos.getCurrentDir(0, saved))) {
      if (!failedCall(dos.changeDir(buf))) result = -1;
      dos.changeDir("\\" + saved);
    }
    dos.selectDrive(drive);
  }
}

void MOVEDIR() {
  openDialogue(4, 16, 9, 66);
  say("What is the name of the directory to move?", 5);
  std::string source = askLine(6, 20);
  int found = 0;
  DIREXIST(source, found);
  std::string sourceDir = found ? listedDir(source) : "";
  if (sourceDir.empty()) refuse(4, 9, 16, 66, "The directory could not be found.", 6);
  if (!hasFiles(sourceDir)) refuse(4, 9, 16, 66, "No files exist in this directory.", 6);

  say("What is the destination directory?", 7);
  std::string dest = askLine(8, 20);
  DIREXIST(dest, found);
  if (!found) {
    WIPE(4, 9, 16, 66, kDlgBg);
    say(upperText(dest) + " does not exist.", 6);
    say("Would you like to create it?", 7);
    Console& con = pc().console;
    con.locate(8, 20);
    con.showCursor(true);
    Key answer = pc().waitKey();
    con.showCursor(false);
    // Only a yes goes on: any other key leaves like a no, so nothing moves
    // into a directory that is not there.
    if (answer != "Y" && answer != "y") {
      endDialogue();
      RESTART();
    }
    int made = 0;
    DIRMAKE(dest, made);
    if (!made) refuse(4, 9, 16, 66, "The directory could not be created.", 6);
    WIPE(4, 9, 16, 66, kDlgBg);
    say("The directory was created.", 6);
    pauseFor(2);
  }
  std::string destDir = listedDir(dest);
  if (destDir.empty()) refuse(4, 9, 16, 66, "The directory could not be found.", 6);

  WIPE(4, 9, 16, 66, kDlgBg);
  say("MOVING " + upperText(source) + " TO " + upperText(dest), 5);
  bool linksMoved = moveOutwardLinks(sourceDir, destDir);
  renameAcross(sourceDir, destDir);
  // What could not be renamed is copied, and the copy's outcome decides
  // what may be deleted: a source file goes only when its copy is there
  // and whole.
  bool moved = linksMoved;
  if (hasFiles(sourceDir)) {
    runCommand("copy " + sourceDir + "*.* " + destDir + "*.* > nul");
    moved = deleteCopied(sourceDir, destDir) && moved;
  }
  std::string pattern = upperText(source) + "\\*.*";
  say(pattern + (moved ? " was successfully moved" : " was not successfully moved"), 6);
  pauseFor(2);
  endDialogue();
}

}  // namespace crv
