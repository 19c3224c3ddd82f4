/*
 * Plays a scripted queue of input events into a Machine on a manually advanced clock, so a program
 * can run without a terminal. The builder methods append to script_ and return the backend for
 * chaining. wait() takes at most one event per call from the front and turns it into keyboard or
 * mouse input or clock movement.
 */
#include "platform/headless.h"

#include <poll.h>

#include "platform/machine.h"

namespace crv {

bool HeadlessBackend::wait(Machine& m, int64_t deadlineMono, int extraFd) {
  if (extraFd >= 0) {
    // A real child process is behind this descriptor: give it real time,
    // but never past the deadline.
    struct pollfd p {
      extraFd, POLLIN, 0
    };
    // While events remain the descriptor is only glanced at, so a quiet child does not hold up the
    // script.
    int timeout = script_.empty() ? 50 : 0;
    if (poll(&p, 1, timeout) > 0) return true;
    if (script_.empty()) {
      // Manual time follows the real wait in steps of at most 50 ms: with 20 ms left it advances
      // 20.
      if (deadlineMono >= 0 && clock_.monoMs() < deadlineMono)
        clock_.advance(std::min<int64_t>(50, deadlineMono - clock_.monoMs()));
      return false;
    }
  }
  if (script_.empty()) {
    // A negative deadline means none, so with no events left nothing could end this wait.
    if (deadlineMono < 0) throw ScriptExhausted();
    if (clock_.monoMs() < deadlineMono) clock_.advance(deadlineMono - clock_.monoMs());
    return false;
  }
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
    case ScriptEvent::kAdvance:
      clock_.advance(e.ms);
      break;
  }
  return false;
}

HeadlessBackend& HeadlessBackend::key(const Key& k) {
  script_.push_back({ScriptEvent::kKey, k});
  return *this;
}

HeadlessBackend& HeadlessBackend::keys(const std::string& text) {
  for (char c : text) key(Key(1, c));
  return *this;
}

HeadlessBackend& HeadlessBackend::alt(char letter) {
  script_.push_back({ScriptEvent::kAltLetter, Key(1, letter)});
  return *this;
}

HeadlessBackend& HeadlessBackend::altTap() {
  ScriptEvent e;
  e.kind = ScriptEvent::kAltTap;
  script_.push_back(e);
  return *this;
}

HeadlessBackend& HeadlessBackend::mouse(int row, int col, int buttons) {
  ScriptEvent e;
  e.kind = ScriptEvent::kMouse;
  e.row = row;
  e.col = col;
  e.buttons = buttons;
  script_.push_back(e);
  return *this;
}

HeadlessBackend& HeadlessBackend::advance(int64_t ms) {
  ScriptEvent e;
  e.kind = ScriptEvent::kAdvance;
  e.ms = ms;
  script_.push_back(e);
  return *this;
}

}  // namespace crv
