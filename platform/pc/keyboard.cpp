#include "platform/pc/keyboard.h"

namespace crv {

void Keyboard::push(const Key& key, int shiftBits, std::string raw) {
  // A key typed after Alt went down (or behind a held letter) comes after the
  // menu has opened on a PC, so it is held back with the letters: F10 and
  // Enter in one read open the bar and then the box.
  std::deque<Typed>& to = (shift17_ & kAltBit) || !held_.empty() ? held_ : queue_;
  if (!full()) to.push_back({key, shiftBits, std::move(raw), false, altTaps_});
}

void Keyboard::pushAltLetter(char letter, int shiftBits, std::string raw) {
  shift17_ |= kAltBit;
  if (!full()) held_.push_back({Key(1, letter), shiftBits, std::move(raw), true, altTaps_});
}

std::optional<Key> Keyboard::pop() {
  std::deque<Typed>* from = !queue_.empty() ? &queue_ : (!held_.empty() ? &held_ : nullptr);
  if (!from) return std::nullopt;
  Typed t = std::move(from->front());
  from->pop_front();
  // A key arriving means Alt has been let go again.
  shift17_ &= static_cast<uint8_t>(~kAltBit);
  if (t.shiftBits >= 0) shift17_ = static_cast<uint8_t>((shift17_ & ~0x07) | (t.shiftBits & 0x07));
  // A backend that tracks the shift keys itself (the window) leaves the byte
  // as they are held now.
  lastShift_ = shift17_ & 0x07;
  lastRaw_ = std::move(t.raw);
  lastAlt_ = t.alt;
  lastTaps_ = t.tapsBefore;
  return std::move(t.key);
}

bool Keyboard::takeBreak() {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->key != Key(1, '\x03') && it->key != keys::ext(0)) continue;
    queue_.erase(queue_.begin(), it + 1);
    return true;
  }
  return false;
}

void Keyboard::giveBack(const std::vector<Key>& keys) {
  for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    queue_.push_front({*it, -1, {}, false, altTaps_});
}

void Keyboard::flush() {
  queue_.clear();
  while (!held_.empty()) {
    queue_.push_back(held_.front());
    held_.pop_front();
  }
}

}  // namespace crv
