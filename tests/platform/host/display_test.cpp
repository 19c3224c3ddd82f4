/*
 * Checks which display a program draws on, the terminal or a window, and how the option asking for
 * a window is taken out of the arguments. The choice is tested as a table of requests, each built
 * afresh and compared with the expected kind. The option is tested on a real argument vector that
 * the call edits in place.
 */
#include "platform/host/display.h"

#include <gtest/gtest.h>

namespace crv {
namespace {

TEST(Display, ChoosingTheTerminalOrTheWindow) {
  using K = DisplayKind;
  struct Case {
    bool option;
    const char* setting;
    const char* env;
    bool graphical, terminal, pcScreen;
    K want;
  } cases[] = {
      {false, "", "", true, true, false, K::kTerminal},  // from a terminal: the terminal
      {false, "", "", true, false, false, K::kWindow},   // from a desktop: a window
      {false, "", "", false, false, false, K::kTerminal},
      {true, "", "", false, true, false, K::kWindow},  // --window
      {false, "window", "", true, true, false, K::kWindow},
      {false, "window", "terminal", true, false, false, K::kTerminal},  // the environment wins
      {false, "terminal", "auto", true, false, false, K::kWindow},
      {false, "auto", "", true, true, false, K::kTerminal},
      {false, "nonsense", "", true, false, false, K::kWindow},
      // Inside another program's PC screen: drawn there, whatever is asked.
      {true, "window", "window", true, false, true, K::kTerminal},
  };
  // The rows fix an order: pcScreen beats the option, and env beats setting. An env of "auto" over
  // a setting of "terminal" goes back to detection, which takes the terminal if there is one.
  for (const Case& c : cases) {
    DisplayRequest r{c.option, c.setting, c.env, c.graphical, c.terminal, c.pcScreen};
    EXPECT_EQ(chooseDisplay(r), c.want)
        << c.option << c.setting << "|" << c.env << c.graphical << c.terminal << c.pcScreen;
  }
}

TEST(Display, WindowOptionLeavesTheCommandTail) {
  char a0[] = "crv10", a1[] = "--window", a2[] = "50", a3[] = "im";
  // The option stands between two words, so removing it must shift "im" and the closing null
  // pointer down by one.
  char* argv[] = {a0, a2, a1, a3, nullptr};
  int argc = 4;
  EXPECT_TRUE(takeWindowOption(argc, argv));
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[1], "50");
  EXPECT_STREQ(argv[2], "im");
  EXPECT_EQ(argv[3], nullptr);
  EXPECT_FALSE(takeWindowOption(argc, argv));
  EXPECT_EQ(argc, 3);
}

}  // namespace
}  // namespace crv
