/*
 * Works out when the next hour begins and, once the clock has moved into it, shows that hour's
 * diary slot in a box. Both public functions share one State, filled from the settings on first
 * use and then kept, so a later change of the setting has no effect. remindIfDue makes its cheap
 * tests first and reads the diary last.
 */
#include "shell/reminder.h"

#include <set>
#include <string>
#include <utility>

#include "kit/dialog.h"
#include "kit/wipe.h"
#include "platform/host/settings.h"
#include "platform/pc/errors.h"
#include "platform/pc/machine.h"
#include "scheduler/appfiles.h"
#include "scheduler/daynum.h"

namespace crv {

namespace {

struct State {
  bool known = false;  // the settings were read
  bool on = false;
  bool started = false;  // an hour has been seen: the one the desktop started in
  // Hour -1 matches no real hour, so the first pass gets beyond the comparison and records the
  // starting hour.
  std::pair<int32_t, int> hour{0, -1};
  std::set<std::pair<int32_t, int>> shown;
};

State& state() {
  static State s;
  if (!s.known) {
    // Set before the read, so settings that fail to load leave reminders off and are not tried
    // again.
    s.known = true;
    try {
      const Settings settings = loadSettings();
      const std::string v = settings.get("scheduler", "remind");
      s.on = v == "on" || settings.yesNo("scheduler", "remind").value_or(false);
    } catch (const FatalError&) {
      s.on = false;
    }
  }
  return s;
}

}  // namespace

int64_t reminderDeadline() {
  if (!state().on) return -1;
  const Clock& clock = pc().clock;
  const DateTime now = clock.now();
  // At 10:58:30 the rest of the running second plus 60 + 29 = 89 seconds reaches 11:00:00.
  return clock.monoMs() + clock.msToNextSecond() +
         static_cast<int64_t>((59 - now.minute) * 60 + (59 - now.second)) * 1000;
}

bool remindIfDue() {
  State& s = state();
  if (!s.on) return false;
  Machine& m = pc();
  const DateTime now = m.clock.now();
  const std::pair<int32_t, int> hour{DayNumber(now.month, now.day, now.year), now.hour};
  if (hour == s.hour) return false;
  s.hour = hour;
  // The hour the desktop starts in began before it: no reminder for it.
  if (!std::exchange(s.started, true)) return false;
  if (now.hour < kFirstHour || now.hour >= kFirstHour + kSlotCount) return false;
  // The insert fails for an hour already in the set, so a clock set back does not bring its box up
  // again.
  if (!s.shown.insert(hour).second) return false;
  DayRecord day;
  AppointmentFiles files;
  if (!files.PeekDay(hour.first, day)) return false;
  std::string text = SlotText(day, now.hour - kFirstHour);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  // A key typed before the box appeared would otherwise close it at once.
  m.keyboard.flush();
  messageBox(9, 13, 15, 67,
             {"Reminder: " + SlotHourText(now.hour - kFirstHour), "", text, "", "Press any key."});
  m.speaker.sound(880, 4);
  m.waitKey();
  clearWorkArea();
  return true;
}

}  // namespace crv
