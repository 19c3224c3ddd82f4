/*
 * Runs the conversions screen as a loop: draw the whole page from State, wait for one input,
 * change State, draw again. The row selected in the left list decides the page, first the unit
 * tables and then number bases and days between dates. The unit and base pages share one value
 * text and one "from" list, while the dates have texts of their own. Results are never stored;
 * each draw works them out anew from the typed text, so half-typed input simply shows a message or
 * a blank.
 */
#include "companions/conversions/crvcl.h"

#include <cstdlib>

#include "companions/conversions/units.h"
#include "companions/frame/listbox.h"
#include "kit/dialog.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/screen.h"
#include "util/dates.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

// The pages after the unit kinds.
constexpr const char* kBasesPage = "Number bases";
constexpr const char* kDaysPage = "Days between";
constexpr const char* kBaseNames[] = {"Binary", "Octal", "Decimal", "Hexadecimal"};
constexpr int kBases[] = {2, 8, 10, 16};

constexpr int kTop = 3, kBottom = 23;
constexpr int kRight = 79, kLeft = 25;  // the page's box; the kinds are left of it

// All that lasts between two draws. The units list serves both the unit pages and the bases page,
// so its items are replaced on each draw of those pages.
struct State {
  ListBox kinds{kTop, 2, kBottom, 22, "Quantity"};
  ListBox units{kTop + 4, kLeft + 2, kBottom - 1, kLeft + 30, "From"};
  std::string value = "1";
  bool fresh = true;  // the first key typed replaces the value shown at the start
  std::string dates[2];
  int dateField = 0;
  bool unitsFocus = false;
};

size_t kindCount() {
  return conv::quantities().size();
}
// The two extra pages follow the tables: with 9 quantities, rows 0 to 8 are units, 9 is the bases
// and 10 the days. CRVCL must add their names in this order.
bool onBases(const State& s) {
  return s.kinds.selected() == static_cast<int>(kindCount());
}
bool onDays(const State& s) {
  return s.kinds.selected() == static_cast<int>(kindCount()) + 1;
}

// The text is padded to 25 cells, one more than the longest text, so a character just deleted is
// painted over and the cursor has a cell after the last one.
void field(int row, int col, const std::string& label, const std::string& text, bool active) {
  FASTPRNT(label, row, col, makeAttr(kDlgFg, kDlgBg));
  std::string shownText = text.substr(0, 24);
  shownText.resize(25, ' ');
  FASTPRNT(shownText, row, col + static_cast<int>(label.size()),
           active ? makeAttr(15, 0) : makeAttr(15, kDlgBg));
  if (active) pc().console.locate(row, col + static_cast<int>(label.size() + text.size()));
}

void clearPage() {
  DRAWBOX(kTop, kLeft, kBottom, kRight, 4, kDlgFg, kDlgBg, "");
}

// The value in every unit, beside the list the "from" unit is chosen in.
void drawUnits(State& s) {
  // The row is a valid index here because draw sends the two extra pages elsewhere.
  const conv::Quantity& q = conv::quantities()[static_cast<size_t>(s.kinds.selected())];
  clearPage();
  FASTPRNT(" " + std::string(q.name) + " ", kTop, kLeft + 3, makeAttr(kDlgFg, kDlgBg));
  field(kTop + 2, kLeft + 2, "Value: ", s.value, !s.unitsFocus);
  std::vector<std::string> names;
  for (const conv::Unit& u : q.units) names.push_back(u.name);
  s.units.setItems(names);
  s.units.draw(s.unitsFocus);
  char* end = nullptr;
  double v = std::strtod(s.value.c_str(), &end);
  // strtod must use up the whole text. "1e3" is 1000, but "1e" stops at the e and counts as no
  // number until more is typed.
  bool ok = !s.value.empty() && end && *end == 0;
  // At most 14 rows, 8 to 21, which keeps the results inside the box. The longest table has 10
  // units.
  for (size_t i = 0; i < q.units.size() && static_cast<int>(i) < kBottom - kTop - 6; ++i) {
    std::string line =
        ok ? conv::formatValue(conv::convert(q, static_cast<size_t>(s.units.selected()), i, v))
           : std::string(i == 0 && !s.value.empty() ? "Not a number" : "");
    if (ok) line += std::string(" ") + q.units[i].symbol;
    // Padding to 20 columns wipes what a longer result left behind.
    line.resize(kRight - kLeft - 34, ' ');
    FASTPRNT(line, kTop + 5 + static_cast<int>(i), kLeft + 32, makeAttr(15, kDlgBg));
  }
}

// The number in the base of the "from" row, in all four bases.
void drawBases(State& s) {
  clearPage();
  FASTPRNT(std::string(" ") + kBasesPage + " ", kTop, kLeft + 3, makeAttr(kDlgFg, kDlgBg));
  field(kTop + 2, kLeft + 2, "Value: ", s.value, !s.unitsFocus);
  // Same order as kBases, so the selected row indexes both arrays.
  s.units.setItems({kBaseNames, kBaseNames + 4});
  s.units.draw(s.unitsFocus);
  auto v = conv::parseInBase(s.value, kBases[s.units.selected()]);
  for (int i = 0; i < 4; ++i) {
    std::string line =
        v ? conv::formatInBase(*v, kBases[i])
          : std::string(i == 0 && !s.value.empty() ? "Not a number in this base" : "");
    line.resize(static_cast<size_t>(kRight - kLeft - 34), ' ');
    FASTPRNT(line, kTop + 5 + i, kLeft + 32, makeAttr(15, kDlgBg));
  }
}

