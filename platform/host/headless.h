// The headless backend: no terminal, a script of input events and a manual
// clock. Each wait delivers the next scripted event; when the script has
// nothing more, a wait with a deadline jumps the clock to it (pauses take no
// real time) and a wait without one ends the run with ScriptExhausted.
#pragma once

#include <deque>
#include <stdexcept>

#include "platform/host/terminput.h"
#include "platform/pc/backend.h"
#include "platform/pc/clock.h"
#include "platform/pc/keyboard.h"

namespace crv {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("input script exhausted while waiting for input") {}
};

struct ScriptEvent {
  enum Kind {
    kKey,
    kAltLetter,
    kAltTap,
    kMouse,
    kWheel,
    kAdvance,
    kWaitText,
    kTerminalBytes
  } kind = kKey;
  Key key;                  // kTerminalBytes: the bytes
  bool delayPasses = true;  // kTerminalBytes
  int row = 0, col = 0, buttons = 0;
  int64_t ms = 0;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(ManualClock& clock) : clock_(clock) {}

  void present(Machine&) override { ++frames_; }
  void pump(Machine&) override {}
  bool wait(Machine& m, int64_t deadlineMono, int extraFd = -1) override;
  bool monochrome() const override { return mono_; }

  // Script building.
  HeadlessBackend& key(const Key& k);
  HeadlessBackend& keys(const std::string& text);  // one key per character
  HeadlessBackend& ext(int scan) { return key(keys::ext(scan)); }
  HeadlessBackend& alt(char letter);
  HeadlessBackend& altTap();
  HeadlessBackend& mouse(int row, int col, int buttons);
  HeadlessBackend& wheel(int notches);
  HeadlessBackend& advance(int64_t ms);
  // Bytes as one read from a terminal, through the terminal input parser.
  // With delayPasses the ESC delay runs out after them; without, a sequence
  // they leave unfinished may be completed by the next read.
  HeadlessBackend& terminal(const std::string& bytes, bool delayPasses = true);
  // Hold the rest of the script until the screen shows text at row, col. Only
  // a real program behind the wait's extra descriptor can change the screen
  // meanwhile; after kWaitTextLimitMs of real time the wait throws.
  HeadlessBackend& waitText(int row, int col, const std::string& text);
  static constexpr int kWaitTextLimitMs = 10000;

  bool scriptEmpty() const { return script_.empty(); }
  void setMonochrome(bool on) { mono_ = on; }
  long frames() const { return frames_; }

 private:
  // A new scripted event of the kind, its other fields to be filled in.
  ScriptEvent& add(ScriptEvent::Kind kind);

  // Hand what the parser made to the machine, as far as the keyboard has room.
  void takeParsed(Machine& m);
  bool deliverParsed(Machine& m);  // true when it delivered anything

  ManualClock& clock_;
  std::deque<ScriptEvent> script_;
  TermInput input_;
  std::deque<InputEvent> parsed_;  // parsed but not yet delivered: the keyboard was full
  int64_t lastBytesAt_ = 0;        // the manual clock when terminal bytes were last read
  bool mono_ = false;
  long frames_ = 0;
};

}  // namespace crv
