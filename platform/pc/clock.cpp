/*
 * Gives the DOS clock as the host's time plus an offset in whole seconds, and moves that offset
 * when the DOS date or time is set. The text methods and both setters start from now(). Both
 * setters end in setLocal(), which computes the new offset and saves it if a file has been
 * attached.
 */
#include "platform/pc/clock.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace crv {

int64_t localToEpoch(const DateTime& t) {
  struct tm tm {};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // With -1, mktime itself works out whether daylight saving applies at that time.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

DateTime epochToLocal(int64_t seconds) {
  time_t s = static_cast<time_t>(seconds);
  struct tm tm {};
  localtime_r(&s, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Rounds down where C++ division rounds toward zero: -1500 by 1000 gives -2, not -1, so a host
// time before 1970 still falls in the right second.
static int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

DateTime Clock::now() const {
  return epochToLocal(floorDiv(hostMs(), 1000) + offset_);
}

std::string Clock::dateText() const {
  DateTime t = now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string Clock::timeText() const {
  DateTime t = now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

int64_t Clock::msToNextSecond() const {
  int64_t ms = hostMs();
  // Ranges from 1 to 1000: at 5250 ms it is 750, and exactly on a second it is 1000. The offset
  // can be left out because it is whole seconds.
  return 1000 - (ms - floorDiv(ms, 1000) * 1000);
}

bool Clock::setLocal(const DateTime& t) {
  if (t.year < 1980 || t.year > 2099) return false;
  int64_t target = localToEpoch(t);
  offset_ = target - floorDiv(hostMs(), 1000);
  if (!offsetFile_.empty()) {
    // Write beside and rename, so a reader never sees half a number.
    std::string tmp = offsetFile_ + ".new";
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << offset_ << "\n";
    }
    // The stream's scope has to end first, so that the file is flushed and closed before it takes
    // the old one's place.
    std::rename(tmp.c_str(), offsetFile_.c_str());
  }
  return true;
}

bool Clock::setDate(int month, int day, int year) {
  DateTime t = now();
  t.month = month;
  t.day = day;
  t.year = year;
  return setLocal(t);
}

bool Clock::setTime(int hour, int minute, int second) {
  DateTime t = now();
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return setLocal(t);
}

void Clock::attachOffsetFile(const std::string& path) {
  offsetFile_ = path;
  std::ifstream in(path);
  int64_t v = 0;
  // When no number can be read, the offset stays as it was.
  if (in >> v) offset_ = v;
}

int64_t SystemClock::hostMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::monoMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(const DateTime& start) : host_(localToEpoch(start) * 1000) {}

}  // namespace crv
