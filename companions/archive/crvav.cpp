/*
 * Shows the entries of an archive as a full-screen list in which the user can tag, view, extract
 * and test them. CRVAV takes a path from its argument or the file selector and hands it to
 * VIEWARC, which resolves it, reads the listing once and gives it to an ArchiveList. Its run()
 * then redraws the screen and handles one input at a time until Esc. An entry is known by its
 * index in the listing, which ties together the rows, the tags and the calls that extract. Paths
 * are kept in two forms: the DOS one for display, the host one for reading the archive.
 */
#include "companions/archive/crvav.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "companions/fileview/crvfv.h"
#include "kit/dialog.h"
#include "kit/dirscan1.h"
#include "kit/mouse.h"
#include "kit/picked.h"
#include "kit/restart.h"
#include "platform/dos/dos.h"
#include "platform/dos/tempdir.h"
#include "platform/pc/machine.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

// Rows are screen rows: heading on 3, entries on 5 to 21 (17 of them), totals on 23, with dividers
// drawn on 4 and 22. kRowFormat's widths and gaps add up to 78, the columns left between the box's
// sides, so a change to one column has to be taken from another.
constexpr int kBoxTop = kWorkTop, kBoxBottom = kWorkBottom;
constexpr int kHeadRow = 3, kFirstRow = 5, kLastRow = 21, kTotalRow = 23;
constexpr int kListRows = kLastRow - kFirstRow + 1;
constexpr int kBoxAttr = 0x1E, kBarAttr2 = 0x70, kTagAttr = 0x1F;
constexpr int kProgressMs = 50;
constexpr const char* kKeys = "F1 Help  Space Tag  A All  Enter View  E Extract  T Test  Esc Quit";
// The list's columns: tag mark, password mark, name, size, packed size,
// ratio, date, time; the heading is printed with the same widths.
constexpr const char* kRowFormat = "%c%c%-28s %12s %11s %5s %10s %5s";

// Gives the share saved, not the share left: 1000 bytes packed to 250 give 75%. The text is empty
// when the packed size is unknown (-1) or the size is zero, which also keeps the division from
// failing. Data that grew when packed shows 0% rather than a negative figure.
std::string ratioText(int64_t size, int64_t packed) {
  if (packed < 0 || size <= 0) return "";
  int64_t saved = (size - packed) * 100 / size;
  return std::to_string(std::max<int64_t>(saved, 0)) + "%";
}

// The DOS form of a path typed by the user, and its host path.
bool resolveDos(const std::string& dosPath, Resolved& r) {
  return drives().resolve(dosPath, r) == doserr::kOk;
}

// A drive letter no drive uses, for the viewer's temporary copies.
int freeLetter() {
  // Searches from Z down to D, so A, B and C are never handed out even when free; -1 means every
  // letter from D up is in use.
  for (int n = 25; n >= 3; --n)
    if (!drives().drive(n)) return n;
  return -1;
}

// While an entry is shown, the drive layer has one more drive: the
// temporary directory that holds the copy.
class ExtraDrive {
 public:
  // letter counts from 0 for A and must be one that freeLetter() found unused. The existing drives
  // are copied into a second Dos with the same current drive, and pc().dos points to that one
  // until the destructor runs.
  ExtraDrive(int letter, const std::string& root) : saved_(pc().dos) {
    std::vector<Drive> drives;
    for (int n = 0; n < 26; ++n)
      if (const Drive* d = saved_->drive(n)) drives.push_back(*d);
    Drive extra;
    extra.letter = static_cast<char>('A' + letter);
    extra.root = root;
    extra.linksInside = true;
    drives.push_back(extra);
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    dos_ = std::make_unique<Dos>(drives, saved_->currentDrive());
    pc().dos = dos_.get();
  }
  // The old pointer goes back before dos_ is freed, since members are destroyed after this body,
  // so pc().dos never points to a dead object.
  ~ExtraDrive() { pc().dos = saved_; }
  ExtraDrive(const ExtraDrive&) = delete;
  ExtraDrive& operator=(const ExtraDrive&) = delete;

 private:
  Dos* saved_;
  std::unique_ptr<Dos> dos_;
};

