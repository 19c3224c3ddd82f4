// The PC keyboard as the programs see it: the BIOS type-ahead buffer of keys
// and the shift-state bytes of the BIOS data area (40h:17h and 40h:18h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace crv {

// A key as a read-without-waiting returns it: one character, or an extended
// key as the character 0 followed by its BIOS scan code.
using Key = std::string;

namespace keys {
inline Key ext(int scan) {
  return Key{'\0', static_cast<char>(scan)};
}
inline Key ch(int c) {
  return Key(1, static_cast<char>(c));
}
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr int kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81, kIns = 82, kDel = 83;
constexpr int kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlUp = 141, kCtrlDown = 145;
constexpr int kEnter = 13, kEsc = 27, kTab = 9, kBackspace = 8, kCtrlEnter = 10;
}  // namespace keys

class Keyboard {
 public:
  static constexpr uint8_t kAltBit = 0x08;  // bit 3 of 40h:17h
  // The BIOS buffer holds 15 keys and a PC beeps at the rest. A terminal
  // delivers a paste far faster than any program reads it, so the buffer
  // holds more, and a backend stops taking input while it is full (full()):
  // the rest waits where it came from (the terminal, the window's events)
  // until the program has read keys, and nothing of a paste is lost.
  static constexpr size_t kCapacity = 4096;

  // A key typed by the user. While the Alt bit is on (or letters are held
  // back) it joins the held keys, since it was typed after Alt went down.
  // A backend that knows which shift keys were held with it gives their
  // bits (02h Shift, 04h Ctrl of 40h:17h): while the program handles that
  // key the shift-state byte says so, as a PC's does while the key is still
  // held (Shift+arrows mark text). raw: the bytes the terminal sent for it,
  // for the key tester.
  void push(const Key& key, int shiftBits = -1, std::string raw = {});

  // Alt held with a letter: the Alt bit goes on and the letter is held back
  // behind any type-ahead flush, so that a flush triggered by seeing the Alt
  // bit does not throw the letter away (holding Alt and pressing F on a PC
  // delivers the F after the menu has opened).
  void pushAltLetter(char letter, int shiftBits = -1, std::string raw = {});

  // Alt pressed and released alone (the terminal's F10 stands for it).
  void tapAlt(std::string raw = {}) {
    shift17_ |= kAltBit;
    ++altTaps_;
    tapRaw_ = std::move(raw);
  }

  // Read without waiting; empty when no key is there.
  std::optional<Key> pop();
  bool empty() const { return queue_.empty() && held_.empty(); }
  // No room for another key: a backend takes no more input until the
  // program has read some. A key pushed all the same is dropped.
  bool full() const { return room() == 0; }
  // How many more keys fit.
  size_t room() const {
    const size_t used = queue_.size() + held_.size();
    return used < kCapacity ? kCapacity - used : 0;
  }

  // A Ctrl+C or Ctrl+Break typed ahead: true when one is queued, which is
  // taken with every key before it (DOS throws the type-ahead away on a
  // break).
  bool takeBreak();

  // Keys taken from the buffer but never used (typed ahead into a program
  // that ended without reading them) go back to its front, oldest first,
  // before anything typed since: the next reader gets them as typed. They
  // were in the buffer once, so all of them go back, even past kCapacity.
  void giveBack(const std::vector<Key>& keys);

  // Empty the type-ahead buffer (head := tail). Letters held back by
  // pushAltLetter survive and become the first keys after the flush.
  void flush();

  uint8_t& shift17() { return shift17_; }
  // For the key tester, of the key last read: the terminal bytes that made
  // it ("" when the backend gives none), whether it came as Alt+letter, and
  // how many Alt taps had come before it was typed; the taps so far and the
  // bytes of the last one.
  const std::string& lastRaw() const { return lastRaw_; }
  // The shift keys (07h of 40h:17h) held with the key last read.
  int lastShiftBits() const { return lastShift_; }
  bool lastWasAltLetter() const { return lastAlt_; }
  uint32_t lastTapsBefore() const { return lastTaps_; }
  uint32_t altTaps() const { return altTaps_; }
  const std::string& tapRaw() const { return tapRaw_; }
  uint8_t& shift18() { return shift18_; }

 private:
  struct Typed {
    Key key;
    int shiftBits = -1;  // -1: the key says nothing of the shift keys
    std::string raw;
    bool alt = false;         // came as Alt+letter
    uint32_t tapsBefore = 0;  // Alt taps seen when it was typed
  };
  std::deque<Typed> queue_;
  std::deque<Typed> held_;
  std::string lastRaw_, tapRaw_;
  bool lastAlt_ = false;
  int lastShift_ = 0;
  uint32_t lastTaps_ = 0, altTaps_ = 0;
  uint8_t shift17_ = 0;
  uint8_t shift18_ = 0;
};

}  // namespace crv
