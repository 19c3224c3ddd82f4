#include "shell/menuslct.h"

#include "platform/machine.h"
#include "shell/crv10.h"
#include "shell/miscops.h"

namespace crv {

namespace {

// Exit: the sign-off starts from a clear yellow-on-blue screen.
[[noreturn]] void exitCommand() {
  MOUSEOFF();
  Console& con = pc().console;
  con.color(14, 1);
  con.resetScrollRegion();
  con.cls();
  SIGNOFF();
}

}  // namespace

void MENUSLCT(int menu, [[maybe_unused]] int item) {
  switch (menu) {
    case 9:
      exitCommand();
    default:
      break;
  }
}

}  // namespace crv
