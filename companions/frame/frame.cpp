/*
 * Runs a companion's body inside a fixed 80-column screen and supplies its input, boxes and line
 * entry. runCompanion records the program's info in current, which the title line and the help box
 * read, and sets up the screen before it calls the body. Input passes through nextInput, which
 * turns keyboard, mouse and deadline into one Input and answers F1 itself, so help also opens from
 * messages and prompts. A box needs its ScreenKeeper made before it is drawn, since the keeper
 * copies what is on the screen at that moment.
 */
#include "companions/frame/frame.h"

#include <algorithm>
#include <exception>

#include "kit/dialog.h"
#include "kit/miscops.h"
#include "kit/mouse.h"
#include "platform/frame/program.h"
#include "platform/pc/machine.h"
#include "platform/prompt/command.h"
#include "util/fastprnt.h"
#include "util/util5.h"

namespace crv {

namespace {

// Not owned: the info handed to runCompanion must stay alive while the body runs. It is null
// before that, which drawTitleLine and showHelp check.
const CompanionInfo* current = nullptr;

std::string padded(std::string_view text) {
  std::string line(text.substr(0, 80));
  line.resize(80, ' ');
  return line;
}

// A framed box centred on the screen, just wide and high enough for the
// lines; fg picks each line's colour.
void centredBox(const std::vector<std::string>& lines, const std::function<int(size_t)>& fg) {
  size_t width = 0;
  for (const std::string& l : lines) width = std::max(width, l.size());
  // The 4 is a frame column and a blank on each side, so the widest box has 78 columns. Longer
  // lines are cut at 74 characters, and lines after the twentieth are dropped.
  int w = static_cast<int>(std::min<size_t>(width, 74)) + 4;
  int h = static_cast<int>(std::min<size_t>(lines.size(), 20)) + 2;
  // Centres the box in the work area: h = 6 gives (26 - 6) / 2 + 1 = 11, so rows 11 to 16; the
  // tallest box, 22 rows, takes 3 to 24.
  int top = std::max(kWorkTop, (kWorkTop + kWorkBottom - h) / 2 + 1);
  int left = (80 - w) / 2 + 1;
  MOUSEOFF();
  dialogBox(top, left, top + h - 1, left + w - 1);
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < h - 2; ++i)
    FASTPRNT(lines[i].substr(0, static_cast<size_t>(w - 4)), top + 1 + static_cast<int>(i),
             left + 2, makeAttr(fg(i), kDlgBg));
  MOUSEON();
}

void waitAnyKey() {
  Machine& m = pc();
  // Keys typed ahead would close the box before it could be read. The wheel does not close it, and
  // F1 never arrives here because nextInput keeps it.
  m.keyboard.flush();
  for (;;) {
    Input in = nextInput();
    if (!in.key.empty() || in.clickRow) break;
  }
  m.keyboard.flush();
}

}  // namespace

