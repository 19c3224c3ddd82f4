// A backend presents the Screen and feeds the Keyboard and MouseDriver.
// The terminal backend does this on a real terminal; the headless backend
// plays a script for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace crv {

class Machine;
class Screen;

class Backend {
 public:
  virtual ~Backend() = default;

  // Show the screen and cursor as they are now (only what changed).
  virtual void present(Machine& m) = 0;

  // Take whatever input is already available; never blocks.
  virtual void pump(Machine& m) = 0;

  // Block until input has been fed, extraFd (if >= 0) is readable, or the
  // monotonic deadline (ms, -1 = none) has passed. Returns true when extraFd
  // is readable. Spurious returns are allowed; callers re-check.
  virtual bool wait(Machine& m, int64_t deadlineMono, int extraFd = -1) = 0;

  // The display answers as monochrome (the BIOS equipment word's bits 4-5).
  virtual bool monochrome() const { return false; }

  // The display cannot show the machine's screen now (a terminal smaller
  // than it); it says so instead and holds the keys until it can.
  virtual bool tooSmall(const Machine&) const { return false; }

  // Ctrl+Enter reaches the program as a key of its own. A window sees the
  // key itself; a terminal may send it as Enter (tmux without extended
  // keys, several terminals) and cannot be asked which it does.
  virtual bool sendsCtrlEnter() const { return false; }

  // The display shows this screen already (the program that started this
  // one handed it over, platform/host/handover.h): the next frame sends only
  // what differs from it. A backend that opened a display of its own,
  // showing nothing yet, keeps drawing its first frame whole.
  virtual void adoptShown(const Screen&) {}

  // The host's clipboard, in UTF-8: text placed there for other programs
  // (a terminal is asked to take it, where it accepts that), and the text it
  // holds now when the backend can read it (nothing otherwise: a terminal
  // hands over a paste as typed text). A backend without one keeps nothing.
  virtual void setClipboard(const std::string& /*utf8*/) {}
  virtual std::optional<std::string> clipboard() { return std::nullopt; }

  // Give the terminal back (before a program replaces this one) and take it
  // again; the headless backend has nothing to do.
  virtual void suspend() {}
  virtual void resume(Machine&) {}
};

}  // namespace crv
