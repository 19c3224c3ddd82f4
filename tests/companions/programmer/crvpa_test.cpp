/*
 * Plays keys into the programmer's accessories and looks for one line of text on the page they
 * lead to. PgDn and PgUp move between the pages, and the keys after them act on the page reached.
 * Most scripts hold no Esc, so the program is stopped by the script running out.
 */
#include "companions/programmer/crvpa.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/host/headless.h"
#include "platform/pc/keyboard.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(ProgrammersAccessories, Pages) {
  using B = HeadlessBackend;
  struct Case {
    const char* name;
    std::function<void(B&)> keys;
    const char* expected;
  } cases[] = {
      {"chart", [](B& b) { b.ext(keys::kEnd).ext(keys::kUp).ext(keys::kLeft); },
       "Char 238  Hex EE  Oct 356  Bin 11101110"},
      {"control code in the chart",
       [](B& b) {
         // A row of the chart holds 16 characters: Down from 0 gives 16, and eleven times Right
         // gives 27.
         b.ext(keys::kHome)
             .ext(keys::kDown)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight)
             .ext(keys::kRight);
       },
       "Char  27  Hex 1B  Oct 033  Bin 00011011  ESC"},
      {"attributes",
       [](B& b) { b.ext(keys::kPgDn).ext(keys::kHome).ext(keys::kDown).ext(keys::kRight); },
       "Attribute 11h ( 17): blue on blue"},
      {"blinking attribute", [](B& b) { b.ext(keys::kPgDn).ext(keys::kEnd); },
       "Attribute FFh (255): white on light grey, blinking"},
      {"bit operations", [](B& b) { b.ext(keys::kPgDn).ext(keys::kPgDn).keys("F0&3C="); },
       "Bin  110000"},
      {"word size cuts", [](B& b) { b.ext(keys::kPgDn).ext(keys::kPgDn).keys("1FF").ext(60); },
       "Hex  FF"},
      {"decimal base", [](B& b) { b.ext(keys::kPgDn).ext(keys::kPgDn).ext(64).keys("255"); },
       "Hex  FF"},
      {"control codes",
       [](B& b) {
         // PgUp on the first page must stay there. If it went round to the last page, three PgDn
         // would end on the bit operations instead of the control codes.
         b.ext(keys::kPgUp).ext(keys::kPgDn).ext(keys::kPgDn).ext(keys::kPgDn).ext(keys::kEnd);
       },
       "127  7Fh  ^?   DEL Delete"},
  };
  for (const Case& c : cases) {
    test::TestMachine t;
    c.keys(t.backend);
    // The exception ends the program while its last screen is still there to be searched.
    EXPECT_THROW(CRVPA(""), ScriptExhausted);
    EXPECT_TRUE(t.shows(c.expected)) << c.name << "\n" << t.dump();
  }
}

TEST(ProgrammersAccessories, EscEnds) {
  test::TestMachine t;
  // Esc is pressed on the second page, to show that it ends the program from there and does not
  // just go back a page.
  t.backend.ext(keys::kPgDn).keys("\x1b");
  CRVPA("");
  EXPECT_TRUE(t.backend.scriptEmpty());
}

}  // namespace
}  // namespace crv
