/*
 * Runs a full-screen tool of four pages, chosen in a list on the left and drawn on the right.
 * CRVPA owns one State and loops: draw() paints the selected page from it, then one input either
 * changes the page or goes to that page's handler. The handlers only change the State, and the
 * next pass shows the result. The chart and the attribute page share the selected cell, so a value
 * picked on one is selected on the other too.
 */
#include "companions/programmer/crvpa.h"

#include <cstdio>

#include "companions/frame/listbox.h"
#include "companions/programmer/bitcalc.h"
#include "kit/dialog.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

constexpr int kTop = 3, kBottom = 23, kLeft = 25, kRight = 79;
// The position here is the page number that draw() and CRVPA branch on, so a new order must be
// followed in both.
constexpr const char* kPages[] = {"Character chart", "Colour attributes", "Bit calculator",
                                  "Control codes"};
// Indexed by the four colour bits of a screen attribute; backgrounds use the first eight.
constexpr const char* kColourNames[16] = {"black",     "blue",          "green",       "cyan",
                                          "red",       "magenta",       "brown",       "light grey",
                                          "dark grey", "light blue",    "light green", "light cyan",
                                          "light red", "light magenta", "yellow",      "white"};

struct State {
  ListBox pages{kTop, 2, kBottom, 22, "Accessories"};
  ListBox codes{kTop, kLeft, kBottom, kRight, kPages[3]};
  int cell = 65;  // the chart's and the attributes' selected entry
  prog::BitCalc calc;
};