// Holds the listing and the state of the screen. tagged_ has one flag per entry, in the same order
// as l_.entries; it is sized from l_, which is declared before it and so is already filled.
// current_ is the entry under the bar and first_ the one on the top row.
class ArchiveList {
 public:
  ArchiveList(std::string dosName, std::string host, ArchiveListing listing)
      : dos_(std::move(dosName)),
        host_(std::move(host)),
        l_(std::move(listing)),
        tagged_(l_.entries.size(), false) {}

  void run();

 private:
  void draw();
  void move(int delta);
  void view();
  void extract();
  void test();
  int count() const { return static_cast<int>(l_.entries.size()); }
  // A progress callback that shows what is done on the key line and
  // stops when Esc is pressed.
  ArchiveProgress progress(const char* what);

  std::string dos_, host_;
  ArchiveListing l_;
  std::vector<bool> tagged_;
  int current_ = 0, first_ = 0;
};

void ArchiveList::run() {
  for (;;) {
    draw();
    Input in = nextInput();
    if (in.wheel) {
      move(in.wheel * 3);
      continue;
    }
    if (in.clickRow) {
      int row = in.clickRow - kFirstRow;
      // A click on row 7 with first_ at 10 selects entry 12. Clicks on the frame, the heading or
      // the blank rows after the last entry change nothing.
      if (row >= 0 && row < kListRows && first_ + row < count()) current_ = first_ + row;
      continue;
    }
    if (in.is(keys::kEsc)) return;
    if (in.is(keys::kEnter)) {
      view();
      continue;
    }
    if (in.is(' ')) {
      // current_ is 0 even in an empty list, hence the test before indexing. The bar then moves
      // down, so repeated presses tag a run of entries.
      if (count()) tagged_[static_cast<size_t>(current_)] = !tagged_[static_cast<size_t>(current_)];
      move(1);
      continue;
    }
    // Keys without a character arrive as a zero byte followed by a code; the cast keeps codes
    // above 127 from turning negative.
    if (in.key.size() == 2 && in.key[0] == '\0') {
      switch (static_cast<unsigned char>(in.key[1])) {
        case keys::kUp:
          move(-1);
          break;
        case keys::kDown:
          move(1);
          break;
        case keys::kPgUp:
          move(-kListRows);
          break;
        case keys::kPgDn:
          move(kListRows);
          break;
        case keys::kHome:
          // Moving by the whole count goes past either end from anywhere, and move() clamps it to
          // the first or last entry.
          move(-count());
          break;
        case keys::kEnd:
          move(count());
          break;
        default:
          ERRBEEP();
          break;
      }
      continue;
    }
    switch (in.letter()) {
      case 'V':
        view();
        break;
      case 'A': {
        // One untagged entry is enough to tag them all; only when every entry is tagged does the
        // key clear them.
        bool any = std::find(tagged_.begin(), tagged_.end(), false) != tagged_.end();
        std::fill(tagged_.begin(), tagged_.end(), any);
        break;
      }
      case 'E':
        extract();
        break;
      case 'T':
        test();
        break;
      default:
        ERRBEEP();
        break;
    }
  }
}

// Changes the current entry and scrolls just far enough to keep it visible: with first_ at 0,
// moving to entry 17 makes first_ 1. An empty list returns early because the clamp's upper bound
// would be -1.
void ArchiveList::move(int delta) {
  if (!count()) return;
  current_ = std::clamp(current_ + delta, 0, count() - 1);
  if (current_ < first_) first_ = current_;
  if (current_ >= first_ + kListRows) first_ = current_ - kListRows + 1;
}

