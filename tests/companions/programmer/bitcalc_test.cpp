/*
 * Drives the programmer's calculator one key at a time and checks the value, the accepted digits
 * and the error state. The run helper turns a string of keys into calls on a BitCalc and returns
 * the value it ends with. State stays in the object between calls, so a test can mix run with
 * direct calls.
 */
#include "companions/programmer/bitcalc.h"

#include <gtest/gtest.h>

namespace crv::prog {
namespace {

// Keys: hex digits, an operation character, '=' equals, '~' NOT, 'n' negate.
uint64_t run(BitCalc& c, std::string_view keys) {
  // Operation characters are cast straight to BitCalc::Op, so the enumerators must have those
  // characters as their values. What equals returns is dropped here; callers look at error()
  // instead.
  for (char k : keys) {
    if (k == '=')
      c.equals();
    else if (k == '~')
      c.invert();
    else if (k == 'n')
      c.negate();
    else if (std::string_view("+-*/%&|^<>").find(k) != std::string_view::npos)
      c.op(static_cast<BitCalc::Op>(k));
    else
      EXPECT_TRUE(c.digit(k)) << k;
  }
  return c.value();
}

TEST(BitCalc, OperationsWithinTheWord) {
  struct Case {
    int bits;
    const char* keys;
    uint64_t value;
  } cases[] = {
      {16, "F0&3C=", 0x30}, {16, "F0|0F=", 0xFF},     {16, "FF^0F=", 0xF0}, {16, "1<F=", 0x8000},
      {16, "1<10=", 0},                          // shifted out of the word
      {16, "8000>F=", 1},   {16, "FFFF+1=", 0},  // wraps like the register
      {8, "0-1=", 0xFF},    {32, "0-1=", 0xFFFFFFFF}, {16, "1~", 0xFFFE},   {16, "1n", 0xFFFF},
      {16, "64/7=", 14},    {16, "64%7=", 2},         {16, "2+3*4=", 20},  // left to right
  };
  // Operands are read as hex: 64 is 100, so 64/7 gives 14 and 64%7 gives 2. In 1<10 the shift is
  // by 16, which leaves nothing in a 16-bit word.
  for (const Case& c : cases) {
    BitCalc calc(c.bits);
    EXPECT_EQ(run(calc, c.keys), c.value) << c.bits << " " << c.keys;
    EXPECT_FALSE(calc.error());
  }
}

TEST(BitCalc, DigitsOfTheBaseThatFitTheWord) {
  BitCalc c(8);
  c.setBase(2);
  EXPECT_FALSE(c.digit('2'));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(c.digit('1'));
  EXPECT_FALSE(c.digit('1'));  // a ninth bit does not fit
  EXPECT_EQ(c.text(16), "FF");
  EXPECT_EQ(c.text(10), "255");
  EXPECT_EQ(c.text(8), "377");
  c.setBase(16);
  c.clear();
  EXPECT_TRUE(c.digit('a'));
  c.rubOut();
  EXPECT_EQ(c.value(), 0u);
  c.setBase(10);
  c.setBits(16);
  for (char d : std::string("65535")) EXPECT_TRUE(c.digit(d));
  // 65535 already fills 16 bits. The refused digit must leave the value alone, or the cut to 8
  // bits below would not give FF.
  EXPECT_FALSE(c.digit('0'));
  c.setBits(8);  // a narrower word cuts the value
  EXPECT_EQ(c.value(), 0xFFu);
}

TEST(BitCalc, DivisionByZeroIsAnErrorUntilCleared) {
  BitCalc c;
  // The division is still pending here; equals carries it out and reports the failure.
  run(c, "5/0");
  EXPECT_FALSE(c.equals());
  EXPECT_TRUE(c.error());
  EXPECT_FALSE(c.digit('1'));
  c.clear();
  EXPECT_EQ(run(c, "1+1="), 2u);
}

TEST(BitCalc, ControlCodeTable) {
  EXPECT_STREQ(controlCode(7).name, "BEL");
  EXPECT_STREQ(controlCode(26).key, "^Z");
  EXPECT_STREQ(controlCode(27).name, "ESC");
  EXPECT_STREQ(controlCode(127).name, "DEL");
  EXPECT_STREQ(controlCode(0).meaning, "Null");
}

}  // namespace
}  // namespace crv::prog
