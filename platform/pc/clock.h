// Time for the programs. The DOS clock is the host's local time plus an
// offset: setting the DOS date or time moves the offset, never the host
// clock. The offset lives in a file of the state directory so that the
// shell, the scheduler and the calendar share one DOS clock, as on a PC.
// Deadlines (pauses, key waits) are measured on a monotonic time line.
#pragma once

#include <cstdint>
#include <string>

namespace crv {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds: the host's wall clock (Unix epoch) and a monotonic count.
  virtual int64_t hostMs() const = 0;
  virtual int64_t monoMs() const = 0;

  // The DOS clock, in local time.
  DateTime now() const;
  std::string dateText() const;  // "MM-DD-YYYY"
  std::string timeText() const;  // "HH:MM:SS"
  // Milliseconds until the DOS clock's seconds next change.
  int64_t msToNextSecond() const;

  // Set the DOS clock's date (keeping its time of day) or its time (keeping
  // its date). DOS holds years 1980 to 2099; anything else is refused (false)
  // and the clock stays as it was. The new offset is saved when a file is set.
  bool setDate(int month, int day, int year);
  bool setTime(int hour, int minute, int second);

  int64_t offsetSeconds() const { return offset_; }
  // The file that keeps the offset; read now, written on every change.
  void attachOffsetFile(const std::string& path);

 private:
  bool setLocal(const DateTime& t);
  int64_t offset_ = 0;
  std::string offsetFile_;
};

class SystemClock : public Clock {
 public:
  int64_t hostMs() const override;
  int64_t monoMs() const override;
};

// A clock for tests: starts at a given local time and moves only when told.
class ManualClock : public Clock {
 public:
  explicit ManualClock(const DateTime& start = {1992, 2, 4, 9, 30, 0});
  int64_t hostMs() const override { return host_; }
  int64_t monoMs() const override { return mono_; }
  void advance(int64_t ms) {
    host_ += ms;
    mono_ += ms;
  }

 private:
  int64_t host_;
  int64_t mono_ = 1'000'000;
};

// Local time <-> seconds since the epoch, through the host's time zone.
int64_t localToEpoch(const DateTime& t);
DateTime epochToLocal(int64_t seconds);

}  // namespace crv
