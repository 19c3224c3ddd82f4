/*
 * Brackets a directory dialogue: the pointer is hidden before any drawing and returns once the
 * work area is cleared.
 */
#include "commands/dirops/dirdlg.h"

#include "kit/dialog.h"
#include "kit/mouse.h"
#include "kit/wipe.h"
#include "platform/pc/machine.h"

namespace crv {

void openDialogue(int top, int left, int bottom, int right) {
  MOUSEOFF();
  pc().console.color(kDlgFg, kDlgBg);
  clearWorkArea();
  dialogBox(top, left, bottom, right);
}

void endDialogue() {
  clearWorkArea();
  MOUSEON();
}

}  // namespace crv
