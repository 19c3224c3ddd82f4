// The office calculator: a pocket calculator's keys (digits, point, the four
// operations, percent, square root, memory) with an adding machine's paper
// tape. The screen and the mouse only press keys of this machine.
#pragma once

#include <string>
#include <vector>

namespace crv::office {

class Calculator {
 public:
  // One key: '0'-'9', '.', '+', '-', '*', '/', '=' (or Enter), '%', 'r' square
  // root, 'n' change sign, 'c' clear all, 'e' clear entry, '\b' rub out a
  // digit, and the memory keys 'C' (MC), 'R' (MR), 'P' (M+), 'M' (M-).
  // Returns false for a key the calculator does not have.
  bool press(char key);

  // What the display shows: the number being typed or the last result, or
  // "Error" after a division by zero or the root of a negative number (only
  // clear-all leaves it).
  std::string display() const;
  bool memoryHeld() const { return memory_ != 0; }
  // The tape, oldest line first: each operand with its operation, each result
  // after an '=' line.
  const std::vector<std::string>& tape() const { return tape_; }

  static constexpr int kDigits = 12;  // the display's width in digits

 private:
  double current() const;
  void setCurrent(double v);
  void applyPending();
  void log(double v, const char* op);

  std::string entry_ = "0";  // the display's text while typing or showing a result
  bool typing_ = false;      // a new digit extends entry_ rather than starting afresh
  double acc_ = 0;
  char pending_ = 0;  // the operation waiting for its second operand
  double memory_ = 0;
  bool error_ = false;
  std::vector<std::string> tape_;
};

}  // namespace crv::office
