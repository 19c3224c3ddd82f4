#include <gtest/gtest.h>

#include "platform/errors.h"
#include "shell/crv10.h"
#include "shell/miscops.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

using test::TestMachine;

// A headless machine that keeps a copy of the screen at every wait, so that
// the stages of the sequence can be seen after it has ended.
class RecordingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  bool wait(Machine& m, int64_t deadline, int fd) override {
    std::vector<Cell> s;
    for (int i = 0; i < m.screen.cellCount(); ++i) s.push_back(m.screen.cell(i));
    if (shots.empty() || shots.back() != s) shots.push_back(s);
    return HeadlessBackend::wait(m, deadline, fd);
  }
  std::vector<std::vector<Cell>> shots;
};

struct Recorded {
  ManualClock clock{DateTime{1992, 2, 4, 9, 30, 0}};
  RecordingBackend backend{clock};
  Machine m{backend, clock};
};

std::string row(const std::vector<Cell>& s, int r, int col = 1, int n = 80) {
  std::string out;
  for (int c = col; c < col + n; ++c) out.push_back(static_cast<char>(s[(r - 1) * 80 + c - 1].ch));
  return out;
}
uint8_t attr(const std::vector<Cell>& s, int r, int c) {
  return s[(r - 1) * 80 + c - 1].attr;
}

TEST(SignOff, ExitPlaysTheSequenceAndEndsTheProgram) {
  Recorded rec;
  rec.backend.alt('x');
  CRV10START();
  int code = -1;
  try {
    MAINMENU("");
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);

  // The two pauses, each showing its stage.
  ASSERT_GE(rec.backend.shots.size(), 2u);
  const std::vector<Cell>* first = nullptr;
  const std::vector<Cell>* second = nullptr;
  for (const auto& s : rec.backend.shots) {
    if (row(s, 10, 30, 22) == "Corvelle  Version 3.10") first = &s;
    if (row(s, 13, 34, 14) == " \xF9 Corvelle \xF9 ") second = &s;
  }
  ASSERT_TRUE(first && second);
  EXPECT_EQ(attr(*first, 10, 30), makeAttr(1, 7));
  EXPECT_EQ(row(*first, 1), std::string(80, ' '));
  EXPECT_EQ(attr(*first, 25, 80), makeAttr(1, 7));
  for (int r : {12, 13, 15}) EXPECT_NE(row(*first, r), std::string(80, ' ')) << r;
  EXPECT_EQ(row(*first, 14), std::string(80, ' '));
  EXPECT_EQ(attr(*second, 13, 34), makeAttr(0, 7));
  EXPECT_EQ(row(*second, 1), std::string(80, '\xEC'));
  EXPECT_EQ(attr(*second, 25, 1), makeAttr(14, 1));
  EXPECT_EQ(row(*second, 13, 1, 33), std::string(33, '\xEC'));

  // The end: black, cursor hidden at the top left, pointer hidden.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(rec.m.screen.at(r, c), (Cell{' ', 0x07})) << r << "," << c;
    }
  }
  EXPECT_FALSE(rec.m.console.cursorVisible());
  EXPECT_EQ(rec.m.console.row(), 1);
  EXPECT_EQ(rec.m.console.col(), 1);
  EXPECT_FALSE(rec.m.mouse.visible());
}

TEST(SignOff, AKeyShortensOnlyThePauseItIsPressedIn) {
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, std::string>> script;  // advance, then keys
    int64_t elapsed;
  } cases[] = {
      {"no key", {}, 4000},
      {"key in the first pause", {{500, "a"}}, 2500},
      {"key in the second pause", {{2000, ""}, {700, "a"}}, 2700},
      {"a key in each", {{300, "a"}, {400, "b"}}, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t;
    for (const auto& [ms, keys] : c.script) t.backend.advance(ms).keys(keys);
    int64_t start = t.clock.monoMs();
    EXPECT_THROW(SIGNOFF(), ProgramExit);
    EXPECT_EQ(t.clock.monoMs() - start, c.elapsed);
  }
}

}  // namespace
}  // namespace crv
