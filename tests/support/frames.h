// A headless backend that keeps every different screen a program showed
// when it waited, so that a test reads what was on the screen after each key
// once the program has put the screen back.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/machine.h"
#include "tests/support/fixture.h"

namespace crv::test {

class FrameBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present(Machine& m) override {
    HeadlessBackend::present(m);
    if (frames.empty() || !same(frames.back(), m.screen)) frames.push_back(m.screen);
    // Something else changing the disk while the command waits on the user.
    if (meanwhile && shows(m.screen, meanwhileText)) std::exchange(meanwhile, nullptr)();
  }
  static bool shows(const Screen& s, const std::string& text) {
    for (int row = 1; row <= s.rows(); ++row)
      if (screenText(s, row, 1, -1).find(text) != std::string::npos) return true;
    return false;
  }
  static bool same(const Screen& a, const Screen& b) {
    if (a.rows() != b.rows()) return false;
    for (int i = 0; i < a.cellCount(); ++i)
      if (!(a.cell(i) == b.cell(i))) return false;
    return true;
  }
  std::vector<Screen> frames;
  // Run once, the first time a screen shows the text.
  std::function<void()> meanwhile;
  std::string meanwhileText;
};

}  // namespace crv::test
