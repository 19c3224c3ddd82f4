/*
 * Checks the calculations behind the conversions without a screen: converting between units,
 * reading and writing numbers in several bases, counting days between dates, and showing results
 * as text. Two lookups find a quantity and a unit by name, so the cases do not depend on the order
 * of the tables. Both throw when nothing matches, which gtest reports as a failure of that test.
 */
#include "companions/conversions/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace crv::conv {
namespace {

// Returns a reference into what quantities() gives back, so that list must outlive the call.
const Quantity& quantity(const char* name) {
  for (const Quantity& q : quantities())
    if (std::strcmp(q.name, name) == 0) return q;
  throw std::runtime_error(name);
}

size_t unit(const Quantity& q, const char* symbol) {
  for (size_t i = 0; i < q.units.size(); ++i)
    if (std::strcmp(q.units[i].symbol, symbol) == 0) return i;
  throw std::runtime_error(symbol);
}

TEST(Conversions, KnownValuesBothWays) {
  struct Case {
    const char *quantity, *from, *to;
    double in, out;
  } cases[] = {
      {"Length", "mi", "km", 1, 1.609344},    {"Length", "ft", "in", 1, 12},
      {"Area", "ac", "m2", 1, 4046.8564224},  {"Volume", "gal", "l", 1, 3.785411784},
      {"Weight", "lb", "oz", 1, 16},          {"Temperature", "C", "F", 100, 212},
      {"Temperature", "F", "C", -40, -40},    {"Temperature", "K", "C", 0, -273.15},
      {"Speed", "km/h", "m/s", 36, 10},       {"Speed", "kn", "km/h", 1, 1.852},
      {"Pressure", "atm", "bar", 1, 1.01325}, {"Energy", "kWh", "J", 1, 3.6e6},
      {"Energy", "kcal", "cal", 1, 1000},     {"Data size", "GB", "MB", 1, 1024},
      {"Data size", "B", "bit", 1, 8},
  };
  for (const Case& c : cases) {
    const Quantity& q = quantity(c.quantity);
    size_t a = unit(q, c.from), b = unit(q, c.to);
    // The tolerance is relative for large results and absolute below 1: 3.6e6 J may be off by
    // 0.0036, while an expected 0 still gets 1e-9 instead of no room at all.
    EXPECT_NEAR(convert(q, a, b, c.in), c.out, 1e-9 * std::max(1.0, std::fabs(c.out)))
        << c.from << " -> " << c.to;
    EXPECT_NEAR(convert(q, b, a, c.out), c.in, 1e-9 * std::max(1.0, std::fabs(c.in)))
        << c.to << " -> " << c.from;
  }
}

// Includes each unit converted to itself. Starting from 37.5 rather than 0 lets a wrong factor
// show as well as a wrong offset.
TEST(Conversions, EveryUnitRoundTripsThroughEveryOther) {
  for (const Quantity& q : quantities())
    for (size_t a = 0; a < q.units.size(); ++a)
      for (size_t b = 0; b < q.units.size(); ++b)
        EXPECT_NEAR(convert(q, b, a, convert(q, a, b, 37.5)), 37.5, 1e-9)
            << q.name << " " << q.units[a].symbol << " " << q.units[b].symbol;
}

TEST(Conversions, NumberBases) {
  struct Case {
    const char* text;
    int base;
    // No value means the text was refused. The largest number, 2^64 - 1, is accepted in bases 10
    // and 16; one more is refused and does not wrap round to 0. Blanks around the digits and lower
    // case letters are allowed, a sign is not.
    std::optional<uint64_t> value;
  } cases[] = {
      {"101", 2, 5},
      {"777", 8, 511},
      {" 255 ", 10, 255},
      {"ff", 16, 255},
      {"FFFFFFFFFFFFFFFF", 16, UINT64_MAX},
      {"18446744073709551615", 10, UINT64_MAX},
      {"18446744073709551616", 10, std::nullopt},  // one past 64 bits
      {"10000000000000000", 16, std::nullopt},
      {"102", 2, std::nullopt},
      {"8", 8, std::nullopt},
      {"1A", 10, std::nullopt},
      {"", 10, std::nullopt},
      {"-1", 10, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseInBase(c.text, c.base), c.value) << c.text;
  EXPECT_EQ(formatInBase(255, 16), "FF");
  EXPECT_EQ(formatInBase(5, 2), "101");
  EXPECT_EQ(formatInBase(0, 8), "0");
  EXPECT_EQ(formatInBase(UINT64_MAX, 2), std::string(64, '1'));
}

TEST(Conversions, DaysBetweenDates) {
  struct Case {
    const char *from, *to;
    // The first day is not counted: January and a leap February give 31 + 29 = 60, in 1900 31 + 28
    // = 59. Dates in reverse order give a negative count. The longest span is 8100 years of 365
    // days plus 1964 leap days, 2958464.
    std::optional<long> days;
  } cases[] = {
      {"12-31-1999", "01-01-2000", 1},
      {"01-01-2000", "03-01-2000", 60},  // leap February
      {"01-01-1900", "03-01-1900", 59},  // 1900 was no leap year
      {"03-01-2000", "01-01-2000", -60},
      {"12-25-92", "12-25-1993", 365},
      {"01-01-1899", "01-01-9999", 2958464},
      {"02-29-2001", "03-01-2001", std::nullopt},
      {"13-01-2000", "01-01-2000", std::nullopt},
      {"01-01-2000", "junk", std::nullopt},
      {"01-01-1898", "01-01-2000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(daysBetween(c.from, c.to), c.days) << c.from << " " << c.to;
}

TEST(Conversions, ValuesAsShown) {
  EXPECT_EQ(formatValue(1.609344), "1.609344");
  EXPECT_EQ(formatValue(212), "212");
  EXPECT_EQ(formatValue(-273.15), "-273.15");
  // The sum is slightly more than 0.3 as a double, so the text must be rounded to fewer digits
  // than a double holds.
  EXPECT_EQ(formatValue(0.1 + 0.2), "0.3");
  EXPECT_EQ(formatValue(3.6e12), "3.6E+12");
  EXPECT_EQ(formatValue(1.5e-9), "1.5E-09");
  EXPECT_EQ(formatValue(0), "0");
}

}  // namespace
}  // namespace crv::conv