void ArchiveList::draw() {
  MOUSEOFF();
  drawTitleLine(dos_);
  DRAWBOX(kBoxTop, 1, kBoxBottom, 80, 1, 14, 1, "");
  DIVIDER(kHeadRow + 1, 1, kHeadRow + 1, 80, horizontalDividerFor(1), 14, 1);
  DIVIDER(kTotalRow - 1, 1, kTotalRow - 1, 80, horizontalDividerFor(1), 14, 1);
  char heading[128];
  std::snprintf(heading, sizeof heading, kRowFormat, ' ', ' ', "Name", "Size", "Packed", "Ratio",
                "Date", "Time");
  FASTPRNT(heading, kHeadRow, 2, kTagAttr);
  for (int r = 0; r < kListRows; ++r) {
    int i = first_ + r;
    // Rows past the last entry are still printed, as blanks, so that the whole list area is
    // repainted.
    std::string text(78, ' ');
    int attr = kBoxAttr;
    if (i < count()) {
      const ArchiveEntry& e = l_.entries[static_cast<size_t>(i)];
      text = entryRow(e, tagged_[static_cast<size_t>(i)]);
      if (tagged_[static_cast<size_t>(i)]) attr = kTagAttr;
      // Set after the tag colour so that the bar wins on a tagged entry, whose mark in the row
      // still shows the tag.
      if (i == current_) attr = kBarAttr2;
    }
    FASTPRNT(text, kFirstRow + r, 2, attr);
  }
  int64_t size = 0, packed = 0;
  size_t tags = 0;
  for (size_t i = 0; i < l_.entries.size(); ++i) {
    size += l_.entries[i].size;
    // Unknown packed sizes (-1) count as nothing instead of lowering the sum.
    packed += std::max<int64_t>(l_.entries[i].packed, 0);
    tags += tagged_[i];
  }
  // A compressed stream's packed size is the archive file's.
  if (l_.solid || packed == 0) packed = static_cast<int64_t>(l_.fileSize);
  std::string total = " " + withCommas(static_cast<uint64_t>(count())) + " entries  " +
                      withCommas(static_cast<uint64_t>(size)) + " bytes  " +
                      withCommas(static_cast<uint64_t>(packed)) + " packed  " +
                      ratioText(size, packed);
  if (tags) total += "  " + withCommas(static_cast<uint64_t>(tags)) + " tagged";
  std::string format = l_.format.substr(0, 24) + " ";
  // The format name, cut to 24 characters plus a blank, sits at the right edge; the totals are
  // padded or cut to what remains. A 14-character name leaves them 63 columns.
  total = (total + std::string(78, ' ')).substr(0, 78 - format.size()) + format;
  FASTPRNT(total, kTotalRow, 2, kBoxAttr);
  drawKeyLine(kKeys);
  MOUSEON();
}

// The callback carries its own copy of next, starting at 0, so the first call draws at once and
// later ones redraw no sooner than 50 ms apart. Esc is looked for on every call, before that
// check. Other keys pressed meanwhile are read and dropped.
ArchiveProgress ArchiveList::progress(const char* what) {
  int64_t next = 0;
  return [this, what, next](size_t done, size_t total) mutable {
    Machine& m = pc();
    Key k = m.inkey();
    if (k.size() == 1 && k[0] == keys::kEsc) return false;
    if (nowMs() >= next) {
      // done counts finished entries, so one more is the number of the entry being worked on. A
      // total of 0 leaves out the "of" part.
      std::string line = std::string(what) + " " + withCommas(static_cast<uint64_t>(done + 1));
      if (total) line += " of " + withCommas(static_cast<uint64_t>(total));
      drawKeyLine(line + "...  Esc stops");
      m.present();
      next = nowMs() + kProgressMs;
    }
    return true;
  };
}

// Copies the entry into a temporary directory, makes that directory a drive and opens the copy
// through its DOS path. The copy has a fixed name, so the stored one, which may be long or contain
// directories, need not be valid in DOS.
void ArchiveList::view() {
  if (!count()) return;
  const ArchiveEntry& e = l_.entries[static_cast<size_t>(current_)];
  if (e.dir) return ERRBEEP();
  if (e.encrypted) return showMessage({e.path + " is protected by a password."});
  TempDir tmp("crvav");
  int letter = freeLetter();
  if (tmp.path().empty() || letter < 0) return showMessage({"No room for a temporary copy."});
  std::string error;
  if (!extractOne(host_, static_cast<size_t>(current_), tmp.path() + "/ENTRY.DAT", error))
    return showMessage({"The entry cannot be read.", e.path, error});
  // Declared after tmp and so destroyed before it: the extra drive is gone by the time the
  // directory behind it is.
  ExtraDrive drive(letter, tmp.path());
  std::string dosPath = std::string(1, static_cast<char>('A' + letter)) + ":\\ENTRY.DAT";
  if (int rc = VIEWFILE(dosPath, e.path); rc != 0) showMessage({viewErrorText(rc), e.path});
}

