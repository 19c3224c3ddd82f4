#include "dirops/dirdlg.h"

#include <cctype>

#include "platform/machine.h"
#include "shell/crv10.h"
#include "shell/dialog.h"
#include "shell/restart.h"
#include "shell/wipe.h"

namespace crv {

void openDialogue(int top, int left, int bottom, int right) {
  MOUSEOFF();
  pc().console.color(kDlgFg, kDlgBg);
  clearWorkArea();
  dialogBox(top, left, bottom, right);
}

void refuseInBox(int top, int bottom, int left, int right, std::string_view text, int row) {
  WIPE(top, bottom, left, right, kDlgBg);
  say(text, row);
  pauseFor(2);
  endDialogue();
  RESTART();
}

void endDialogue() {
  clearWorkArea();
  MOUSEON();
}

std::string upperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace crv