void drawDays(State& s) {
  clearPage();
  FASTPRNT(std::string(" ") + kDaysPage + " ", kTop, kLeft + 3, makeAttr(kDlgFg, kDlgBg));
  field(kTop + 2, kLeft + 2, "From (MM-DD-YYYY): ", s.dates[0], s.dateField == 0);
  field(kTop + 4, kLeft + 2, "To   (MM-DD-YYYY): ", s.dates[1], s.dateField == 1);
  auto days = conv::daysBetween(s.dates[0], s.dates[1]);
  std::string line;
  if (days) {
    // labs makes -1 read "day" as well.
    line = std::to_string(*days) + (std::labs(*days) == 1 ? " day" : " days");
    for (int k = 0; k < 2; ++k) {
      // Reached only when daysBetween accepted both dates, so PARSEDATE and WEEKDAY1 get real
      // ones.
      int m = 0, d = 0, y = 0;
      PARSEDATE(s.dates[k], m, d, y);
      std::string name;
      WEEKDAY1(m, d, y, name);
      line += (k ? ", to a " : " (from a ") + name;
    }
    line += ")";
  } else if (!s.dates[0].empty() && !s.dates[1].empty()) {
    line = "Type two dates from 1899 to 9999";
  }
  line.resize(static_cast<size_t>(kRight - kLeft - 3), ' ');
  FASTPRNT(line, kTop + 7, kLeft + 2, makeAttr(15, kDlgBg));
}

void draw(State& s) {
  Machine& m = pc();
  // Hidden while the page is painted, then shown again at the end only if typing goes into a text
  // field.
  m.console.showCursor(false);
  s.kinds.draw(false);
  if (onDays(s)) {
    drawDays(s);
    drawKeyLine("F1 Help  Tab Next date  PgUp/PgDn Quantity  Esc Quit");
  } else {
    onBases(s) ? drawBases(s) : drawUnits(s);
    drawKeyLine("F1 Help  Tab Value/unit  Up/Down Unit  PgUp/PgDn Quantity  Esc Quit");
  }
  m.console.showCursor(onDays(s) || !s.unitsFocus);
}

// A typed character for the active text: digits and what numbers and dates
// are written with.
void typeInto(std::string& text, int ch, bool date) {
  // Other characters are dropped without a word. For a date a slash is stored as a dash, so
  // 12/24/1992 becomes 12-24-1992, the form daysBetween reads. The limit of 24 matches what field
  // can show.
  if (ch == keys::kBackspace) {
    if (!text.empty()) text.pop_back();
  } else if (text.size() < 24 &&
             ((ch >= '0' && ch <= '9') ||
              (!date && std::string_view(".-+eEabcdefABCDEF").find(static_cast<char>(ch)) !=
                            std::string_view::npos) ||
              (date && (ch == '-' || ch == '/')))) {
    text.push_back(static_cast<char>(ch == '/' ? '-' : ch));
  }
}

}  // namespace

const CompanionInfo& conversionsInfo() {
  static const CompanionInfo info{
      "crvcl",
      "Conversions",
      {"Conversions", "", "PgUp/PgDn or a click   choose the quantity",
       "Tab                    between the value and the unit list",
       "Up/Down                the unit the value is typed in",
       "Digits . - E           the value; every unit shows it at once",
       "Number bases           binary, octal, decimal and hexadecimal",
       "Days between           two dates MM-DD-YYYY, the days from one to the other",
       "Esc                    back to Corvelle"}};
  return info;
}

void CRVCL(const std::string&) {
  State s;
  std::vector<std::string> kinds;
  for (const conv::Quantity& q : conv::quantities()) kinds.push_back(q.name);
  kinds.push_back(kBasesPage);
  kinds.push_back(kDaysPage);
  s.kinds.setItems(kinds);
  s.kinds.select(0);
  clearWork();
  for (;;) {
    draw(s);
    Input in = nextInput();
    if (in.is(keys::kEsc)) break;
    // Kept to notice a change of quantity, whether by key or by click.
    int before = s.kinds.selected();
    if (in.isExt(keys::kPgUp))
      s.kinds.select(before - 1);
    else if (in.isExt(keys::kPgDn))
      s.kinds.select(before + 1);
    else if (in.clickRow && s.kinds.inside(in.clickRow, in.clickCol))
      s.kinds.handle(in);
    else if (in.is(keys::kTab)) {
      if (onDays(s))
        s.dateField ^= 1;
      else
        s.unitsFocus = !s.unitsFocus;
    } else if (onDays(s)) {
      // Keys of more than one byte are not text and are ignored.
      if (in.key.size() == 1)
        typeInto(s.dates[s.dateField], static_cast<unsigned char>(in.key[0]), true);
    } else if (s.units.handle(in)) {
      // The list is offered the input before the value is, so a key or click it takes never
      // reaches the text; it also gets the focus.
      s.unitsFocus = true;
    } else if (in.key.size() == 1) {
      // The first one-byte key clears the opening "1", so typing 5 gives 5 and not 15.
      if (s.fresh) s.value.clear();
      s.fresh = false;
      typeInto(s.value, static_cast<unsigned char>(in.key[0]), false);
      s.unitsFocus = false;
    }
    // Tables differ in length: row 9 exists for volume but not for weight, and convert and kBases
    // are indexed without a check.
    if (s.kinds.selected() != before) s.units.select(0);
  }
}

}  // namespace crv
