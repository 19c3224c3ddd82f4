// A headless backend that keeps every different screen a program showed
// when it waited, so that a test reads what was on the screen after each key
// once the program has put the screen back.
#pragma once

#include <vector>

#include "platform/headless.h"
#include "platform/machine.h"

namespace crv::test {

class FrameBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present(Machine& m) override {
    HeadlessBackend::present(m);
    if (frames.empty() || !same(frames.back(), m.screen)) frames.push_back(m.screen);
  }
  static bool same(const Screen& a, const Screen& b) {
    if (a.rows() != b.rows()) return false;
    for (int i = 0; i < a.cellCount(); ++i)
      if (!(a.cell(i) == b.cell(i))) return false;
    return true;
  }
  std::vector<Screen> frames;
};

}  // namespace crv::test
