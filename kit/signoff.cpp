#include "kit/clrscr.h"
#include "kit/miscops.h"
#include "kit/mouse.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "util/center.h"

namespace crv {

namespace {

// A key ends the pause early and is used up by it, so that the next pause
// waits its full time again.
void signoffPause() {
  Machine& m = pc();
  m.pause(2);
  while (!m.inkey().empty()) {
  }
}

}  // namespace

void SIGNOFF() {
  Console& con = pc().console;
  con.color(1, 7);
  CLRSCR(13, " ");
  CENTER("Corvelle  Version 3.10", 10);
  CENTER("Copyright (c) 1992-2026 the Corvelle developers.", 12);
  CENTER("All rights reserved.", 13);
  CENTER("Thank you for using Corvelle.", 15);
  signoffPause();

  con.color(14, 1);
  CLRSCR(14, "\xEC");  // infinity sign
  con.color(0, 7);
  CENTER(" \xF9 Corvelle \xF9 ", 13);  // bullet operators on both sides
  con.color(7, 0);
  signoffPause();

  con.color(7, 0);
  CLRSCR(7, " ");
  MOUSEOFF();
  pc().present();
  throw ProgramExit{0};
}

}  // namespace crv
