/*
 * Checks the closing sequence by what it shows, how long it takes and how it ends. The first test
 * enters through MAINMENU with Alt+X and searches the screens recorded at each wait for the two
 * stages, then examines the final screen. The second calls SIGNOFF directly and measures its
 * pauses on the test clock. Both runs end in ProgramExit, so checks can only follow once it is
 * caught.
 */
#include <gtest/gtest.h>

#include "kit/miscops.h"
#include "platform/pc/errors.h"
#include "shell/crv10.h"
#include "tests/support/fixture.h"
#include "tests/support/recording.h"

namespace crv {
namespace {

using test::TestMachine;

// The screens the waits began on show the stages of the sequence after it
// has ended.
using Recorded = test::RecordingMachine;

std::string row(const Screen& s, int r, int col = 1, int n = 80) {
  return test::screenText(s, r, col, n);
}
uint8_t attr(const Screen& s, int r, int c) {
  return s.at(r, c).attr;
}

TEST(SignOff, ExitPlaysTheSequenceAndEndsTheProgram) {
  Recorded rec;
  rec.backend.alt('x');
  CRV10START();
  // Stays -1 if MAINMENU returns without throwing, so the check for 0 fails in that case too.
  int code = -1;
  try {
    MAINMENU("");
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);

  // The two pauses, each showing its stage.
  ASSERT_GE(rec.backend.waits.size(), 2u);
  // These point into rec.backend.waits and stay valid only while no further wait is recorded;
  // nothing below runs the machine again.
  const Screen* first = nullptr;
  const Screen* second = nullptr;
  for (const auto& s : rec.backend.waits) {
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

// Each pause lasts 2000 ms unless a key ends it. A key at 500 ms gives 500 + 2000 = 2500; one 700
// ms into the second pause gives 2000 + 700 = 2700.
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
    // An empty key string only lets time pass, which is how the third case sits out the first
    // pause.
    for (const auto& [ms, keys] : c.script) t.backend.advance(ms).keys(keys);
    int64_t start = t.clock.monoMs();
    EXPECT_THROW(SIGNOFF(), ProgramExit);
    EXPECT_EQ(t.clock.monoMs() - start, c.elapsed);
  }
}

}  // namespace
}  // namespace crv
