/*
 * Drives a Machine from a script of events and a manual clock. wait() works in a fixed order: text
 * holds, the child's descriptor, parsed input still undelivered, what the parser has left over,
 * then the next event or the end of the script. Plain keys and mouse events go straight to the
 * machine, while terminal bytes pass through input_ into parsed_ and leave it as the keyboard has
 * room.
 */
#include "platform/host/headless.h"

#include <poll.h>
#include <time.h>

#include "platform/pc/machine.h"

namespace crv {

// Real time, kept apart from clock_: a text hold depends on a real child, whose progress the
// manual clock does not measure.
static int64_t realMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Text that would run past the last column does not match: three characters at column 79 would
// need column 81.
static bool screenShows(const Machine& m, const ScriptEvent& e) {
  if (!m.screen.inside(e.row, e.col)) return false;
  for (size_t i = 0; i < e.key.size(); ++i) {
    int c = e.col + static_cast<int>(i);
    if (c > Screen::kCols || m.screen.at(e.row, c).ch != static_cast<uint8_t>(e.key[i]))
      return false;
  }
  return true;
}

bool HeadlessBackend::wait(Machine& m, int64_t deadlineMono, int extraFd) {
  // Holds that are already met are dropped together in one call, so the event behind them can
  // still be delivered by it.
  while (!script_.empty() && script_.front().kind == ScriptEvent::kWaitText) {
    ScriptEvent& e = script_.front();
    if (screenShows(m, e)) {
      script_.pop_front();
      continue;
    }
    // Without a descriptor no child can change the screen, so waiting longer would be an endless
    // loop.
    if (extraFd < 0) throw std::runtime_error("waiting for \"" + e.key + "\" with nothing running");
    // e refers to the queued event itself, so the start time noted here lasts across calls; 0
    // means the hold has not begun.
    if (e.ms == 0) e.ms = realMs();
    if (realMs() - e.ms > kWaitTextLimitMs)
      throw std::runtime_error("the screen never showed \"" + e.key + "\"");
    struct pollfd p {
      extraFd, POLLIN, 0
    };
    // Returns after at most 100 ms, so that the text is looked for again on the next call.
    return poll(&p, 1, 100) > 0;
  }
  if (extraFd >= 0) {
    // A real child process is behind this descriptor: give it real time,
    // but never past the deadline.
    struct pollfd p {
      extraFd, POLLIN, 0
    };
    int timeout = script_.empty() ? 50 : 0;
    if (poll(&p, 1, timeout) > 0) return true;
    if (script_.empty()) {
      if (deadlineMono >= 0 && clock_.monoMs() < deadlineMono)
        clock_.advance(std::min<int64_t>(50, deadlineMono - clock_.monoMs()));
      return false;
    }
  }
  // Bytes read as one that the keyboard had no room for are delivered as the
  // program reads keys, before anything later in the script, as the terminal
  // backend leaves them in the terminal. While the keyboard stays full the
  // program waits for something else, as if the script had ended.
  if (!parsed_.empty() && deliverParsed(m)) return false;
  if (script_.empty() && parsed_.empty() && (input_.pending() || input_.inPaste())) {
    // What the last read left waits only for the ESC delay, and a paste
    // without its end for its pause.
    input_.endPaste();
    input_.expire();
    takeParsed(m);
    return false;
  }
  // parsed_ still holding something here means its first key found the keyboard full. Scripted
  // events must not overtake it, so the wait runs to its deadline or throws.
  if (script_.empty() || !parsed_.empty()) {
    if (deadlineMono < 0) throw ScriptExhausted();
    // With the clock at 1000 and a deadline of 1500 this adds 500 at once, with no real delay.
    if (clock_.monoMs() < deadlineMono) clock_.advance(deadlineMono - clock_.monoMs());
    return false;
  }
  // Copied, because pop_front destroys the queued event.
  ScriptEvent e = script_.front();
  script_.pop_front();
  switch (e.kind) {
    case ScriptEvent::kKey:
      m.keyboard.push(e.key);
      break;
    case ScriptEvent::kAltLetter:
      m.keyboard.pushAltLetter(e.key[0]);
      break;
    case ScriptEvent::kAltTap:
      m.keyboard.tapAlt();
      break;
    case ScriptEvent::kMouse:
      m.mouse.report(e.row, e.col, e.buttons);
      break;
    case ScriptEvent::kWheel:
      // The notch count travels in the buttons field, where wheel() put it.
      m.mouse.wheel(e.buttons);
      break;
    case ScriptEvent::kAdvance:
      clock_.advance(e.ms);
      break;
    case ScriptEvent::kWaitText:  // taken care of above
      break;
    case ScriptEvent::kTerminalBytes:
      // The pause is measured on the manual clock, so a scripted advance of kPasteIdleMs or more
      // closes an unfinished paste before the new bytes are fed; otherwise they would be read as
      // more of it.
      if (input_.inPaste() && clock_.monoMs() - lastBytesAt_ >= kPasteIdleMs) input_.endPaste();
      lastBytesAt_ = clock_.monoMs();
      input_.feed(e.key);
      if (e.delayPasses) input_.expire();
      takeParsed(m);
      break;
  }
  return false;
}

void HeadlessBackend::takeParsed(Machine& m) {
  // Appended behind older undelivered events, which keeps input in the order it arrived.
  for (InputEvent& ev : input_.take()) parsed_.push_back(std::move(ev));
  deliverParsed(m);
}

bool HeadlessBackend::deliverParsed(Machine& m) {
  bool any = false;
  // A full keyboard stops only a key at the front. Other events pass, but one queued behind a
  // blocked key waits with it, so the order holds.
  while (!parsed_.empty() && !(parsed_.front().isKey() && m.keyboard.full())) {
    deliver(m, parsed_.front());
    parsed_.pop_front();
    any = true;
  }
  return any;
}

ScriptEvent& HeadlessBackend::add(ScriptEvent::Kind kind) {
  script_.emplace_back();
  script_.back().kind = kind;
  return script_.back();
}

HeadlessBackend& HeadlessBackend::key(const Key& k) {
  add(ScriptEvent::kKey).key = k;
  return *this;
}

HeadlessBackend& HeadlessBackend::keys(const std::string& text) {
  for (char c : text) key(Key(1, c));
  return *this;
}

HeadlessBackend& HeadlessBackend::alt(char letter) {
  add(ScriptEvent::kAltLetter).key = Key(1, letter);
  return *this;
}

HeadlessBackend& HeadlessBackend::altTap() {
  add(ScriptEvent::kAltTap);
  return *this;
}

HeadlessBackend& HeadlessBackend::mouse(int row, int col, int buttons) {
  ScriptEvent& e = add(ScriptEvent::kMouse);
  e.row = row;
  e.col = col;
  e.buttons = buttons;
  return *this;
}

HeadlessBackend& HeadlessBackend::wheel(int notches) {
  add(ScriptEvent::kWheel).buttons = notches;
  return *this;
}

HeadlessBackend& HeadlessBackend::waitText(int row, int col, const std::string& text) {
  ScriptEvent& e = add(ScriptEvent::kWaitText);
  e.key = text;
  e.row = row;
  e.col = col;
  return *this;
}

HeadlessBackend& HeadlessBackend::terminal(const std::string& bytes, bool delayPasses) {
  ScriptEvent& e = add(ScriptEvent::kTerminalBytes);
  e.key = bytes;
  e.delayPasses = delayPasses;
  return *this;
}

HeadlessBackend& HeadlessBackend::advance(int64_t ms) {
  add(ScriptEvent::kAdvance).ms = ms;
  return *this;
}

}  // namespace crv
