/*
 * Brackets a directory dialogue on screen: openDialogue() hides the pointer before it draws, and
 * endDialogue() clears before showing it again.
 */
#include "dirops/dirdlg.h"

#include "platform/machine.h"
#include "shell/dialog.h"
#include "shell/mouse.h"
#include "shell/wipe.h"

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
