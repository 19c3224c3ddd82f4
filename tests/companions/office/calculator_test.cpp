/*
 * Feeds the calculator one character per key and compares the display, the memory and the paper
 * tape. Every key sent through run must be accepted, so refused keys are tested by calling press
 * directly.
 */
#include "companions/office/calculator.h"

#include <gtest/gtest.h>

namespace crv::office {
namespace {

std::string run(Calculator& c, const std::string& keys) {
  for (char k : keys) EXPECT_TRUE(c.press(k)) << "key " << int(k);
  return c.display();
}

// After + or - a percentage is taken of the first operand: 200+10% adds 20. After * or / it is a
// plain fraction: 50/10% is 50 / 0.1 = 500. The key e drops only the number being typed, so in
// 3+e4= the addition still stands.
TEST(Calculator, KeySequences) {
  struct Case {
    const char *keys, *display;
  } cases[] = {
      {"2+3=", "5"},
      {"2+3*4=", "20"},  // left to right, as a pocket calculator works
      {"7-10=", "-3"},
      {"1/3=", "0.333333333333"},
      {"200+10%=", "220"},
      {"200-10%=", "180"},
      {"50*10%=", "5"},
      {"50/10%=", "500"},
      {"10%", "0.1"},
      {"9r", "3"},
      {"2r", "1.41421356237"},
      {"5n", "-5"},
      {"1.5+1.5=", "3"},
      {"1..5", "1.5"},
      {"123\b\b", "1"},
      {"12e3=", "3"},
      {"3+e4=", "7"},
      {"10/0=", "Error"},
      {"4nr", "Error"},
      {"10/0=5+1=", "Error"},  // only clear-all leaves the error
      {"10/0=c2+2=", "4"},
      {"9999999999999", "999999999999"},  // twelve digits fit
      {"999999999999*999999999999=", "9.99999999998E+23"},
  };
  for (const Case& c : cases) {
    Calculator calc;
    EXPECT_EQ(run(calc, c.keys), c.display) << c.keys;
  }
}

TEST(Calculator, MemoryOutlivesClearAll) {
  Calculator c;
  run(c, "5P3P");
  EXPECT_TRUE(c.memoryHeld());
  // P added 5 and 3; below, M takes 2 off, leaving 6.
  EXPECT_EQ(run(c, "cR"), "8");
  EXPECT_EQ(run(c, "2MR"), "6");
  run(c, "C");
  EXPECT_FALSE(c.memoryHeld());
  EXPECT_EQ(run(c, "R"), "0");
}

TEST(Calculator, TapeRecordsOperandsAndResults) {
  Calculator c;
  run(c, "200+10%=");
  ASSERT_EQ(c.tape().size(), 4u);
  // Numbers are right-aligned in 20 columns, followed by a space and the sign. The 10 percent is
  // followed by the 20 it came to.
  EXPECT_EQ(c.tape()[0], std::string(17, ' ') + "200 +");
  EXPECT_EQ(c.tape()[1], std::string(18, ' ') + "10 %");
  EXPECT_EQ(c.tape()[2], std::string(18, ' ') + "20 =");
  EXPECT_EQ(c.tape()[3], std::string(17, ' ') + "220 *");
  run(c, "c");
  EXPECT_EQ(c.tape().size(), 4u);  // clearing keeps the paper
}

TEST(Calculator, RefusesKeysItDoesNotHave) {
  Calculator c;
  EXPECT_FALSE(c.press('x'));
  EXPECT_FALSE(c.press('\0'));
  EXPECT_EQ(c.display(), "0");
}

}  // namespace
}  // namespace crv::office