// The format may use up to three integers and no other type; those it does not use are ignored.
// Text beyond 95 characters is cut.
std::string printf1(const char* fmt, int a, int b = 0, int c = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

std::string binary8(int v) {
  std::string s;
  // The highest bit comes first, so 65 gives 01000001.
  for (int bit = 7; bit >= 0; --bit) s += (v >> bit & 1) ? '1' : '0';
  return s;
}

void pageBox(const char* title) {
  DRAWBOX(kTop, kLeft, kBottom, kRight, 4, kDlgFg, kDlgBg, std::string(" ") + title + " ");
}

void infoLine(const std::string& text) {
  // Cut and padded to exactly 51 columns: a long text stays off the border, and a short one wipes
  // what the previous cell left there.
  std::string line = text.substr(0, kRight - kLeft - 3);
  line.resize(static_cast<size_t>(kRight - kLeft - 3), ' ');
  FASTPRNT(line, kBottom - 1, kLeft + 2, makeAttr(15, kDlgBg));
}

// A 16 by 16 grid of the 256 values, three columns a cell, with the hex
// digits along the edges; draw(value, row, col) puts one cell.
template <typename F>
void grid(int selected, F&& draw) {
  // The labels take row 4 and the cells start on row 5, column 29. Value 41h is thus at row 9,
  // columns 32 to 34. moveCell() does this sum backwards for clicks, so the two must change
  // together.
  const int top = kTop + 1, left = kLeft + 4;
  const int label = makeAttr(kDlgFg, kDlgBg);
  for (int c = 0; c < 16; ++c) FASTPRNT(printf1(" %X", c), top, left + 3 * c, label);
  for (int r = 0; r < 16; ++r) {
    FASTPRNT(printf1("%X", r), top + 1 + r, left - 2, label);
    for (int c = 0; c < 16; ++c)
      draw(r * 16 + c, top + 1 + r, left + 3 * c, r * 16 + c == selected);
  }
}

void drawChart(State& s) {
  pageBox(kPages[0]);
  grid(s.cell, [](int v, int row, int col, bool sel) {
    FASTPRNT(" ", row, col, sel ? kBarAttr : makeAttr(15, kDlgBg));
    // The byte goes straight into the screen cell as a code page 437 character, control codes
    // included, with a blank on either side to fill the three columns.
    Cell& cell = pc().screen.at(row, col + 1);
    cell.ch = static_cast<uint8_t>(v);
    cell.attr = static_cast<uint8_t>(sel ? kBarAttr : makeAttr(15, kDlgBg));
    FASTPRNT(" ", row, col + 2, sel ? kBarAttr : makeAttr(15, kDlgBg));
  });
  std::string info =
      printf1("Char %3d  Hex %02X  Oct %03o  ", s.cell, s.cell, s.cell) + "Bin " + binary8(s.cell);
  // These are the values that have an entry of their own in the control code table; controlCode()
  // would fold other values onto one of them.
  if (s.cell < 32 || s.cell == 127) info += std::string("  ") + prog::controlCode(s.cell).name;
  if (s.cell >= 0xB3 && s.cell <= 0xDA) info += "  line drawing";
  infoLine(info);
}

void drawAttributes(State& s) {
  pageBox(kPages[1]);
  grid(s.cell, [](int v, int row, int col, bool sel) {
    // The value itself is the attribute, so each cell shows its own colours. The selection is
    // therefore marked with a < in the third column and not with the bar colour, which would hide
    // them.
    FASTPRNT(printf1("%02X", v), row, col, v);
    FASTPRNT(sel ? "<" : " ", row, col + 2, makeAttr(15, kDlgBg));
  });
  int a = s.cell;
  // Bits 0 to 3 are the foreground, 4 to 6 the background and 7 the blinking: 1Eh is yellow on
  // blue, 9Eh the same but blinking.
  infoLine(printf1("Attribute %02Xh (%3d): ", a, a) + kColourNames[a & 15] + " on " +
           kColourNames[a >> 4 & 7] + (a & 0x80 ? ", blinking" : ""));
}

void drawCalc(State& s) {
  pageBox(kPages[2]);
  const int attr = makeAttr(15, kDlgBg);
  const char* names[] = {"Hex", "Dec", "Oct", "Bin"};
  const int bases[] = {16, 10, 8, 2};
  for (int i = 0; i < 4; ++i) {
    std::string line = std::string(bases[i] == s.calc.base() ? "> " : "  ") + names[i] + "  " +
                       (s.calc.error() ? std::string("Error") : s.calc.text(bases[i]));
    // Blanks up to the full width remove the digits of a longer number shown before.
    line.resize(static_cast<size_t>(kRight - kLeft - 3), ' ');
    FASTPRNT(line, kTop + 2 + 2 * i, kLeft + 2,
             bases[i] == s.calc.base() ? makeAttr(14, kDlgBg) : attr);
  }
  // The blanks at the end cover the character left over when the word size goes from two digits to
  // one.
  FASTPRNT(printf1("Word: %d bits (F2 8, F3 16, F4 32)  ", s.calc.bits()), kTop + 11, kLeft + 2,
           makeAttr(kDlgFg, kDlgBg));
  FASTPRNT("Base: F5 hex  F6 dec  F7 oct  F8 bin", kTop + 12, kLeft + 2, makeAttr(kDlgFg, kDlgBg));
  FASTPRNT("+ - * / %  & AND  | OR  ^ XOR  < SHL  > SHR", kTop + 14, kLeft + 2,
           makeAttr(kDlgFg, kDlgBg));
  FASTPRNT("~ NOT  N negate  = or Enter  Del clear", kTop + 15, kLeft + 2,
           makeAttr(kDlgFg, kDlgBg));
}

void drawCodes(State& s) {
  std::vector<std::string> rows;
  for (int c = 0; c <= 32; ++c) {
    // Row 32 stands for code 127, as in the table behind controlCode().
    int code = c == 32 ? 127 : c;
    const prog::ControlCode& cc = prog::controlCode(code);
    // The names have two or three letters, so padding to four lines up the meanings. A name longer
    // than four would make the count wrap round to a huge size.
    rows.push_back(printf1("%3d  %02Xh  ", code, code) + cc.key + "   " + cc.name +
                   std::string(4 - std::string(cc.name).size(), ' ') + cc.meaning);
  }
  // Filled on the first visit only; loading the rows at each redraw would set the selection back
  // to the top.
  if (s.codes.items().empty()) s.codes.setItems(rows), s.codes.select(0);
  s.codes.draw();
}

void draw(State& s) {
  s.pages.draw(false);
  switch (s.pages.selected()) {
    case 0:
      drawChart(s);
      break;
    case 1:
      drawAttributes(s);
      break;
    case 2:
      drawCalc(s);
      break;
    default:
      drawCodes(s);
      break;
  }
  drawKeyLine(s.pages.selected() == 2 ? "F1 Help  PgUp/PgDn Page  digits and operations  Esc Quit"
                                      : "F1 Help  PgUp/PgDn Page  Arrows Move  Esc Quit");
}

// Arrow keys and clicks on the 16 by 16 grids.
void moveCell(State& s, const Input& in) {
  // Adding 255 or 240 is stepping back by 1 or 16 modulo 256 without going negative: left from 0
  // gives 255, and up from 5 gives 245, the same column in the last row.
  if (in.isExt(keys::kLeft))
    s.cell = (s.cell + 255) % 256;
  else if (in.isExt(keys::kRight))
    s.cell = (s.cell + 1) % 256;
  else if (in.isExt(keys::kUp))
    s.cell = (s.cell + 240) % 256;
  else if (in.isExt(keys::kDown))
    s.cell = (s.cell + 16) % 256;
  else if (in.isExt(keys::kHome))
    s.cell = 0;
  else if (in.isExt(keys::kEnd))
    s.cell = 255;
  else if (in.clickRow) {
    // A click at row 9, column 33 gives r = 4 and c = 1, which is value 65.
    int r = in.clickRow - kTop - 2, c = (in.clickCol - kLeft - 4) / 3;
    // The column is tested by itself because integer division rounds towards zero: a click on the
    // row label at column 27 would give -2 / 3 = 0 and pass as column 0.
    if (r >= 0 && r < 16 && c >= 0 && c < 16 && in.clickCol >= kLeft + 4) s.cell = r * 16 + c;
  }
}

void calcKey(State& s, const Input& in) {
  const int fkeys[] = {60, 61, 62};  // F2 F3 F4
  const int words[] = {8, 16, 32};
  for (int i = 0; i < 3; ++i)
    if (in.isExt(fkeys[i])) s.calc.setBits(words[i]);
  const int bkeys[] = {63, 64, 65, 66};  // F5 to F8
  const int bases[] = {16, 10, 8, 2};
  for (int i = 0; i < 4; ++i)
    if (in.isExt(bkeys[i])) s.calc.setBase(bases[i]);
  if (in.isExt(keys::kDel)) s.calc.clear();
  // Past this point a key counts only if it is a single character.
  if (in.key.size() != 1) return;
  char c = in.key[0];
  if (c == '=' || c == keys::kEnter)
    s.calc.equals();
  else if (c == '~')
    s.calc.invert();
  else if (c == 'n' || c == 'N')
    s.calc.negate();
  else if (c == keys::kBackspace)
    s.calc.rubOut();
  else if (std::string_view("+-*/%&|^<>").find(c) != std::string_view::npos)
    s.calc.op(static_cast<prog::BitCalc::Op>(c));
  else
    s.calc.digit(c);
}

}  // namespace

