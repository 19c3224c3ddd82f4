// The PC the programs run on: screen, console, keyboard, mouse driver,
// speaker and clock, presented and fed by one backend. The routines of the
// system reach it through pc(); each program (and each test) makes one.
#pragma once

#include <string>

#include "platform/pc/backend.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mouse.h"
#include "platform/pc/screen.h"
#include "platform/pc/speaker.h"

namespace crv {

class Dos;

class Machine {
 public:
  Machine(Backend& backend, Clock& clock, int rows = 25);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Screen screen;
  Console console{screen};
  Keyboard keyboard;
  MouseDriver mouse;
  Speaker speaker;
  Clock& clock;
  Backend& backend;
  Dos* dos = nullptr;  // the drive layer, set up by the program
  // The pick lists and the file selector show the highlighted entry's long
  // name where it is not its 8.3 name (the setting "long names" of
  // [screen]; off keeps their screens exactly as DOS programs drew them).
  bool longNames = true;

  // Read one key without waiting: "" when none.
  Key inkey();
  // Whether a key (or the Alt bit) waits, without taking it.
  bool keyWaiting();
  // Wait for a key up to timeoutMs (-1 = for ever); "" on time-out. The key is taken.
  Key waitKey(int64_t timeoutMs = -1);
  // Pause n seconds: until a key is pressed or the time is up; the key stays
  // queued. A pause of 0 waits for a key.
  void pause(double seconds);

  // Wait for the next event (input or the deadline, monotonic ms; -1 none).
  // Every polling loop calls this when a pass found nothing to do.
  bool waitEvent(int64_t deadlineMono = -1, int extraFd = -1);
  void present() { backend.present(*this); }

  // Line input at the cursor in the current colours: leading and trailing
  // blanks dropped, an answer with a comma refused with "Redo from start".
  std::string lineInput();
  // Whole-line input: the line as typed, blanks and commas kept.
  std::string wholeLineInput();

  // Change the text mode's row count; nothing happens when it is in force.
  void setTextRows(int rows);

 private:
  std::string readLine();
};

// The machine of this program (or test).
Machine& pc();
// Its drives. A program that reaches for them before they are set up ends
// with an error report (FatalError).
Dos& drives();

}  // namespace crv
