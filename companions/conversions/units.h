// The tables behind Conversions: units of each kind of quantity with their
// factor to the kind's base unit, number bases, and days between dates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace crv::conv {

struct Unit {
  const char* name;    // "Kilometres"
  const char* symbol;  // "km"
  double factor;       // one of this unit in the kind's base unit
  double offset = 0;   // added after the factor (temperatures only)
};

struct Quantity {
  const char* name;  // "Length"
  std::span<const Unit> units;
};

// Length, area, volume, weight, temperature, speed, pressure, energy and data
// sizes, in the order the program lists them.
std::span<const Quantity> quantities();

// `value` of unit `from` in unit `to` of the same quantity.
double convert(const Quantity& q, size_t from, size_t to, double value);

// A number typed in base 2, 8, 10 or 16: digits of that base only (blanks
// around are allowed, upper or lower case hex); nothing for an empty text,
// another character, or a value beyond 64 bits.
std::optional<uint64_t> parseInBase(std::string_view text, int base);

// `value` written in base 2, 8, 10 or 16 (hex in upper case, no prefix).
std::string formatInBase(uint64_t value, int base);

// Days from the first date to the second (negative when the second is
// earlier), both MM-DD-YYYY or MM-DD-YY as the DOS clock writes them;
// nothing when either is not a real date.
std::optional<long> daysBetween(const std::string& from, const std::string& to);

// A result as the program shows it: up to ten significant digits, no
// trailing zeros, scientific notation for very large or small magnitudes.
std::string formatValue(double value);

}  // namespace crv::conv
