#include "companions/conversions/crvcl.h"

#include <gtest/gtest.h>

#include "platform/host/headless.h"
#include "platform/pc/keyboard.h"
#include "tests/support/fixture.h"

namespace crv {
namespace {

// Plays the script; it ends while the program still waits for a key, so
// the screen shows the state the keys led to.
void play(test::TestMachine&) {
  EXPECT_THROW(CRVCL(""), ScriptExhausted);
}

TEST(ConversionsScreen, ResultsFollowTheTypedValue) {
  test::TestMachine t;
  // Temperature is the fifth kind; 100 typed replaces the 1 shown at first.
  for (int i = 0; i < 4; ++i) t.backend.ext(keys::kPgDn);
  t.backend.keys("100").key("\t").ext(keys::kDown);  // the value is in Fahrenheit now
  play(t);
  EXPECT_TRUE(t.shows("100 F")) << t.dump();
  EXPECT_TRUE(t.shows("37.77777778 C")) << t.dump();
  EXPECT_TRUE(t.shows("310.9277778 K")) << t.dump();
}

TEST(ConversionsScreen, NumberBases) {
  test::TestMachine t;
  for (int i = 0; i < 9; ++i) t.backend.ext(keys::kPgDn);
  t.backend.key("\t").ext(keys::kDown).ext(keys::kDown).ext(keys::kDown);  // hexadecimal
  t.backend.key("\t").keys("ff");
  play(t);
  EXPECT_TRUE(t.shows("11111111")) << t.dump();
  EXPECT_TRUE(t.shows("377")) << t.dump();
}

TEST(ConversionsScreen, DaysBetweenTwoDates) {
  test::TestMachine t;
  for (int i = 0; i < 10; ++i) t.backend.ext(keys::kPgDn);
  t.backend.keys("02-28-2000\t03/01/2000");
  play(t);
  EXPECT_TRUE(t.shows("2 days (from a Monday, to a Wednesday)")) << t.dump();
}

TEST(ConversionsScreen, SaysWhatItCannotRead) {
  test::TestMachine t;
  t.backend.keys("1e");
  play(t);
  EXPECT_TRUE(t.shows("Not a number")) << t.dump();
  t.backend.keys("\x1b");
  CRVCL("");  // Esc ends it
}

}  // namespace
}  // namespace crv