void ArchiveList::extract() {
  std::vector<size_t> chosen;
  // With nothing tagged, chosen stays empty, which extractArchive takes as all entries; the entry
  // under the bar plays no part.
  for (size_t i = 0; i < tagged_.size(); ++i)
    if (tagged_[i]) chosen.push_back(i);
  std::string what =
      chosen.empty()
          ? "all " + withCommas(static_cast<uint64_t>(count())) + " entries"
          : "the " + withCommas(static_cast<uint64_t>(chosen.size())) + " tagged entries";
  std::string typed;
  if (!promptLine(kKeyRow, " Extract " + what + " into: ", typed) || typed.empty()) return;
  Resolved r;
  if (!resolveDos(typed, r) || !r.device.empty()) return showMessage({"Path not found", typed});
  if (r.exists && !r.isDir) return showMessage({"Not a directory", r.dos});
  if (!r.exists) {
    drawKeyLine(r.dos + " does not exist. Make it? (Y/N)");
    Input in;
    // Input that carries no key is passed over; the first key decides, and anything but Y gives
    // up.
    do in = nextInput();
    while (in.key.empty());
    if (in.letter() != 'Y') return;
    if (int rc = drives().makeDir(r.dos); rc != doserr::kOk)
      return showMessage({"Unable to create directory", r.dos, dosErrorText(rc)});
  }
  // Called for a name that already exists in the destination. Long names keep their end: 50
  // characters become "..." and the last 37. Keys other than Y, N, A and Esc are ignored, so the
  // question stays until it is answered.
  auto ask = [&](const std::string& name) {
    std::string shown = name.size() > 40 ? "..." + name.substr(name.size() - 37) : name;
    drawKeyLine(shown + " exists. Replace it? Y)es N)o A)ll Esc");
    for (;;) {
      Input in = nextInput();
      if (in.is(keys::kEsc)) return Overwrite::Stop;
      switch (in.letter()) {
        case 'Y':
          return Overwrite::Yes;
        case 'N':
          return Overwrite::No;
        case 'A':
          return Overwrite::All;
        default:
          break;
      }
    }
  };
  ExtractReport rep = extractArchive(host_, chosen, r.host, ask, progress("Extracting"));
  drawKeyLine(kKeys);  // the progress is over: the list's keys again under the report
  std::vector<std::string> lines = {
      std::to_string(rep.extracted) + " extracted into " + r.dos + ", " +
      std::to_string(rep.refused) + " refused, " + std::to_string(rep.skipped) + " kept, " +
      std::to_string(rep.failed) + " failed" + (rep.stopped ? ", stopped" : "")};
  // At most 14 reasons are listed: 20 of them give 14 lines and "... and 6 more".
  for (size_t i = 0; i < rep.lines.size() && i < 14; ++i) lines.push_back(rep.lines[i]);
  if (rep.lines.size() > 14)
    lines.push_back("... and " + std::to_string(rep.lines.size() - 14) + " more");
  // Entries kept because the user said no do not count as trouble here; only refused and failed
  // ones do.
  showMessage(lines, rep.refused + rep.failed > 0);
}

void ArchiveList::test() {
  std::vector<std::string> problems;
  bool ok = testArchive(host_, l_.entries.size(), problems, progress("Testing"));
  drawKeyLine(kKeys);  // the progress is over: the list's keys again under the report
  if (ok)
    return showMessage(
        {"No errors found in " + withCommas(static_cast<uint64_t>(count())) + " entries."}, false);
  // testArchive returns false both for errors and for a stop, so an empty problem list is what
  // tells a stop. A pass stopped after a problem was found is reported as errors.
  std::vector<std::string> lines = {problems.empty() ? "The test was stopped."
                                                     : "The archive has errors:"};
  for (size_t i = 0; i < problems.size() && i < 14; ++i) lines.push_back(problems[i]);
  showMessage(lines);
}

}  // namespace

