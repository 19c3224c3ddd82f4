/*
 * Empties a diskette drive by moving the entries of its host directory into the trash, then offers
 * to store a new volume label. CRVFM repeats askDrive and formatDrive until the user declines
 * another round. formatDrive returns with nothing moved when the drive is unknown, fixed or not
 * ready, or when the answer is no. The names are read once, before the question, and that same
 * list is both shown and moved.
 */
#include "companions/format/crvfm.h"

#include <cctype>
#include <cstdio>

#include "kit/dialog.h"
#include "platform/dos/dos.h"
#include "platform/host/volume.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "platform/trash/trash.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kTop = 3, kBottom = 22, kLeft = 8, kRight = 72;
constexpr int kListRows = 10;

void row(int r, const std::string& text, int fg = kDlgFg) {
  // The box has 63 columns inside its frame (9 to 71): a blank, at most 61 characters of text, and
  // padding that wipes what the row held before.
  std::string line = " " + text.substr(0, kRight - kLeft - 3);
  line.resize(static_cast<size_t>(kRight - kLeft - 1), ' ');
  FASTPRNT(line, r, kLeft + 1, makeAttr(fg, kDlgBg));
}

void frame() {
  DRAWBOX(kTop, kLeft, kBottom, kRight, 4, kDlgFg, kDlgBg, " Format Drive ");
}

// A yes or no typed (or Esc for no).
bool yes() {
  // Other keys, clicks and the wheel are passed over; only Y, N or Esc ends the wait.
  for (;;) {
    Input in = nextInput();
    if (in.is(keys::kEsc)) return false;
    int l = in.letter();
    if (l == 'Y' || l == 'N') return l == 'Y';
  }
}

// The drive letter the user picks; 0 when Esc gives up.
char askDrive() {
  for (;;) {
    frame();
    row(kTop + 2, "Which diskette drive do you wish to format (A, B ...)?");
    row(kTop + 3, "Esc returns to Corvelle.");
    drawKeyLine("F1 Help  a drive letter  Esc Quit");
    Input in = nextInput();
    if (in.is(keys::kEsc)) return 0;
    int l = in.letter();
    // letter() also returns digits, which are no drive letters.
    if (l >= 'A' && l <= 'Z') return static_cast<char>(l);
  }
}

