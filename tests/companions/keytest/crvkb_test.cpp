/*
 * Checks the naming of keys and the printing of raw bytes directly, then runs CRVKB on bytes as a
 * terminal would send them. Each such script must end with two Escs, which leave the program.
 */
#include "companions/keytest/crvkb.h"

#include <gtest/gtest.h>

#include "platform/host/headless.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(KeyTester, NamesAndBytes) {
  struct Case {
    Key key;
    bool alt;
    const char* name;
  } cases[] = {
      {keys::ext(116), false, "Ctrl+Right"},
      {keys::ext(59), false, "F1"},
      {keys::ext(93), false, "Shift+F10"},
      {keys::ext(104), false, "Alt+F1"},
      {keys::ext(134), false, "F12"},
      {Key("\x03"), false, "Ctrl+C"},
      {Key("\n"), false, "Ctrl+Enter"},
      {Key("f"), true, "Alt+f"},
      {Key(" "), false, "Space"},
      {keys::ext(200), false, "extended key 200"},
  };
  for (const Case& c : cases) EXPECT_EQ(keyName(c.key, c.alt), c.name);
  EXPECT_EQ(rawText("\x1b[1;5C"), "ESC [ 1 ; 5 C");
  // Control bytes print with a caret, except ESC, and bytes above 7Fh in hex, so UTF-8 letters
  // come apart.
  EXPECT_EQ(rawText("\x03\x7f\xc3\xa9"), "^C DEL C3 A9");
}

TEST(KeyTester, ShowsEachKeyWithItsStateAndBytes) {
  test::TestMachine t;
  t.backend.terminal("a");
  t.backend.terminal("\x1b[1;2D");
  t.backend.terminal("\x1b[21~");  // F10, the terminal's Alt alone
  // Split in two because a hex escape takes every hex digit after it, and "\x1bf" would read the f
  // as part of the number.
  t.backend.terminal(
      "\x1b"
      "f");
  t.backend.terminal("\x1b[1;5C");
  // Key code 13 with modifier 5 is Ctrl+Enter, needed for the last tick below.
  t.backend.terminal("\x1b[13;5u");
  t.backend.terminal("\x1b\x1b");  // Esc twice leaves
  CRVKB("");
  EXPECT_TRUE(t.shows(" a                     97        -                 a")) << t.dump();
  EXPECT_TRUE(t.shows(" Left                  00    75  Shift             ESC [ 1 ; 2 D"))
      << t.dump();
  EXPECT_TRUE(t.shows(" Alt alone (F10)                 Alt               ESC [ 2 1 ~"))
      << t.dump();
  EXPECT_TRUE(t.shows(" Alt+f                102        Alt               ESC f")) << t.dump();
  EXPECT_TRUE(t.shows("Arrived here:  Alt+letter yes  F10 yes  Ctrl+arrows yes  Ctrl+Enter yes"))
      << t.dump();
}

TEST(KeyTester, KeysThatNeverCameAreNotTicked) {
  test::TestMachine t;
  t.backend.terminal("x\x1b\x1b");
  CRVKB("");
  EXPECT_TRUE(t.shows("Arrived here:  Alt+letter -  F10 -  Ctrl+arrows -  Ctrl+Enter -"))
      << t.dump();
}

}  // namespace
}  // namespace crv
