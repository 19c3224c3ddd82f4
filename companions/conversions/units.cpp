/*
 * Holds the unit tables and does the arithmetic and text conversion for the conversions screen. A
 * conversion goes through the base unit of its quantity, so a table needs one factor per unit and
 * not one per pair. Dates become day numbers that are subtracted, and numbers in other bases pass
 * through a 64-bit unsigned value. Text that can't be read yields an empty optional, which the
 * caller must test.
 */
#include "companions/conversions/units.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "util/dates.h"

namespace crv::conv {

namespace {

// Base units: metre, square metre, litre, kilogram, kelvin, metre per second,
// pascal, joule, byte. Factors are the exact legal definitions where there
// is one (the inch is 25.4 mm, the pound 0.45359237 kg).
constexpr Unit kLength[] = {
    {"Millimetres", "mm", 0.001}, {"Centimetres", "cm", 0.01}, {"Metres", "m", 1},
    {"Kilometres", "km", 1000},   {"Inches", "in", 0.0254},    {"Feet", "ft", 0.3048},
    {"Yards", "yd", 0.9144},      {"Miles", "mi", 1609.344},   {"Nautical miles", "nmi", 1852},
};
constexpr Unit kArea[] = {
    {"Square centimetres", "cm2", 1e-4},
    {"Square metres", "m2", 1},
    {"Hectares", "ha", 1e4},
    {"Square kilometres", "km2", 1e6},
    {"Square inches", "in2", 0.00064516},
    {"Square feet", "ft2", 0.09290304},
    {"Square yards", "yd2", 0.83612736},
    {"Acres", "ac", 4046.8564224},
    {"Square miles", "mi2", 2589988.110336},
};
constexpr Unit kVolume[] = {
    {"Millilitres", "ml", 0.001},
    {"Litres", "l", 1},
    {"Cubic metres", "m3", 1000},
    {"Cubic inches", "in3", 0.016387064},
    {"Cubic feet", "ft3", 28.316846592},
    {"US fluid ounces", "fl oz", 0.0295735295625},
    {"US pints", "pt", 0.473176473},
    {"US gallons", "gal", 3.785411784},
    {"Imperial pints", "imp pt", 0.56826125},
    {"Imperial gallons", "imp gal", 4.54609},
};
constexpr Unit kWeight[] = {
    {"Milligrams", "mg", 1e-6},       {"Grams", "g", 0.001},
    {"Kilograms", "kg", 1},           {"Tonnes", "t", 1000},
    {"Ounces", "oz", 0.028349523125}, {"Pounds", "lb", 0.45359237},
    {"Stones", "st", 6.35029318},     {"Short tons", "ton", 907.18474},
};
// Kelvin is value * factor + offset. For 212 F that is 117.78 + 255.37 = 373.15, which convert
// turns into 100 C.
constexpr Unit kTemperature[] = {
    {"Celsius", "C", 1, 273.15},
    {"Fahrenheit", "F", 5.0 / 9.0, 273.15 - 32 * 5.0 / 9.0},
    {"Kelvin", "K", 1, 0},
};
constexpr Unit kSpeed[] = {
    {"Metres per second", "m/s", 1},    {"Kilometres per hour", "km/h", 1 / 3.6},
    {"Miles per hour", "mph", 0.44704}, {"Feet per second", "ft/s", 0.3048},
    {"Knots", "kn", 1852 / 3600.0},
};
constexpr Unit kPressure[] = {
    {"Pascals", "Pa", 1},
    {"Kilopascals", "kPa", 1000},
    {"Bars", "bar", 1e5},
    {"Millibars", "mbar", 100},
    {"Atmospheres", "atm", 101325},
    {"Millimetres of mercury", "mmHg", 133.322387415},
    {"Pounds per square inch", "psi", 6894.757293168},
};
constexpr Unit kEnergy[] = {
    {"Joules", "J", 1},
    {"Kilojoules", "kJ", 1000},
    {"Calories", "cal", 4.184},
    {"Kilocalories", "kcal", 4184},
    {"Watt hours", "Wh", 3600},
    {"Kilowatt hours", "kWh", 3.6e6},
    {"British thermal units", "BTU", 1055.05585262},
};
// Symbols must differ within the table, as they are shown beside the results: kB, MB* and GB* are
// the units of 1000, KB, MB and GB those of 1024.
constexpr Unit kData[] = {
    {"Bits", "bit", 0.125},
    {"Bytes", "B", 1},
    {"Kilobytes (1024)", "KB", 1024},
    {"Megabytes (1024)", "MB", 1048576},
    {"Gigabytes (1024)", "GB", 1073741824.0},
    {"Terabytes (1024)", "TB", 1099511627776.0},
    {"Kilobytes (1000)", "kB", 1e3},
    {"Megabytes (1000)", "MB*", 1e6},
    {"Gigabytes (1000)", "GB*", 1e9},
};

// The position here is the row in the program's list and the index drawUnits uses.
constexpr Quantity kQuantities[] = {
    {"Length", kLength},           {"Area", kArea},   {"Volume", kVolume},     {"Weight", kWeight},
    {"Temperature", kTemperature}, {"Speed", kSpeed}, {"Pressure", kPressure}, {"Energy", kEnergy},
    {"Data size", kData},
};

// 99 is above every base, so the single test d >= base in parseInBase refuses both foreign
// characters and digits too big for the base.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// A date MM-DD-YYYY (or MM-DD-YY for the 1900s) as its day number, checked:
// the day arithmetic counts from 1899 and trusts its input.
std::optional<long> dayNumber(const std::string& text) {
  int m = 0, d = 0, y = 0;
  char rest = 0;
  // The %c is there to fail: exactly 3 conversions mean nothing follows the year, while
  // "01-02-1992x" gives 4 and is refused.
  if (std::sscanf(text.c_str(), "%2d-%2d-%4d%c", &m, &d, &y, &rest) != 3) return {};
  // 92 becomes 1992. The range test comes after this, so 98 and 1998 are the same year.
  if (y < 100) y += 1900;
  if (m < 1 || m > 12 || y < 1899 || y > 9999) return {};
  int days = 0;
  // The month must be checked before its length is asked for; the length, which depends on the
  // year, then rules out days such as February 30.
  MONTHLEN(m, y, days);
  if (d < 1 || d > days) return {};
  long n = 0;
  DATEA2R(m, d, y, n);
  return n;
}

}  // namespace

std::span<const Quantity> quantities() {
  return kQuantities;
}

// One mile to kilometres: 1 * 1609.344 metres, divided by 1000, gives 1.609344. Both indexes must
// be inside q.units; they are not checked.
double convert(const Quantity& q, size_t from, size_t to, double value) {
  const Unit& a = q.units[from];
  const Unit& b = q.units[to];
  double base = value * a.factor + a.offset;
  return (base - b.offset) / b.factor;
}

std::optional<uint64_t> parseInBase(std::string_view text, int base) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return {};
  uint64_t v = 0;
  for (char c : text) {
    int d = digitValue(c);
    if (d >= base) return {};
    // Tested before multiplying, since unsigned overflow would wrap unnoticed. In base 10,
    // 1844674407370955161 may still take a 5, which gives the largest 64-bit value, but not a 6.
    if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return {};
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return v;
}

std::string formatInBase(uint64_t value, int base) {
  // Room for 64 binary digits. to_chars writes no terminating zero, so the string ends at r.ptr.
  char buf[65];
  auto r = std::to_chars(buf, buf + sizeof buf, value, base);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::optional<long> daysBetween(const std::string& from, const std::string& to) {
  auto a = dayNumber(from), b = dayNumber(to);
  if (!a || !b) return {};
  return *b - *a;
}

std::string formatValue(double value) {
  if (std::isnan(value) || std::isinf(value)) return "Error";
  // Zero would otherwise fall under the 1e-6 limit and come out in scientific form.
  if (value == 0) return "0";
  char buf[32];
  double mag = std::fabs(value);
  if (mag >= 1e10 || mag < 1e-6)
    std::snprintf(buf, sizeof buf, "%.6E", value);
  else
    std::snprintf(buf, sizeof buf, "%.10G", value);
  std::string s = buf;
  // "%.6E" keeps trailing zeros in the mantissa; drop them as %G would.
  if (size_t e = s.find('E'); e != std::string::npos) {
    // 1.500000E+12 becomes 1.5E+12, and 2.000000E+10 loses its point too and becomes 2E+10. %G
    // also writes an exponent for values below 1e-4, but has no trailing zeros left to cut.
    size_t end = e;
    while (end > 0 && s[end - 1] == '0') --end;
    if (end > 0 && s[end - 1] == '.') --end;
    s.erase(end, e - end);
  }
  return s;
}

}  // namespace crv::conv