std::string withCommas(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits is left: 1234567 gets one before the 2 (six
    // left) and one before the 5 (three left).
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

ScreenKeeper::ScreenKeeper()
    : cursor_(pc().console.cursorVisible()),
      row_(pc().console.row()),
      col_(pc().console.col()),
      unwinding_(std::uncaught_exceptions()) {
  const Screen& s = pc().screen;
  cells_.reserve(static_cast<size_t>(s.cellCount()));
  for (int i = 0; i < s.cellCount(); ++i)
    cells_.push_back(static_cast<uint16_t>(s.cell(i).ch | s.cell(i).attr << 8));
}

// The count is compared with the one taken at construction and not with zero, so a keeper made
// while an exception is already in flight still restores the screen.
ScreenKeeper::~ScreenKeeper() {
  // Unwinding (a restart, an error report) leaves the screen as it is: what
  // catches it draws anew, and what was on the screen when it happened is
  // what the user and an error report need to see.
  if (std::uncaught_exceptions() > unwinding_) return;
  Machine& m = pc();
  for (int i = 0; i < m.screen.cellCount() && i < static_cast<int>(cells_.size()); ++i) {
    m.screen.cell(i).ch = static_cast<uint8_t>(cells_[static_cast<size_t>(i)] & 0xFF);
    m.screen.cell(i).attr = static_cast<uint8_t>(cells_[static_cast<size_t>(i)] >> 8);
  }
  m.console.locate(row_, col_);
  m.console.showCursor(cursor_);
}

int Input::letter() const {
  // Extended keys are two bytes long, the first one zero, so they give 0 and are not taken for the
  // letter with the same code.
  if (key.size() != 1) return 0;
  int c = static_cast<unsigned char>(key[0]);
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  return 0;
}

int runCompanion(const CompanionInfo& info, int argc, char** argv,
                 const std::function<void(const std::string& tail)>& body) {
  return runProgram(info.name, argc, argv, [&](const std::string& tail) {
    current = &info;
    Machine& m = pc();
    m.console.color(kDlgFg, kDlgBg);
    m.console.cls();
    m.console.showCursor(false);
    // Mouse function 0 resets the mouse; the values it gives back are not used.
    int fn = 0, b = 0, c = 0, d = 0;
    MOUSECALL(fn, b, c, d);
    drawTitleLine();
    MOUSEON();
    body(tail);
    MOUSEOFF();
  });
}

void drawTitleLine(std::string_view text) {
  std::string line = padded("");
  std::string title = std::string(" Corvelle ") + (current ? current->title : "") + " ";
  line.replace(0, title.size(), title);
  if (!text.empty()) {
    // The title stands at the left and the text ends one column short of the right edge. A title
    // of 23 characters leaves 55 for the text, with a blank between them; what is longer loses its
    // end.
    std::string t(text.substr(0, 80 - title.size() - 2));
    line.replace(79 - t.size(), t.size(), t);
  }
  FASTPRNT(line, kTitleRow, 1, kBarAttr);
}

void drawKeyLine(std::string_view keys) {
  FASTPRNT(padded(std::string(" ") + std::string(keys)), kKeyRow, 1, kBarAttr);
}

void clearWork() {
  for (int r = kWorkTop; r <= kWorkBottom; ++r)
    FASTPRNT(std::string(80, ' '), r, 1, makeAttr(kDlgFg, kDlgBg));
}

int64_t nowMs() {
  return pc().clock.monoMs();
}

Input nextInput(int64_t deadlineMono) {
  Machine& m = pc();
  bool looked = false;
  for (;;) {
    Input in;
    in.key = m.inkey();
    if (in.isExt(keys::kF1)) {
      showHelp();
      continue;
    }
    if (!in.key.empty()) return in;
    // Mouse function 5 with b = 0 asks about presses of the left button. b comes back as their
    // number, c and d as the place in pixels, eight to a cell: d = 16 is row 3.
    int fn = 5, b = 0, c = 0, d = 0;
    MOUSECALL(fn, b, c, d);
    if (b > 0) {
      in.clickRow = d / 8 + 1;
      in.clickCol = c / 8 + 1;
      return in;
    }
    in.wheel = m.mouse.takeWheel();
    if (in.wheel) return in;
    // This is the last look after the deadline; nothing came, so the empty Input goes back. A
    // negative deadline never sets looked, so the wait has no end.
    if (looked) return in;
    // Past the deadline the backend is still asked once, without waiting,
    // for input that has arrived.
    looked = deadlineMono >= 0 && m.clock.monoMs() >= deadlineMono;
    m.waitEvent(deadlineMono);
  }
}

void showHelp() {
  if (!current || current->help.empty()) return;
  ScreenKeeper keep;
  std::vector<std::string> lines = current->help;
  lines.push_back("");
  lines.push_back("Press any key to continue.");
  centredBox(lines, [](size_t) { return kDlgFg; });
  waitAnyKey();
}

void showMessage(const std::vector<std::string>& lines, bool alert) {
  ScreenKeeper keep;
  std::vector<std::string> all = lines;
  all.push_back("");
  all.push_back("Press any key to continue.");
  centredBox(all, [&](size_t i) { return alert && i == 0 ? kBadFg : kDlgFg; });
  waitAnyKey();
}

bool promptLine(int row, std::string_view prompt, std::string& answer) {
  Machine& m = pc();
  const int attr = makeAttr(kDlgFg, kDlgBg);
  // A prompt of 47 characters gives room = 32: the last 31 characters typed are shown and the
  // cursor gets no further than column 79. Up to 255 characters are kept, whatever is visible.
  const size_t room = 79 - std::min<size_t>(prompt.size(), 60);
  std::string text;
  bool wasVisible = m.console.cursorVisible();
  m.console.showCursor(true);
  bool done = false, ok = false;
  m.keyboard.flush();
  while (!done) {
    std::string shown = text.size() > room - 1 ? text.substr(text.size() - (room - 1)) : text;
    FASTPRNT(padded(std::string(prompt) + shown), row, 1, attr);
    m.console.locate(row, static_cast<int>(prompt.size() + shown.size()) + 1);
    Input in = nextInput();
    // Clicks, the wheel and extended keys such as the arrows do nothing here, so editing happens
    // at the end of the text only.
    if (in.key.size() != 1) continue;
    unsigned char ch = static_cast<unsigned char>(in.key[0]);
    if (ch == keys::kEnter) {
      done = ok = true;
    } else if (ch == keys::kEsc) {
      done = true;
    } else if (ch == keys::kBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (ch >= 32 && text.size() < 255) {
      text.push_back(static_cast<char>(ch));
    }
  }
  m.console.showCursor(wasVisible);
  // After Esc, answer still holds what the caller had in it.
  if (ok) answer = text;
  return ok;
}

void returnToShell() {
  MOUSEOFF();
  std::string drive;
  READCFG(drive);
  replaceProgram(drive + ":\\CRV310\\CRV10.EXE");
}

}  // namespace crv
