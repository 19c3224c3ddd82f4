/*
 * Leads the user through one change of the current drive's volume label in a box over the desktop.
 * It shows the present label and serial number, asks until checkLabel() accepts an answer, and
 * asks again before deleting a label. Then it stores the label if it differs, and tells the
 * outcome before a last key ends it.
 */
#include "companions/volume/crvrv.h"

#include "companions/frame/frame.h"
#include "kit/dialog.h"
#include "platform/dos/dos.h"
#include "platform/host/volume.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"

namespace crv {

namespace {

constexpr int kTop = 7, kBottom = 16, kLeft = 12, kRight = 68;

void blankLine(int row) {
  FASTPRNT(std::string(kRight - kLeft - 1, ' '), row, kLeft + 1, makeAttr(kDlgFg, kDlgBg));
}

void waitKey() {
  say("Press any key to continue.", kBottom - 1);
  // Drops keys typed ahead, which would otherwise dismiss the outcome before it could be read.
  pc().keyboard.flush();
  pc().waitKey();
}

}  // namespace

void CRVRV(const std::string&) {
  Machine& m = pc();
  Dos& dos = *m.dos;
  const int n = dos.currentDrive();
  const Drive* d = dos.drive(n);
  // Leaves before anything is drawn or saved.
  if (!d) return;
  // The box stands over the desktop, whose screen this program starts on;
  // the desktop redraws only its bar afterwards, so what the box covered
  // is put back when it ends.
  ScreenKeeper desktop;
  dialogBox(kTop, kLeft, kBottom, kRight);
  say(d->label.empty() ? std::string("Volume in drive ") + d->letter + " has no label"
                       : std::string("Volume in drive ") + d->letter + " is " + d->label,
      kTop + 1);
  say("Volume Serial Number is " + volumeSerial(*d), kTop + 2);
  std::string label, error;
  for (;;) {
    blankLine(kTop + 4);
    blankLine(kTop + 5);
    say("Volume label (11 characters, ENTER for none)?", kTop + 4);
    std::string typed = askLine(kTop + 5, kLeft + 22);
    if (checkLabel(typed, label, error)) break;
    // The loop blanks only the question and answer rows, so the last error stays readable during
    // the next try and is wiped here before a new one.
    blankLine(kTop + 6);
    say(error, kTop + 6, kBadFg);
  }
  blankLine(kTop + 6);
  bool change = true;
  if (label.empty() && !d->label.empty()) {
    say("Delete current volume label (Y/N)?", kTop + 6);
    Key k;
    // The size is tested first, so k[0] is read only from a key of one character.
    do k = m.waitKey();
    while (k.size() != 1 || std::string("YyNn").find(k[0]) == std::string::npos);
    change = k[0] == 'Y' || k[0] == 'y';
    blankLine(kTop + 6);
  } else if (label == d->label) {
    // The same label again, or none for a drive without one, needs no storing.
    change = false;
  }
  if (change && !storeLabel(d->letter, label, error)) {
    say("The label was not changed:", kTop + 6, kBadFg);
    // Cut to 53 characters to stay inside the box.
    say(error.substr(0, kRight - kLeft - 3), kTop + 7, kBadFg);
  } else if (change) {
    say(label.empty() ? "The volume label is deleted." : "The volume label is now " + label + ".",
        kTop + 6, kGoodFg);
  } else {
    say("The volume label stays as it was.", kTop + 6);
  }
  waitKey();
}

}  // namespace crv