const CompanionInfo& programmerInfo() {
  static const CompanionInfo info{
      "crvpa",
      "Programmer's Accessories",
      {"Programmer's Accessories", "", "PgUp/PgDn or a click   choose the page",
       "Character chart        code page 437; arrows pick a character",
       "Colour attributes      the 256 attributes in their own colours",
       "Bit calculator         F2-F4 word size, F5-F8 base, & | ^ < > ~ N",
       "Control codes          the ASCII control characters",
       "Esc                    back to Corvelle"}};
  return info;
}

void CRVPA(const std::string&) {
  State s;
  s.pages.setItems({kPages, kPages + 4});
  s.pages.select(0);
  clearWork();
  pc().console.showCursor(false);
  for (;;) {
    draw(s);
    Input in = nextInput();
    if (in.is(keys::kEsc)) return;
    // Page changes are tested before the page handlers, so PgUp and PgDn do not scroll the list of
    // control codes.
    int page = s.pages.selected();
    if (in.isExt(keys::kPgUp) && page > 0)
      s.pages.select(page - 1);
    else if (in.isExt(keys::kPgDn))
      s.pages.select(page + 1);
    else if (in.clickRow && s.pages.inside(in.clickRow, in.clickCol))
      s.pages.handle(in);
    else if (page <= 1)
      moveCell(s, in);
    else if (page == 2)
      calcKey(s, in);
    else
      s.codes.handle(in);
  }
}

}  // namespace crv
