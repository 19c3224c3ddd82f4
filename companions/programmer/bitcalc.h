// Programmer's Accessories: the control codes of the ASCII table and an
// integer calculator of a PC word size with the bit operations.
#pragma once

#include <cstdint>
#include <string>

namespace crv::prog {

struct ControlCode {
  const char* name;     // "BEL"
  const char* key;      // "^G", as typed with Ctrl
  const char* meaning;  // "Bell"
};
// Codes 0 to 31, then 127 at index 32.
const ControlCode& controlCode(int code);

// Integers of 8, 16 or 32 bits, unsigned, shown at once in hex, decimal,
// octal and binary. Operations apply left to right as on a pocket calculator.
class BitCalc {
 public:
  enum Op : char {
    kNone = 0,
    kAdd = '+',
    kSub = '-',
    kMul = '*',
    kDiv = '/',
    kMod = '%',
    kAnd = '&',
    kOr = '|',
    kXor = '^',
    kShl = '<',
    kShr = '>'
  };
  explicit BitCalc(int bits = 16) : bits_(bits) {}

  // A digit of the current base (0-9, A-F); false when the base has no
  // such digit or the number would overflow the word.
  bool digit(char c);
  void rubOut();
  void clear();
  void setBase(int base) { base_ = base; }
  int base() const { return base_; }
  // Word size 8, 16 or 32; the value is cut to it.
  void setBits(int bits);
  int bits() const { return bits_; }
  void op(Op o);
  void negate();  // two's complement within the word
  void invert();  // NOT
  // '=': apply the pending operation. False (value kept, error shown) for a
  // division by zero.
  bool equals();
  uint64_t value() const { return value_; }
  bool error() const { return error_; }
  std::string text(int base) const;  // the value in a base, upper case

 private:
  uint64_t mask() const { return bits_ == 64 ? ~0ull : (1ull << bits_) - 1; }
  bool apply();
  int bits_;
  int base_ = 16;
  uint64_t value_ = 0, acc_ = 0;
  Op pending_ = kNone;
  bool fresh_ = true;  // the next digit starts a new number
  bool error_ = false;
};

}  // namespace crv::prog
