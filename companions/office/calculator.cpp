/*
 * Works out sums strictly from left to right, one key at a time. press is the way in for every
 * key: digits edit entry_, which is both the display text and the current operand, while acc_ and
 * pending_ hold the left side and its waiting operation. applyPending joins the two, and
 * setCurrent puts a result back into entry_ as text. Once error_ is set, only clear-all has an
 * effect.
 */
#include "companions/office/calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace crv::office {

namespace {

constexpr const char* kKeys = "0123456789.+-*/=\r%rnce\bCRPM";

// A number as a twelve-digit display shows it: the shortest form that round
// trips within twelve significant digits, scientific beyond that range.
std::string displayText(double v) {
  // Zero is handled apart so that a negative zero does not show as -0.
  if (v == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*G", Calculator::kDigits, v);
  return buf;
}

}  // namespace

double Calculator::current() const {
  // The operand is read back from the display text, so a shown result carries on with twelve
  // digits: 1 / 3 = and then * 3 = gives 0.999999999999. In the chain 1 / 3 * 3 = acc_ keeps full
  // precision and the answer is 1.
  return std::strtod(entry_.c_str(), nullptr);
}

void Calculator::setCurrent(double v) {
  if (std::isnan(v) || std::isinf(v)) {
    error_ = true;
    return;
  }
  entry_ = displayText(v);
  typing_ = false;
}

void Calculator::log(double v, const char* op) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%20s %s", displayText(v).c_str(), op);
  tape_.push_back(buf);
}

void Calculator::applyPending() {
  double b = current();
  double r = b;
  switch (pending_) {
    case '+':
      r = acc_ + b;
      break;
    case '-':
      r = acc_ - b;
      break;
    case '*':
      r = acc_ * b;
      break;
    case '/':
      if (b == 0) {
        error_ = true;
        return;
      }
      r = acc_ / b;
      break;
    default:
      break;
  }
  acc_ = r;
  setCurrent(r);
}

bool Calculator::press(char key) {
  if (std::string_view(kKeys).find(key) == std::string_view::npos) return false;
  if (key == 'c') {
    // Clear all keeps what outlives a calculation: the memory and the tape.
    double memory = memory_;
    // The tape is moved out first, because the assignment below resets every field.
    std::vector<std::string> tape = std::move(tape_);
    *this = Calculator();
    memory_ = memory;
    tape_ = std::move(tape);
    return true;
  }
  // Still true: the calculator has the key, it just ignores it.
  if (error_) return true;
  switch (key) {
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      if (!typing_) entry_ = "0", typing_ = true;
      // Only digits count towards the limit, not the sign or the point; the leading 0 of "0.5"
      // does count.
      int digits = 0;
      for (char ch : entry_) digits += ch >= '0' && ch <= '9';
      if (digits >= kDigits) return true;
      if (entry_ == "0")
        entry_.clear();
      else if (entry_ == "-0")
        entry_ = "-";
      entry_ += key;
      return true;
    }
    case '.':
      if (!typing_) entry_ = "0", typing_ = true;
      if (entry_.find('.') == std::string::npos) entry_ += '.';
      return true;
    case '\b':
      if (typing_) {
        entry_.pop_back();
        if (entry_.empty() || entry_ == "-") entry_ = "0";
      }
      return true;
    case 'e':
      entry_ = "0";
      typing_ = true;
      return true;
    case 'n':
      if (entry_ != "0") entry_ = entry_[0] == '-' ? entry_.substr(1) : "-" + entry_;
      return true;
    case '+':
    case '-':
    case '*':
    case '/': {
      const char op[2] = {key, 0};
      log(current(), op);
      // With a second operand typed, the waiting operation runs first: 2 + 3 * 4 = gives 20.
      // Straight after another operator the new one just replaces it: 5 + * 3 = gives 15.
      if (pending_ && typing_)
        applyPending();
      else
        acc_ = current();
      pending_ = key;
      typing_ = false;
      return true;
    }
    case '=':
    case '\r':
      if (!pending_) return true;
      log(current(), "=");
      applyPending();
      pending_ = 0;
      if (!error_) log(acc_, "*");
      return true;
    case '%': {
      // 200 + 10 % adds ten per cent of 200; 50 * 10 % = multiplies by a tenth.
      double x = current();
      // The pending operation stays, so 200 + 10 % puts 20 in the display and '=' then gives 220.
      double v = (pending_ == '+' || pending_ == '-') ? acc_ * x / 100 : x / 100;
      log(x, "%");
      setCurrent(v);
      return true;
    }
    case 'r': {
      double x = current();
      if (x < 0) {
        error_ = true;
        return true;
      }
      log(x, "SQRT");
      setCurrent(std::sqrt(x));
      return true;
    }
    case 'C':
      memory_ = 0;
      return true;
    case 'R':
      setCurrent(memory_);
      return true;
    case 'P':
      memory_ += current();
      typing_ = false;
      return true;
    case 'M':
      memory_ -= current();
      typing_ = false;
      return true;
    default:
      return false;
  }
}

std::string Calculator::display() const {
  return error_ ? "Error" : entry_;
}

}  // namespace crv::office
