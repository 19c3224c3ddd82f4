/*
 * Registers the current machine for pc() and builds blocking keyboard input on the backend's pump,
 * present and wait. The waiting loops pump the backend, look at the keyboard queue, test the
 * deadline and only then sleep in waitEvent(), which presents first so that the user sees the
 * latest screen while the program idles. Line input sits on top of waitKey() and echoes through
 * the console.
 */
#include "platform/pc/machine.h"

#include <stdexcept>

#include "platform/pc/errors.h"

namespace crv {

static Machine* g_current = nullptr;

Machine& pc() {
  if (!g_current) throw std::logic_error("no machine");
  return *g_current;
}

Dos& drives() {
  Dos* d = pc().dos;
  if (!d) throw FatalError("Disk not ready: no drives are set up");
  return *d;
}

Machine::Machine(Backend& b, Clock& c, int rows) : screen(rows), clock(c), backend(b) {
  g_current = this;
}

Machine::~Machine() {
  // A machine made later has taken over the pointer, and the end of an older one must not
  // unregister it.
  if (g_current == this) g_current = nullptr;
}

Key Machine::inkey() {
  backend.pump(*this);
  auto k = keyboard.pop();
  return k ? *k : Key{};
}

bool Machine::keyWaiting() {
  backend.pump(*this);
  // A held Alt counts as waiting although the queue may be empty, so true does not promise that
  // inkey() returns a key.
  return !keyboard.empty() || (keyboard.shift17() & Keyboard::kAltBit);
}

bool Machine::waitEvent(int64_t deadlineMono, int extraFd) {
  backend.present(*this);
  return backend.wait(*this, deadlineMono, extraFd);
}

Key Machine::waitKey(int64_t timeoutMs) {
  int64_t deadline = timeoutMs < 0 ? -1 : clock.monoMs() + timeoutMs;
  for (;;) {
    Key k = inkey();
    if (!k.empty()) return k;
    // Tested after the queue, so a key already there wins over an expired deadline; a time-out of
    // 0 therefore polls once and returns.
    if (deadline >= 0 && clock.monoMs() >= deadline) return {};
    waitEvent(deadline);
  }
}

void Machine::pause(double seconds) {
  int64_t deadline = seconds <= 0 ? -1 : clock.monoMs() + static_cast<int64_t>(seconds * 1000);
  for (;;) {
    backend.pump(*this);
    if (!keyboard.empty()) return;
    if (deadline >= 0 && clock.monoMs() >= deadline) return;
    waitEvent(deadline);
  }
}

std::string Machine::readLine() {
  // Up to 255 characters, as the DOS line editor; Backspace erases, Escape
  // starts the line again, Enter ends it. Extended keys are ignored.
  std::string text;
  int startRow = console.row(), startCol = console.col();
  bool wasVisible = console.cursorVisible();
  console.showCursor(true);
  auto redraw = [&](size_t oldLen) {
    console.locate(startRow, startCol);
    console.print(text);
    int r = console.row(), c = console.col();
    // Blanks cover what a shorter text leaves behind: going from 5 characters to 4 prints one
    // blank, then the cursor returns to just after the fourth.
    for (size_t i = text.size(); i < oldLen; ++i) console.print(" ");
    console.locate(r, c);
  };
  for (;;) {
    Key k = waitKey();
    if (k.size() != 1) continue;
    unsigned char ch = static_cast<unsigned char>(k[0]);
    if (ch == 13) break;
    size_t old = text.size();
    if (ch == 8) {
      if (!text.empty()) text.pop_back();
    } else if (ch == 27) {
      text.clear();
    } else if (ch >= 32 && text.size() < 255) {
      text.push_back(static_cast<char>(ch));
    } else {
      continue;
    }
    redraw(old);
  }
  console.newline();
  console.showCursor(wasVisible);
  return text;
}

std::string Machine::lineInput() {
  for (;;) {
    std::string s = readLine();
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    // A line of blanks finds no first character and must not reach substr; "  a b " has b = 2 and
    // e = 4 and gives "a b".
    s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    if (s.find(',') == std::string::npos) return s;
    console.print("Redo from start");
    console.newline();
  }
}

std::string Machine::wholeLineInput() {
  return readLine();
}

void Machine::setTextRows(int rows) {
  // Setting the rows blanks the screen, so asking for the count in force must not get that far.
  if (rows == screen.rows()) return;
  screen.setRows(rows);
  console.modeChanged();
}

}  // namespace crv
