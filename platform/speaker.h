// The PC speaker. Every tone is logged as (frequency, ticks of the 18.2 Hz
// timer) so that tests can read what was sounded; the backend renders the
// tones of one frame as at most one terminal bell, or nothing.
#pragma once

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
  bool takeUnrendered() {
    bool any = rendered_ < log_.size();
    rendered_ = log_.size();
    return any;
  }

 private:
  std::vector<Tone> log_;
  size_t rendered_ = 0;
};

}  // namespace crv
