// A headless backend that keeps what the program showed: the screen as it
// was last presented, every different screen presented and every different
// screen a wait began on, and the deadline of every wait. A test reads a
// message the program has cleared again, or the stages of a sequence, after
// the program is done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/headless.h"
#include "platform/pc/machine.h"
#include "tests/support/fixture.h"

namespace crv::test {

bool sameScreen(const Screen& a, const Screen& b);

class RecordingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present(Machine& m) override;
  bool wait(Machine& m, int64_t deadline, int fd) override;

  Screen seen;                     // as last presented
  std::vector<Screen> frames;      // every different screen presented, in order
  std::vector<Screen> waits;       // every different screen a wait began on
  std::vector<int64_t> deadlines;  // of every wait, -1 for none
  // Called after each present, with the number of presents so far: a test
  // touches the screen or the disk while the program waits on the user.
  std::function<void(int presents, Machine&)> onPresent;

 private:
  int presents_ = 0;
};

// A machine on a recording backend, at the tests' usual start time.
struct RecordingMachine {
  ManualClock clock{DateTime{1992, 2, 4, 9, 30, 0}};
  RecordingBackend backend{clock};
  Machine m{backend, clock};
};

// The same with drives over temporary directories, for the dialogues' tests.
struct RecordingRig : RecordingMachine {
  explicit RecordingRig(const std::string& letters) : drives(m, letters) {}
  TestDrives drives;

  // The screen's text now, from column col, n cells (the rest of the row).
  std::string text(int row, int col = 1, int n = -1) const {
    return screenText(m.screen, row, col, n);
  }
};

}  // namespace crv::test
