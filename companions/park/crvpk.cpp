/*
 * Goes through the drive numbers 0 to 25, parks each drive that exists and shows its result on a
 * line, then sums up whether all of them were parked and waits for a key or a click.
 */
#include "companions/park/crvpk.h"

#include "kit/dialog.h"
#include "platform/dos/dos.h"
#include "platform/dos/park.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

const CompanionInfo& parkInfo() {
  static const CompanionInfo info{
      "crvpk",
      "Park Drive",
      {"Park Drive", "", "Everything written to the drives is put on the disk,",
       "so that the computer can be switched off safely.", "Any key goes back to Corvelle."}};
  return info;
}

void CRVPK(const std::string&) {
  Machine& m = pc();
  clearWork();
  m.console.showCursor(false);
  drawKeyLine("F1 Help");
  int row = 6;
  DRAWBOX(4, 14, 20, 66, 4, kDlgFg, kDlgBg, " Park Drive ");
  bool allParked = true;
  for (int n = 0; n < 26 && m.dos; ++n) {
    const Drive* d = m.dos->drive(n);
    if (!d) continue;
    std::string line = std::string("Drive ") + d->letter + ":  ";
    FASTPRNT(line + "parking ...", row, 17, makeAttr(kDlgFg, kDlgBg));
    m.present();
    std::string error;
    bool ok = parkDrive(*d, error);
    // A floppy without its medium has nothing to put on a disk.
    if (!ok && d->kind == DriveKind::Floppy && !m.dos->driveReady(n))
      ok = true, error = "no diskette";
    allParked = allParked && ok;
    line += ok ? (error.empty() ? "parked" : error) : "not parked: " + error;
    line.resize(46, ' ');
    FASTPRNT(line, row, 17, makeAttr(ok ? 15 : kBadFg, kDlgBg));
    // Rows 6 to 16 hold eleven drives; later ones share row 16, while allParked still remembers a
    // failure whose line was overwritten.
    if (row < 16) ++row;
  }
  say(allParked ? "The drives are parked." : "Not every drive could be parked.", 17,
      allParked ? kGoodFg : kBadFg);
  say(allParked ? "You may now switch off the computer." : "Do not switch off the computer yet.",
      18);
  drawKeyLine("Any key returns to Corvelle");
  // Keys pressed during the parking are dropped, so they cannot close the screen before its result
  // is read.
  m.keyboard.flush();
  for (;;) {
    Input in = nextInput();
    if (!in.key.empty() || in.clickRow) break;
  }
}

}  // namespace crv
