/*
 * Supplies the table of control codes and an unsigned calculator that works as a small state
 * machine. Digits build value_ until op() moves it to acc_ and remembers the operator; the next
 * operator or equals() then runs apply() on the pair. fresh_ decides whether a digit extends
 * value_ or starts again, and results are cut to the word by mask(). A division by zero sets
 * error_, which blocks digits, operators and equals() until clear().
 */
#include "companions/programmer/bitcalc.h"

#include "companions/conversions/units.h"

namespace crv::prog {

namespace {

const ControlCode kCodes[33] = {
    {"NUL", "^@", "Null"},
    {"SOH", "^A", "Start of heading"},
    {"STX", "^B", "Start of text"},
    {"ETX", "^C", "End of text"},
    {"EOT", "^D", "End of transmission"},
    {"ENQ", "^E", "Enquiry"},
    {"ACK", "^F", "Acknowledge"},
    {"BEL", "^G", "Bell"},
    {"BS", "^H", "Backspace"},
    {"HT", "^I", "Horizontal tab"},
    {"LF", "^J", "Line feed"},
    {"VT", "^K", "Vertical tab"},
    {"FF", "^L", "Form feed"},
    {"CR", "^M", "Carriage return"},
    {"SO", "^N", "Shift out"},
    {"SI", "^O", "Shift in"},
    {"DLE", "^P", "Data link escape"},
    {"DC1", "^Q", "Device control 1 (XON)"},
    {"DC2", "^R", "Device control 2"},
    {"DC3", "^S", "Device control 3 (XOFF)"},
    {"DC4", "^T", "Device control 4"},
    {"NAK", "^U", "Negative acknowledge"},
    {"SYN", "^V", "Synchronous idle"},
    {"ETB", "^W", "End of transmission block"},
    {"CAN", "^X", "Cancel"},
    {"EM", "^Y", "End of medium"},
    {"SUB", "^Z", "Substitute (DOS end of file)"},
    {"ESC", "^[", "Escape"},
    {"FS", "^\\", "File separator"},
    {"GS", "^]", "Group separator"},
    {"RS", "^^", "Record separator"},
    {"US", "^_", "Unit separator"},
    {"DEL", "^?", "Delete"},
};

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Higher than any base in use, so digit() refuses the character with its ordinary range test.
  return 99;
}

}  // namespace

const ControlCode& controlCode(int code) {
  // The mask keeps the index inside the table for any argument but 127, which has the extra slot:
  // 65 gives entry 1, SOH.
  return kCodes[code == 127 ? 32 : code & 31];
}

bool BitCalc::digit(char c) {
  int d = digitValue(c);
  if (d >= base_ || error_) return false;
  uint64_t start = fresh_ ? 0 : value_;
  uint64_t next = start * static_cast<uint64_t>(base_) + static_cast<uint64_t>(d);
  // In a 16-bit decimal word 6553 followed by 5 gives 65535, but followed by 6 it gives 65536 and
  // is refused with value_ untouched. The division catches a product that wrapped past 64 bits.
  if (next > mask() || (start && next / static_cast<uint64_t>(base_) != start)) return false;
  value_ = next;
  fresh_ = false;
  return true;
}

void BitCalc::rubOut() {
  if (!fresh_) value_ /= static_cast<uint64_t>(base_);
}

void BitCalc::clear() {
  value_ = acc_ = 0;
  pending_ = kNone;
  fresh_ = true;
  error_ = false;
}

void BitCalc::setBits(int bits) {
  bits_ = bits;
  // Cutting is final: 1234h becomes 34h at 8 bits, and going back to 16 does not restore the 12h.
  value_ &= mask();
  acc_ &= mask();
}

bool BitCalc::apply() {
  uint64_t a = acc_, b = value_, r = b;
  switch (pending_) {
    case kAdd:
      r = a + b;
      break;
    case kSub:
      r = a - b;
      break;
    case kMul:
      r = a * b;
      break;
    case kDiv:
    case kMod:
      if (b == 0) return error_ = true, false;
      r = pending_ == kDiv ? a / b : a % b;
      break;
    case kAnd:
      r = a & b;
      break;
    case kOr:
      r = a | b;
      break;
    case kXor:
      r = a ^ b;
      break;
    // Shifts by the word size or more leave nothing, as the shift itself
    // would on a wider register cut to the word.
    case kShl:
      r = b >= 64 ? 0 : a << b;
      break;
    case kShr:
      r = b >= 64 ? 0 : a >> b;
      break;
    case kNone:
      break;
  }
  // The 64-bit result wraps to the word here, so 3 - 5 in 8 bits gives FEh.
  value_ = r & mask();
  return true;
}

void BitCalc::op(Op o) {
  if (error_) return;
  // 2 + 3 * 4 = gives 20, since the * first turns 2 + 3 into 5. Two operators in a row only
  // replace the pending one.
  if (pending_ != kNone && !fresh_) {
    if (!apply()) return;
  }
  acc_ = value_;
  pending_ = o;
  fresh_ = true;
}

void BitCalc::negate() {
  value_ = (~value_ + 1) & mask();
  fresh_ = true;
}

void BitCalc::invert() {
  value_ = ~value_ & mask();
  fresh_ = true;
}

bool BitCalc::equals() {
  if (error_) return false;
  // After 5 + the value is still 5, so = at once gives 10.
  bool ok = apply();
  pending_ = kNone;
  fresh_ = true;
  return ok;
}

std::string BitCalc::text(int base) const {
  return conv::formatInBase(value_, base);
}

}  // namespace crv::prog
