/*
 * Logs the screens around the headless backend's present and wait. A screen equal to the last one
 * logged is dropped, so A, A, B, A leaves three entries.
 */
#include "tests/support/recording.h"

namespace crv::test {

bool sameScreen(const Screen& a, const Screen& b) {
  // Row counts must agree before one index can walk both screens.
  if (a.rows() != b.rows()) return false;
  for (int i = 0; i < a.cellCount(); ++i)
    if (!(a.cell(i) == b.cell(i))) return false;
  return true;
}

void RecordingBackend::present(Machine& m) {
  HeadlessBackend::present(m);
  seen = m.screen;
  if (frames.empty() || !sameScreen(frames.back(), m.screen)) frames.push_back(m.screen);
  if (onPresent) onPresent(++presents_, m);
}

bool RecordingBackend::wait(Machine& m, int64_t deadline, int fd) {
  if (waits.empty() || !sameScreen(waits.back(), m.screen)) waits.push_back(m.screen);
  deadlines.push_back(deadline);
  return HeadlessBackend::wait(m, deadline, fd);
}

}  // namespace crv::test
