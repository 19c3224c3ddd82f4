// The mouse driver model: the standard PC mouse interface's show/hide counter,
// button state, pixel position and per-button press/release counters. The
// backend feeds it from terminal mouse reports; the programs call it through
// call() with the driver's function numbers.
#pragma once

#include <cstdint>

namespace crv {

class MouseDriver {
 public:
  // Driver call: function number in fn, then b, c, d; results come back in the
  // same four values, as the registers AX, BX, CX, DX of the real interface.
  //   0 reset, 1 show, 2 hide, 3 status (b buttons, c x, d y),
  //   5 press info / 6 release info for button b (fn := buttons, b := count
  //   since the last call, which resets it, c/d := position of the last one).
  void call(int& fn, int& b, int& c, int& d);

  // Fed by the backend: a text cell (1-based) and the buttons now down.
  void report(int row, int col, int buttons);
  // Fed by the backend: the terminal lost the release of buttons it had
  // reported down; only stillDown stay down, and no release is counted.
  void lose(int stillDown) { buttons_ &= stillDown; }

  // Fed by the backend: wheel notches, negative away from the user (up).
  void wheel(int notches) {
    if (installed_) wheel_ += notches;
  }
  // The wheel's notches since the last call (later drivers' wheel counter;
  // the button status of call 3 stays as the standard interface gives it).
  int takeWheel() {
    int n = wheel_;
    wheel_ = 0;
    return n;
  }
  bool installed() const { return installed_; }
  void setInstalled(bool on) { installed_ = on; }
  bool visible() const { return counter_ >= 0; }
  int buttons() const { return buttons_; }
  int row() const { return y_ / 8 + 1; }
  int col() const { return x_ / 8 + 1; }

  // Number of driver calls made, so tests can prove that none were.
  uint64_t calls() const { return calls_; }

 private:
  struct Counter {
    int count = 0;
    int x = 0, y = 0;
  };
  bool installed_ = true;
  int counter_ = -1;  // the pointer is hidden after a reset
  int buttons_ = 0;
  int x_ = 0, y_ = 0;
  int wheel_ = 0;
  Counter press_[3], release_[3];
  uint64_t calls_ = 0;
};

}  // namespace crv
