/*
 * Sends show (1) and hide (2) calls to pc().mouse; arguments go by reference, so MOUSEON sets them
 * afresh on each pass.
 */
#include "kit/mouse.h"

#include "platform/pc/machine.h"

namespace crv {

void MOUSECALL(int& fn, int& b, int& c, int& d) {
  pc().mouse.call(fn, b, c, d);
}

void MOUSEON() {
  for (int i = 0; i < 3; ++i) {
    int fn = 1, b = 0, c = 0, d = 0;
    MOUSECALL(fn, b, c, d);
  }
}

void MOUSEOFF() {
  int fn = 2, b = 0, c = 0, d = 0;
  MOUSECALL(fn, b, c, d);
}

}  // namespace crv
