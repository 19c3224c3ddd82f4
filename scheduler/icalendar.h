// The diary in iCalendar (RFC 5545), the format every calendar of today
// reads and writes: out as one event per filled slot, in from another
// calendar's file into the days' slots.
//
// An exported event starts at its slot's hour and lasts an hour, in the
// local time the diary is kept in (no time zone: a phone shows 9 a.m. as
// 9 a.m. wherever it is); its summary is the slot's text. Its UID is made
// of the day and the hour alone, so a calendar that imports the file a
// second time updates its events instead of doubling them, and two exports
// of one diary differ in nothing but their time stamps.
//
// An import reads and checks the whole file before the diary is touched: a
// damaged or hostile file (lines beyond any calendar's, dates that do not
// exist, a flood of events on one day, components nested without end)
// ends with the line it failed on, and nothing changes. Repeat rules are
// never expanded: a repeating event gives its first occurrence only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "scheduler/appfiles.h"

namespace crv {

// What the file may hold at most; beyond these an import is refused.
constexpr size_t kIcsMostBytes = 16u << 20;
constexpr size_t kIcsMostLineBytes = 64u << 10;  // a physical line, or one unfolded
constexpr int kIcsMostDepth = 8;                 // components inside components
constexpr int kIcsMostEventsOnADay = 100;

// The text of a calendar file with the slots of days from..to (day numbers,
// inclusive) that hold text; stampEpoch (seconds, UTC) is every event's
// DTSTAMP. `events` is set to the number of events written, `days` to the
// number of days they are on.
std::string ExportCalendar(const AppointmentFiles& files, int32_t from, int32_t to,
                           int64_t stampEpoch, int* events = nullptr, int* days = nullptr);

// A file that cannot be imported: the line (1-based, 0 for the file as a
// whole) and why.
struct IcsError : std::runtime_error {
  IcsError(int line, const std::string& why) : std::runtime_error(why), line(line) {}
  int line;
};

// One event of the file as the diary takes it.
struct IcsAppointment {
  int line = 0;  // where its BEGIN:VEVENT is
  int32_t day = 0;
  int slot = 0;      // 0..11
  std::string text;  // code page 437, at most kSlotBytes, trimmed
};

struct IcsReading {
  std::vector<IcsAppointment> appointments;
  // What was left out or changed on the way, one line each ("line 12: an
  // all-day event, no hour to put it in: left out").
  std::vector<std::string> notes;
};

// Parse and check a whole file; throws IcsError.
IcsReading ReadCalendar(const std::string& bytes);

// The new slots of the days the appointments fill, against the days as
// `now` holds them. A slot already holding another text is a clash, named in
// `clashes` ("12-25-1992 9:00 a.m.: ..."), unless append is set: then the
// event's text is added after the slot's, as far as it fits. Days come out
// in ascending order, only those that change.
std::vector<std::pair<int32_t, DayRecord>> MergeAppointments(
    const AppointmentFiles& now, const std::vector<IcsAppointment>& appointments, bool append,
    std::vector<std::string>& clashes, std::vector<std::string>& notes);

// crvap --export FILE [FROM [TO]] and crvap --import FILE [--append], with
// the arguments after the option: they print what they did to standard
// output and end with ProgramExit (status 1) or a FatalError on a failure.
// The file is a host path from a host shell, a DOS one in the PC screen.
void EXPORTAPP(const std::vector<std::string>& args);
void IMPORTAPP(const std::vector<std::string>& args);

}  // namespace crv
