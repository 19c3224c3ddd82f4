#include "platform/keyboard.h"

namespace crv {

// The BIOS buffer holds 15 keys; a PC beeps and drops the rest. A terminal can
// deliver a paste much faster than that, so keep more but stay bounded.
static constexpr size_t kMaxQueued = 4096;

void Keyboard::push(const Key& key) {
  // A key typed after Alt went down (or behind a held letter) comes after the
  // menu has opened on a PC, so it is held back with the letters: F10 and
  // Enter in one read open the bar and then the box.
  std::deque<Key>& to = (shift17_ & kAltBit) || !held_.empty() ? held_ : queue_;
  if (to.size() < kMaxQueued) to.push_back(key);
}

void Keyboard::pushAltLetter(char letter) {
  shift17_ |= kAltBit;
  if (held_.size() < kMaxQueued) held_.push_back(Key(1, letter));
}

std::optional<Key> Keyboard::pop() {
  std::deque<Key>* from = !queue_.empty() ? &queue_ : (!held_.empty() ? &held_ : nullptr);
  if (!from) return std::nullopt;
  Key k = from->front();
  from->pop_front();
  // A key arriving means Alt has been let go again.
  shift17_ &= static_cast<uint8_t>(~kAltBit);
  return k;
}

bool Keyboard::takeBreak() {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (*it != Key(1, '\x03') && *it != keys::ext(0)) continue;
    queue_.erase(queue_.begin(), it + 1);
    return true;
  }
  return false;
}

void Keyboard::flush() {
  queue_.clear();
  while (!held_.empty()) {
    queue_.push_back(held_.front());
    held_.pop_front();
  }
}

}  // namespace crv
