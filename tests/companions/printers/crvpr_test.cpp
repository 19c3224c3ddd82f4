/*
 * Checks printableText, which decides whether a file is text and converts it, and then runs the
 * printer program against an address where no server should answer.
 */
#include "companions/printers/crvpr.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/fixture.h"

namespace crv {
namespace {

TEST(Printers, TextGoesOutAsUtf8AndOtherFilesAsTheyAre) {
  struct Case {
    std::string in;
    bool text;
    // For text this is UTF-8: byte 82h becomes C3 A9 and E9h becomes CE 98. Anything else must
    // come back unaltered.
    std::string out;
  } cases[] = {
      {"plain\r\n", true, "plain\r\n"},
      {"\x82t\xe9\r\n", true, "\xc3\xa9t\xce\x98\r\n"},
      {"end\x1a", true, "end"},  // the DOS end-of-file mark
      {std::string("bin\0ary", 7), false, std::string("bin\0ary", 7)},
      {"a\x1a"
       "b",
       false,
       "a\x1a"
       "b"},  // a mark inside: not a text
      {"", true, ""},
  };
  for (Case c : cases) {
    std::string bytes = c.in;
    // printableText rewrites its argument, so it works on a copy and c.in stays whole for the
    // messages.
    EXPECT_EQ(printableText(bytes), c.text) << c.in;
    EXPECT_EQ(bytes, c.out) << c.in;
  }
}

TEST(Printers, SaysSoWhenNoPrintServerAnswers) {
  ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  // A null name makes CUPS forget the server it had and take CUPS_SERVER again.
  cupsSetServer(nullptr);
  test::TestMachine t;
  t.backend.keys("\x1b");
  CRVPR("");
  EXPECT_NE(t.text(23).find("No print server answers at 127.0.0.1: printing needs the CUPS"),
            std::string::npos)
      << t.dump();
}

}  // namespace
}  // namespace crv