// Formats one diskette; false when the user gave up at a question.
void formatDrive(char letter) {
  Machine& m = pc();
  Dos& dos = *m.dos;
  const int n = letter - 'A';
  const Drive* d = dos.drive(n);
  frame();
  if (!d) {
    row(kTop + 2, "Invalid drive specification", kBadFg);
    showMessage({"Invalid drive specification", std::string("There is no drive ") + letter + ":."});
    return;
  }
  // This test must stay ahead of the moves below: a fixed disk's root is a directory of the user's
  // own, and the loop would empty it.
  if (d->kind != DriveKind::Floppy) {
    showMessage({std::string("Drive ") + letter + ": is a fixed disk.",
                 "Format Drive formats diskette drives only: the files of a fixed",
                 "disk are your own directories and are never emptied here."});
    return;
  }
  if (!dos.driveReady(n)) {
    showMessage({std::string("Drive ") + letter + ": is not ready.",
                 "Insert a diskette (the drive's directory " + d->root + " is missing)."});
    return;
  }
  const std::string root = std::string(1, letter) + ":\\";
  std::vector<Dos::Name> names;
  dos.listNames(root, names);
  row(kTop + 1, d->label.empty() ? std::string("Volume in drive ") + letter + " has no label"
                                 : std::string("Volume in drive ") + letter + " is " + d->label);
  row(kTop + 2, names.empty()
                    ? std::string("The diskette is empty.")
                    : std::to_string(names.size()) +
                          (names.size() == 1 ? " entry is" : " entries are") + " on the diskette:");
  for (int i = 0; i < kListRows; ++i) {
    std::string text;
    if (i < static_cast<int>(names.size())) {
      const Dos::Name& e = names[static_cast<size_t>(i)];
      text = "   " + e.alias + (e.dir ? "  <DIR>" : "") + (e.host != e.alias ? "   " + e.host : "");
      // With 12 entries the first nine rows show names and the tenth says 3 more: 12 - 10 + 1,
      // because the entry this row would have shown is counted too.
      if (i == kListRows - 1 && names.size() > static_cast<size_t>(kListRows))
        text = "   ... and " + std::to_string(names.size() - kListRows + 1) + " more";
    }
    row(kTop + 3 + i, text, 15);
  }
  row(kTop + 14, "Everything on it goes into the desktop's trash.");
  row(kTop + 15, "Proceed with Format (Y/N)?");
  drawKeyLine("F1 Help  Y Format  N or Esc Keep the diskette as it is");
  if (!yes()) return;

  row(kTop + 15, std::string("Formatting drive ") + letter + ": ...");
  m.present();
  // names holds the whole listing, not just the rows shown. The first failure ends the loop:
  // entries before it are already in the trash, those after it stay on the diskette.
  for (const Dos::Name& e : names) {
    std::string why;
    if (!moveToTrash(d->root + "/" + e.host, &why)) {
      // The entries were moved by their host paths and not through dos, so its caches are dropped
      // on this exit as well as after a full run.
      dos.dropCaches();
      showMessage({"Format terminated: " + e.host + " could not be moved to the trash.", why,
                   "Nothing else was removed."});
      return;
    }
  }
  dos.dropCaches();
  frame();
  row(kTop + 2, "Format complete.", kGoodFg);
  DiskFree f;
  if (dos.freeSpace(n, f) == doserr::kOk)
    row(kTop + 4, withCommas(f.totalClusters * f.sectorsPerCluster * f.bytesPerSector) +
                      " bytes total disk space");
  // The question's own keys replace the ones of the Format question.
  drawKeyLine("F1 Help  Enter Store the label  Esc Keep the old label");
  std::string label, error;
  for (;;) {
    std::string typed;
    row(kTop + 7, "");
    // Esc leaves the loop with the old label untouched, while Enter on an empty line goes on to
    // checkLabel with an empty text.
    if (!promptLine(24, " Volume label (11 characters, ENTER for none)? ", typed)) break;
    if (!checkLabel(typed, label, error)) {
      row(kTop + 7, error, kBadFg);
      continue;
    }
    // A label equal to the present one is not stored again. A failure to store is reported and
    // also ends the loop.
    if (label != d->label && !storeLabel(letter, label, error))
      showMessage({"The label was not stored:", error});
    break;
  }
  // promptLine leaves its row as typed, and row 24 lies below the box, so drawing the frame again
  // would not cover it.
  FASTPRNT(std::string(80, ' '), 24, 1, makeAttr(kDlgFg, kDlgBg));
}

}  // namespace

const CompanionInfo& formatInfo() {
  // Static, because callers get a reference and runCompanion keeps a pointer to the info it is
  // given.
  static const CompanionInfo info{
      "crvfm",
      "Format Drive",
      {"Format Drive", "", "Formats a diskette drive: everything on it is moved into",
       "the desktop's trash (so it can be taken back from there), then",
       "a new volume label can be given. Fixed disks are never formatted.", "",
       "A, B ...   the drive", "Y / N      proceed or keep the diskette",
       "Esc        back to Corvelle"}};
  return info;
}

void CRVFM(const std::string& tail) {
  std::string t = tail;
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  // The first character after the blanks answers the first question: a tail of " b:" gives B. The
  // cast keeps toupper defined for characters above 127.
  char given =
      t.size() >= 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(t[0]))) : 0;
  pc().console.showCursor(false);
  for (;;) {
    clearWork();
    char letter = given ? given : askDrive();
    // The tail counts for one round only; otherwise a further round would take the same drive
    // without asking.
    given = 0;
    if (!letter) return;
    formatDrive(letter);
    frame();
    row(kTop + 10, "Format another (Y/N)?");
    drawKeyLine("F1 Help  Y Another  N or Esc Back to Corvelle");
    if (!yes()) return;
  }
}

}  // namespace crv
