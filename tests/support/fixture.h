// A test machine: headless backend, manual clock, and helpers to read the
// screen. Construct one per test; the routines reach it through pc().
#pragma once

#include <string>

#include "platform/headless.h"
#include "platform/machine.h"

namespace crv::test {

class TestMachine {
 public:
  explicit TestMachine(const DateTime& start = {1992, 2, 4, 9, 30, 0}, int rows = 25)
      : clock(start), backend(clock), m(backend, clock, rows) {}

  ManualClock clock;
  HeadlessBackend backend;
  Machine m;

  // The characters of row r from column c, n cells (to the end of the row by default).
  std::string text(int row, int col = 1, int n = -1) const;
  uint8_t attr(int row, int col) const { return m.screen.at(row, col).attr; }
  uint8_t ch(int row, int col) const { return m.screen.at(row, col).ch; }
  const std::vector<Tone>& tones() const { return m.speaker.log(); }
  // True when every cell of the rectangle has the attribute.
  bool allAttr(int top, int left, int bottom, int right, uint8_t a) const;
  // A whole screen as text, one line per row, for failure messages.
  std::string dump() const;
};

}  // namespace crv::test
