// The terminal's input bytes turned into what a PC keyboard and mouse would
// have delivered: characters and 0 + BIOS scan code keys, Alt+letter, the
// lone Alt tap, and mouse reports. The parser knows nothing about file
// descriptors or time: the backend feeds it bytes as they arrive and tells it
// when the short delay after a lone ESC has passed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/keyboard.h"

namespace crv {

class Machine;

struct InputEvent {
  // kButtonsLost: the terminal no longer reports buttons it said were down
  // (its release went missing); buttons holds the ones still down.
  enum Kind { kKey, kAltLetter, kAltTap, kMouse, kWheel, kButtonsLost };
  Kind kind = kKey;
  Key key;                            // kKey
  char letter = 0;                    // kAltLetter: the letter as typed
  int row = 0, col = 0, buttons = 0;  // kMouse: text cell, buttons down (1 left, 2 right, 4 middle)
                                      // kWheel: buttons = notches, -1 up, +1 down
  uint8_t shift = 0;  // kKey: shift keys held (02h Shift, 04h Ctrl), for the navigation keys
  std::string raw{};  // the bytes the terminal sent for it

  static InputEvent ofKey(Key k) { return {kKey, std::move(k)}; }
  static InputEvent ofAltLetter(char c) { return {kAltLetter, {}, c}; }
  static InputEvent ofAltTap() { return {kAltTap, {}}; }
  static InputEvent ofMouse(int row, int col, int buttons) {
    return {kMouse, {}, 0, row, col, buttons};
  }
  static InputEvent ofWheel(int notches) { return {kWheel, {}, 0, 0, 0, notches}; }
  static InputEvent ofButtonsLost(int stillDown) { return {kButtonsLost, {}, 0, 0, 0, stillDown}; }
  // Takes a place in the keyboard buffer: such an event waits while it is full.
  bool isKey() const { return kind == kKey || kind == kAltLetter; }
  // The same event, whatever bytes carried it.
  bool operator==(const InputEvent& o) const {
    return kind == o.kind && key == o.key && letter == o.letter && row == o.row && col == o.col &&
           buttons == o.buttons && shift == o.shift;
  }
};

// Hand an event to the machine's keyboard or mouse driver.
void deliver(Machine& m, const InputEvent& ev);

// How long a lone ESC waits for the rest of a sequence, or for the key that
// makes it Alt+key, before it counts as the Esc key.
constexpr int kEscDelayMs = 40;

// A bracketed paste whose end marker never comes (a terminal that lost it, a
// program that sent the start marker into the input) would take every key
// after it as text. One that has seen no bytes for this long has ended: what
// follows is keys again. Only time spent reading counts: a backend that stops
// reading while the keyboard is full holds the paste's clock, since its bytes
// wait in the terminal then. A paste has no length limit: the parser keeps
// no more than a cut end marker of it, and cutting a long one would type its
// rest as keys (its line ends as Ctrl+Enter, its escapes obeyed).
constexpr int kPasteIdleMs = 500;

// The byte source the parsers read from. A parser that runs out of bytes
// marks the source starved: the sequence may still be completed by the next
// read, so the bytes are kept until more arrive or the delay passes.
class ByteSource {
 public:
  ByteSource(std::string_view data, size_t pos) : data_(data), pos_(pos) {}
  bool get(uint8_t& c) {
    if (pos_ >= data_.size()) {
      starved_ = true;
      return false;
    }
    c = static_cast<uint8_t>(data_[pos_++]);
    return true;
  }
  void unget() { --pos_; }
  void seek(size_t pos) { pos_ = pos; }
  size_t pos() const { return pos_; }
  bool starved() const { return starved_; }

 private:
  std::string_view data_;
  size_t pos_;
  bool starved_ = false;
};

// What a parser made of the bytes it read: not its kind of sequence
// (rejected: the caller rereads them), a complete sequence with its events
// (accepted), or a complete sequence that means nothing here (ignored).
enum class ParseResult { kRejected, kAccepted, kIgnored };

class TermInput {
 public:
  // Bytes as read from the terminal, in any split.
  void feed(std::string_view bytes);
  // True while bytes wait for the rest of a sequence (a lone ESC, say); the
  // caller calls expire() once kEscDelayMs have passed with nothing more.
  bool pending() const { return !buf_.empty() && !paste_; }
  // The delay has passed: what is waiting is read as it stands.
  void expire();
  // True inside a bracketed paste; the caller calls endPaste() once
  // kPasteIdleMs have passed with no bytes.
  bool inPaste() const { return paste_; }
  // The paste is over without its end marker: the bytes that come next are
  // keys again. What waits has waited past the ESC delay, as after expire().
  void endPaste();

  // Events parsed so far, oldest first; taking them empties the list.
  std::vector<InputEvent> take();

 private:
  void parse(bool final);
  bool parsePaste(size_t& pos);
  ParseResult parseOne(ByteSource& src);
  ParseResult parseEscape(ByteSource& src);
  ParseResult parseCsi(ByteSource& src);
  ParseResult parseSs3(ByteSource& src);
  ParseResult parseSgrMouse(ByteSource& src);
  ParseResult parseX10Mouse(ByteSource& src);
  ParseResult parseUtf8(ByteSource& src);
  ParseResult csiFinal(const std::vector<int>& params, uint8_t final);
  ParseResult starvedResult() const;
  void emitCode(int code, int mod);
  ParseResult emitMouse(int code, int col, int row, bool release);
  void key(Key k) { keyboardEvent(InputEvent::ofKey(std::move(k))); }
  void keyboardEvent(InputEvent ev);
  void loseButtons(int stillDown);
  void pasteChar(uint8_t c);

  std::string buf_;
  std::vector<InputEvent> events_;
  bool final_ = false;    // the delay has passed: nothing more is coming
  bool skipCsi_ = false;  // dropping the rest of an overlong sequence
  bool paste_ = false;    // inside a bracketed paste
  bool pasteCr_ = false;  // the last pasted byte was CR (CR LF is one Enter)
  int buttons_ = 0;       // mouse buttons down, as the driver numbers them
};

}  // namespace crv
