#include "commands/disk/radio.h"

#include <string>

#include "kit/dialog.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"
#include "util/drives.h"
#include "util/util5.h"

namespace crv {

namespace {

// Left border column of each letter box; the letter sits three columns in.
constexpr int kLetterBoxLeft[] = {12, 22, 32, 42, 52, 62};

}  // namespace

void DRIVEPICK() {
  dialogBox(12, 10, 17, 70);
  say("Available Drives", 11);
  say("Press The Corresponding Letter", 19);
  for (int left : kLetterBoxLeft) DRAWBOX(13, left, 15, left + 6, 8, kDlgFg, kDlgBg, "");
  std::string drives;
  VALDDRIV(drives);
  // Only six boxes: further drives can still be typed.
  for (size_t i = 0; i < drives.size() && i < std::size(kLetterBoxLeft); ++i)
    PRINTAT(14, kLetterBoxLeft[i] + 3, kDlgFg, kDlgBg, std::string(1, drives[i]));
}

Key DRIVEASK() {
  clearWorkArea();
  DRIVEPICK();
  Key key = pc().waitKey();
  if (key == "\r" || key == "\xff") {
    dialogBox(3, 21, 6, 61);
    say("A drive letter must be entered", 4);
    say("or you can not format a drive.", 5);
    pauseFor(3);
    clearWorkArea();
  }
  return key;
}

}  // namespace crv
