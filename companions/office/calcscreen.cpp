/*
 * Shows the calculator and turns typed keys and clicks into the key codes that Calculator::press
 * understands. CALCULATOR loops over draw, nextInput and keyFor; the arithmetic, the memory and
 * the tape live in the Calculator object, and draw reads them afresh each time. The button table
 * and the two position functions serve both drawing and click testing, so the picture and the
 * clickable areas move together.
 */
#include "companions/office/calcscreen.h"

#include <string>
#include <string_view>

#include "companions/frame/frame.h"
#include "companions/office/calculator.h"
#include "kit/dialog.h"
#include "kit/mouse.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kTop = 4, kLeft = 6;  // the calculator's box
constexpr int kTapeLeft = 42, kTapeRight = 76, kTapeTop = 3, kTapeBottom = 23;

// The buttons, five to a row: label and the calculator key it presses.
struct Button {
  const char* label;
  char key;
};
constexpr Button kButtons[6][5] = {
    {{"MC", 'C'}, {"MR", 'R'}, {"M+", 'P'}, {"M-", 'M'}, {"CE", 'e'}},
    {{"7", '7'}, {"8", '8'}, {"9", '9'}, {"/", '/'}, {"C", 'c'}},
    {{"4", '4'}, {"5", '5'}, {"6", '6'}, {"*", '*'}, {"%", '%'}},
    {{"1", '1'}, {"2", '2'}, {"3", '3'}, {"-", '-'}, {"\xfb", 'r'}},  // the root sign
    {{"0", '0'}, {".", '.'}, {"\xf1", 'n'}, {"+", '+'}, {"=", '='}},  // plus-minus
    {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}},
};
// Drawing and click testing stop at this row count, which keeps the table's last, blank row out of
// both.
constexpr int kButtonRows = 5, kButtonWidth = 6;

int buttonRow(int r) {
  return kTop + 4 + 2 * r;
}
int buttonCol(int c) {
  return kLeft + 2 + kButtonWidth * c;
}

void draw(const office::Calculator& calc) {
  MOUSEOFF();
  DRAWBOX(kTop, kLeft, kTop + 15, kLeft + 32, 4, kDlgFg, kDlgBg, " Calculator ");
  std::string shown = calc.display();
  // The text shown must stay under 28 characters: the subtraction is unsigned, and the first blank
  // gives way to the memory mark.
  std::string display(static_cast<size_t>(28 - shown.size()), ' ');
  display = (calc.memoryHeld() ? "M" : " ") + display.substr(1) + shown;
  FASTPRNT(" " + display + " ", kTop + 2, kLeft + 2, makeAttr(0, 7));
  for (int r = 0; r < kButtonRows; ++r)
    for (int c = 0; c < 5; ++c) {
      std::string label = kButtons[r][c].label;
      // A cell is five columns wide in a pitch of six, which leaves a gap between buttons; keyFor
      // accepts the same five.
      std::string cell =
          " " + label + std::string(static_cast<size_t>(4 - static_cast<int>(label.size())), ' ');
      FASTPRNT(cell, buttonRow(r), buttonCol(c), makeAttr(0, 3));
    }
  DRAWBOX(kTapeTop, kTapeLeft, kTapeBottom, kTapeRight, 4, kDlgFg, kDlgBg, " Tape ");
  const auto& tape = calc.tape();
  const int rows = kTapeBottom - kTapeTop - 1;
  // The tape shows its newest lines: with 19 rows and 25 lines it starts at index 6.
  size_t first =
      tape.size() > static_cast<size_t>(rows) ? tape.size() - static_cast<size_t>(rows) : 0;
  for (int r = 0; r < rows; ++r) {
    std::string line =
        first + static_cast<size_t>(r) < tape.size() ? tape[first + static_cast<size_t>(r)] : "";
    line = line.substr(0, 31);
    line.resize(31, ' ');
    FASTPRNT(line, kTapeTop + 1 + r, kTapeLeft + 2, makeAttr(15, kDlgBg));
  }
  MOUSEON();
}

// Returns 0 when the input means no calculator key. A click is settled by position alone and never
// falls through to the typed keys.
char keyFor(const Input& in) {
  if (in.clickRow) {
    for (int r = 0; r < kButtonRows; ++r)
      for (int c = 0; c < 5; ++c)
        if (in.clickRow == buttonRow(r) && in.clickCol >= buttonCol(c) &&
            in.clickCol < buttonCol(c) + 5)
          return kButtons[r][c].key;
    return 0;
  }
  if (in.isExt(keys::kDel)) return 'e';
  if (in.key.size() != 1) return 0;
  char k = in.key[0];
  // Typed letters for the keys that have no character of their own; the
  // memory keys are Ctrl+letters: ^L MC, ^R MR, ^P M+, ^N M-.
  switch (k) {
    case 's':
    case 'S':
      return 'r';
    case 'i':
    case 'I':
      return 'n';
    // A typed capital C clears all; passed on unchanged it would press MC.
    case 'C':
      return 'c';
    case '\r':
      return '=';
    case 12:
      return 'C';
    case 18:
      return 'R';
    case 16:
      return 'P';
    case 14:
      return 'M';
    default:
      return std::string_view("0123456789.+-*/=%ce\b").find(k) != std::string_view::npos ? k : 0;
  }
}

}  // namespace

void CALCULATOR() {
  // The object lives as long as the screen, so memory and tape start empty at each visit.
  office::Calculator calc;
  clearWork();
  pc().console.showCursor(false);
  drawKeyLine("F1 Help  +-*/=%  S Root  I Sign  Del CE  C Clear  ^L^R^P^N Memory  Esc Back");
  for (;;) {
    draw(calc);
    Input in = nextInput();
    if (in.is(keys::kEsc)) break;
    if (char k = keyFor(in)) calc.press(k);
  }
}

}  // namespace crv