// Builds one list row of exactly 78 characters. A name over 28 characters keeps its last 25 behind
// "...", so the file name survives rather than the leading directories. A time of zero or less
// leaves date and time blank; others are shown in local time.
std::string entryRow(const ArchiveEntry& e, bool tagged) {
  std::string name = e.path;
  if (name.size() > 28) name = "..." + name.substr(name.size() - 25);
  char date[16] = "", time[8] = "";
  if (e.mtime > 0) {
    struct tm t {};
    localtime_r(&e.mtime, &t);
    std::strftime(date, sizeof date, "%m-%d-%Y", &t);
    std::strftime(time, sizeof time, "%H:%M", &t);
  }
  std::string size = e.dir ? "<DIR>" : withCommas(static_cast<uint64_t>(e.size));
  std::string packed = e.dir || e.packed < 0 ? "" : withCommas(static_cast<uint64_t>(e.packed));
  char row[128];
  // The strings made inside this call last until the whole statement ends, so their c_str()
  // pointers are still valid while snprintf reads them.
  std::snprintf(row, sizeof row, kRowFormat, tagged ? '\xFB' : ' ', e.encrypted ? '*' : ' ',
                name.c_str(), size.c_str(), packed.c_str(),
                e.dir ? "" : ratioText(e.size, e.packed).c_str(), date, time);
  std::string out = row;
  out.resize(78, ' ');
  return out;
}

const CompanionInfo& archiveViewInfo() {
  static const CompanionInfo info{
      "crvav",
      "Archive Viewer",
      {
          "ARCHIVE VIEWER",
          "",
          "Up, Down, PgUp, PgDn, Home, End   move through the list",
          "Space   tag or untag the entry      A   tag or untag all",
          "Enter   view the entry (V too)",
          "E       extract the tagged entries, or all, into a directory",
          "T       test the archive: read every entry and check it",
          "Esc     back to the desktop",
          "",
          "Entries marked * are protected by a password. Extraction never",
          "writes outside the directory given, and asks before it replaces",
          "a file that is there.",
      }};
  return info;
}

void VIEWARC(const std::string& dosPath) {
  Resolved r;
  if (!resolveDos(dosPath, r) || !r.exists) return showMessage({"File not found", dosPath});
  if (!r.device.empty() || r.isDir) return showMessage({"Not an archive file", r.dos});
  ArchiveListing listing;
  std::string error;
  // Put on the screen before the reading starts, as a large archive can take a while.
  drawKeyLine("Reading the archive...");
  pc().present();
  bool ok = listArchive(r.host, listing, error);
  // Failure with some entries read still opens the list, after a warning; only failure with none
  // ends here.
  if (!ok && listing.entries.empty())
    return showMessage({"Not an archive this viewer can read", r.dos, error});
  if (!ok)
    showMessage({"The archive is damaged; the entries before the damage are listed.", error});
  ArchiveList list(r.dos, r.host, std::move(listing));
  list.run();
}

void CRVAV(const std::string& tail) {
  std::string path = tail;
  // A tail of blanks only finds no other character, so everything is erased; the next line then
  // gets npos, whose + 1 wraps to 0, and erasing from 0 leaves the empty string empty.
  path.erase(0, path.find_first_not_of(' '));
  path.erase(path.find_last_not_of(' ') + 1);
  if (path.empty()) {
    // The shell's file selector; giving it up goes back to the desktop.
    try {
      pickFiles();
    } catch (const Restart&) {
      returnToShell();
    }
    std::string dir = pickedDir();
    // Only the name at index 1 is opened, however many were picked. Without a name or a directory,
    // path stays empty and the message below explains what to do.
    if (!PICKNAMES[1].empty() && !dir.empty()) path = pickedPath(dir, PICKNAMES[1]);
    clearWork();
    if (path.empty()) {
      showMessage(
          {"No archive was tagged.", "Tag the archive with the Space bar, then press Enter."});
      returnToShell();
    }
  }
  VIEWARC(path);
  returnToShell();
}

}  // namespace crv
