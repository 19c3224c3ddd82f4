/*
 * Asks for a directory, turns the answer into a full pattern, reads the matching entries into a
 * table and lets the user browse or tag them. FILESPEC carries the state: it first holds the typed
 * answer, then the pattern that specDrive, READDIR and pinRows work from, so listPattern has to
 * run before these last two. runSelector leaves the tagged rows in PICKNAMES and pickedPins, while
 * DIRSCAN2 only shows its list. Paths that give up restart the shell from inside a helper and do
 * not come back to the caller.
 */
#include "kit/dirscan1.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "kit/dialog.h"
#include "kit/hardware.h"
#include "kit/listing.h"
#include "kit/mouse.h"
#include "kit/restart.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "util/drives.h"
#include "util/filelist.h"
#include "util/parsefsp.h"
#include "util/readdir.h"
#include "util/showtims.h"

namespace crv {

std::string FILESPEC;
std::array<std::string, 256> PICKNAMES;
std::array<Pin, 256> pickedPins;

namespace {

constexpr int kTableRows = 255;

char upperLetter(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The drive letter FILESPEC names, upper-cased; 0 when it names none.
char specDrive() {
  std::string drive(1, ' '), path(64, ' '), name(12, ' ');
  int hasDrive = 0, pathLen = 0, nameLen = 0;
  PARSEFSP(FILESPEC, drive, hasDrive, path, pathLen, name, nameLen);
  return hasDrive ? upperLetter(drive[0]) : 0;
}

// Every letter but A is taken as the second floppy, so callers test for A or B first.
bool floppyReady(char letter) {
  return DRIVEREADY(letter == 'A' ? 0 : 1) != 0;
}

// A letter of 0, from a FILESPEC without a drive, is passed on as an empty drive string.
uint64_t freeBytes(char letter) {
  std::string drive = letter ? std::string(1, letter) + ":" : std::string();
  uint64_t total = 0, free = 0, used = 0;
  DRVFREE(drive, total, free, used);
  return free;
}

void printCountAt(int row, int col, long long n, std::string_view word) {
  Console& con = pc().console;
  con.locate(row, col);
  con.printNumber(n);
  con.print(word);
}

// The names of the tagged rows, in list order, into PICKNAMES from entry 1.
//
// Each row's name pinned to the entry it named when the list was read:
// what the user sees and tags.
std::vector<Pin> pinRows(const DirTable& table, int count) {
  // Row numbers start at 1, so pin 0 stays blank and the vector has one element more than the
  // count.
  std::vector<Pin> pins(static_cast<size_t>(std::max(count, 0)) + 1);
  // Keeps everything up to the last separator: "C:\WORK\*.*" gives "C:\WORK\", to which each name
  // is added without its padding.
  const std::string dir = FILESPEC.substr(0, FILESPEC.find_last_of("\\/") + 1);
  for (int i = 1; i <= count && i <= kTableRows; ++i)
    drives().pin(dir + unpadded(table[static_cast<size_t>(i)][kDirName]),
                 pins[static_cast<size_t>(i)]);
  return pins;
}

// The names of the tagged rows, with their pins.
void collectTagged(const DirTable& table, int count, const std::string& tags,
                   const std::vector<Pin>& pins) {
  // Tags count from 0 and rows from 1, so row 3 is tagged by tags[2]; rows beyond the end of the
  // string count as untagged. The name and its pin share one index, which keeps the two arrays
  // parallel. With rows 2 and 5 tagged, they land in entries 1 and 2.
  size_t next = 1;
  for (int i = 1; i <= count && i <= kTableRows; ++i)
    if (static_cast<size_t>(i) <= tags.size() && tags[static_cast<size_t>(i - 1)] == '1') {
      pickedPins[next] = pins[static_cast<size_t>(i)];
      PICKNAMES[next++] = table[static_cast<size_t>(i)][kDirName];
    }
}

}  // namespace

std::string unpadded(std::string_view name) {
  size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

// With C:\TEMP current on C:, "C:WORK" becomes "C:\TEMP\WORK\*.*", "C:\WORK" becomes "C:\WORK\*.*"
// and "C:" becomes "C:\TEMP\*.*".
std::string listPattern(const std::string& answer) {
  std::string drive;
  std::string rest = answer;
  if (answer.size() >= 2 && answer[1] == ':') {
    drive = answer.substr(0, 2);
    rest = answer.substr(2);
  } else {
    CURDRIVE(drive);
  }
  std::string dir;
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    dir = drive + rest;
  } else {
    // Relative to the drive's current directory, as DOS takes "C:WORK".
    dir = drive;
    // CURDIR takes the drive in dir and replaces it with that drive's current directory.
    CURDIR(dir);
    if (dir.empty()) dir = drive + "\\";  // an invalid drive: it lists nothing
    if (!rest.empty()) {
      // A root such as "C:\" already ends in a separator and must not get a second one.
      if (dir.back() != '\\') dir += '\\';
      dir += rest;
    }
  }
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir + "*.*";
}

// Differs from abandon in showing the pointer again before the restart, since the selectors hide
// it before they ask.
void giveUp(int top, int left, int bottom, int right, std::initializer_list<std::string_view> lines,
            double seconds) {
  messageBox(top, left, bottom, right, lines);
  pauseFor(seconds);
  clearWorkArea();
  MOUSEON();
  RESTART();
}

void floppyNotReady(char letter) {
  std::string message = std::string(1, letter) + ": drive isn't ready. Please check it.";
  giveUp(3, 10, 5, 70, {message});
}

void FLOPPYCHK() {
  char letter = specDrive();
  if (letter != 'A' && letter != 'B') return;
  if (floppyReady(letter)) return;
  floppyNotReady(letter);
}

void runSelector(const SelectorForm& form) {
  Console& con = pc().console;
  // Cleared first, so that names and pins of an earlier, longer selection cannot remain behind the
  // new ones.
  PICKNAMES.fill(std::string());
  pickedPins.fill(Pin{});
  DirTable table = makeDirTable(kTableRows);
  MOUSEOFF();
  messageBox(4, 11, 8, 68, {"Enter a drive\\directory :", form.example});
  FILESPEC = askLine(7, 14);
  // Runs on the raw answer, before listPattern asks for the drive's current directory and READDIR
  // reads the disk.
  if (form.floppyCheck) FLOPPYCHK();
  if (FILESPEC.empty() && !form.emptyIsCurrent) {
    WIPE(4, 7, 11, 68, kDlgBg);
    say("The drive & directory must be entered.", 5);
    pauseFor(3);
    clearWorkArea();
    MOUSEON();
    RESTART();
  }
  FILESPEC = listPattern(FILESPEC);
  char drive = specDrive();

  clearWorkArea();
  int count = 0;
  READDIR(FILESPEC, table, "RHSAN", count);
  if (count > kTableRows)
    giveUp(4, 19, 7, 61, {"This directory has over 255 entries", "and cannot be shown."});
  if (count == 0) giveUp(4, 20, 6, 61, {"This directory has no entries in it."});
  // Pinned before the list is shown, so that a file replaced while the user is still tagging is
  // not taken for the one listed.
  const std::vector<Pin> pins = pinRows(table, count);

  WIPE(2, 8, 1, 80, kDlgBg);
  con.color(kDlgFg, kDlgBg);
  int countRow = 6;
  if (count == 1) {
    printCountAt(countRow, 36, count, "entry");
  } else {
    // The count sits below the list until it would pass jumpAbove, then stays on lastCountRow.
    // With both at 22, 17 entries put it on row 22, and so do 18 or more.
    countRow = count + 5 > form.jumpAbove ? form.lastCountRow : count + 5;
    printCountAt(countRow, 35, count, "entries");
  }
  say(Console::numberText(static_cast<long long>(freeBytes(drive))) + " bytes free", countRow + 1);

  int selected = 0;
  // FILELIST gets its mode in this string and hands the tags back in it, one character a row with
  // '1' for tagged.
  std::string tags = "Y";
  FILELIST(2, 10, kDlgFg, kDlgFg, kDlgBg, 2, 3, 17, table, selected, tags);
  collectTagged(table, count, tags, pins);

  con.color(kDlgFg, kDlgBg);
  clearWorkArea();
  if (form.showTitle) SHOWTITLE();
  MOUSEON();
}

void DIRSCAN1() {
  runSelector({"(example:  C:\\TEMP)", true, true, 22, 22, false});
}

void DIRSCAN2() {
  Console& con = pc().console;
  DirTable table = makeDirTable(kTableRows);
  MOUSEOFF();
  messageBox(4, 20, 8, 61, {"What directory do you wish to view?", "(example:  C:\\TEMP)"});
  FILESPEC = askLine(7, 22);

  char drive = specDrive();
  if (drive == 'A' || drive == 'B') {
    // A diskette is always listed from its root, whatever path was typed.
    FILESPEC = std::string(1, drive) + ":\\*.*";
    if (!floppyReady(drive)) floppyNotReady(drive);
  } else {
    FILESPEC = listPattern(FILESPEC);
    // Read again because the typed answer may have had no drive letter; the pattern now holds the
    // current drive's.
    drive = specDrive();
  }

  clearWorkArea();
  int count = 0;
  READDIR(FILESPEC, table, "DRHSAN", count);
  if (count == 0) giveUp(4, 20, 6, 61, {"This directory has no entries in it."});
  // Unlike the selector, this returns to the caller without a restart, so it has to show the
  // pointer itself.
  if (count > kTableRows) {
    messageBox(4, 19, 7, 61, {"The directory has over 255 entries", "and cannot be shown."});
    pauseFor(2);
    clearWorkArea();
    MOUSEON();
    return;
  }

  con.color(kDlgFg, kDlgBg);
  // Ten entries put the count on row 16; from 16 entries on it stays on row 22, with the free
  // space on row 23.
  int countRow = std::min(count + 6, 22);
  printCountAt(countRow, 50, count, "entries");
  con.locate(countRow + 1, 45);
  con.printNumber(static_cast<long long>(freeBytes(drive)));
  con.print("bytes free");

  int selected = 0;
  std::string tags = "N";
  FILELIST(3, 30, kDlgFg, kDlgFg, kDlgBg, 2, 2, 17, table, selected, tags);

  con.color(kDlgFg, kDlgBg);
  clearWorkArea();
  MOUSEON();
}

}  // namespace crv
