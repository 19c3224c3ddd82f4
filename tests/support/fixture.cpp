/*
 * Turns the cells of a test machine's screen into plain strings and checks, so that tests can
 * compare text and print a whole screen on failure. Rows and columns count from 1.
 */
#include "tests/support/fixture.h"

#include <algorithm>

#include "tests/support/screen_checks.h"

namespace crv::test {

std::string screenText(const Screen& s, int row, int col, int n) {
  std::string out;
  // The last column is included: col 5 with n 3 reads columns 5 to 7. A longer n stops at the
  // right edge, and n 0 gives an empty string.
  int last = n < 0 ? Screen::kCols : std::min(Screen::kCols, col + n - 1);
  for (int c = col; c <= last; ++c) out.push_back(static_cast<char>(s.at(row, c).ch));
  return out;
}

std::string TestMachine::text(int row, int col, int n) const {
  return screenText(m.screen, row, col, n);
}

bool TestMachine::allAttr(int top, int left, int bottom, int right, uint8_t a) const {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      if (m.screen.at(r, c).attr != a) return false;
  return true;
}

bool TestMachine::shows(const std::string& text) const {
  return screenShows(m.screen, text);
}

std::string TestMachine::dump() const {
  std::string s;
  for (int r = 1; r <= m.screen.rows(); ++r) s += text(r) + "\n";
  return s;
}

}  // namespace crv::test
