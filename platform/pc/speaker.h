// The PC speaker. Every tone is logged as (frequency, ticks of the 18.2 Hz
// timer) so that tests can read what was sounded; the terminal backend
// renders the tones of one frame as at most one bell, the window plays them.
#pragma once

#include <cstddef>
#include <vector>

namespace crv {

struct Tone {
  int freq;
  double ticks;
  bool operator==(const Tone&) const = default;
};

class Speaker {
 public:
  void sound(int freq, double ticks) { log_.push_back({freq, ticks}); }
  const std::vector<Tone>& log() const { return log_; }
  void clearLog() {
    log_.clear();
    rendered_ = 0;
  }
  // True once per batch of tones not yet rendered.
  bool takeUnrendered() { return !takeUnrenderedTones().empty(); }
  // The tones not yet rendered, oldest first; they count as rendered now.
  std::vector<Tone> takeUnrenderedTones() {
    std::vector<Tone> fresh(log_.begin() + static_cast<std::ptrdiff_t>(rendered_), log_.end());
    rendered_ = log_.size();
    return fresh;
  }

 private:
  std::vector<Tone> log_;
  size_t rendered_ = 0;
};

}  // namespace crv
