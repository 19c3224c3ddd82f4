// Fuzz target for the scheduler's diary files, CRV310.APP and CRV310.NDX,
// as a damaged disk or another program may leave them.
//
// Input: a byte of choices, then the index text up to a NUL, then the
// records' bytes. The choices say whether there is an index file at all,
// whether a spare index (an unfinished save's CRV310.$$$) lies beside it,
// and which day a save then writes and which slot it types into.
//
// Checked:
//   - the files open, or the error ends the program without changing them;
//   - what opens is an index of one line per record, in ascending days,
//     each record named once, and a look-up of every day finds its record;
//   - a save of a day leaves every other day as it was, and the next run
//     reads the saved day back as typed.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/sandbox.h"
#include "platform/pc/errors.h"
#include "scheduler/appfiles.h"

namespace {

using crv::fuzz::fault;
using Days = std::map<int32_t, std::string>;

std::string bytes(const crv::DayRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.slots.data()), crv::kRecordBytes);
}

// The diary as a run opening it sees it; false when it does not open.
bool readDiary(Days& days, crv::AppointmentFiles& f) {
  try {
    f.OpenAppointmentFiles();
  } catch (const crv::FatalError&) {
    return false;
  } catch (const crv::ProgramExit&) {
    return false;
  }
  const auto& index = f.index();
  if (static_cast<int32_t>(index.size()) != f.recordCount()) fault("index and records differ");
  std::map<int32_t, bool> records;
  for (size_t i = 0; i < index.size(); ++i) {
    const crv::IndexEntry& e = index[i];
    if (e.record < 1 || e.record > f.recordCount() || !records.emplace(e.record, true).second)
      fault("record " + std::to_string(e.record) + " named twice or out of the file");
    if (i && index[i - 1].day >= e.day) fault("index not in ascending days");
    if (f.FindRecord(e.day) != e.record) fault("look-up misses day " + std::to_string(e.day));
    crv::DayRecord r;
    f.ReadDayRecord(e.record, r);
    days[e.day] = bytes(r);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = rest.find('\0');
  const std::string ndx(rest.substr(0, nul));
  const std::string app(nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1));

  crv::fuzz::World w("C");
  crv::fuzz::putFile(w.root('C') + "/CRV.CFG", "C\r\n");
  const std::string dir = w.root('C') + "/CRV310/DATA";
  crv::fuzz::putFile(dir + "/CRV310.APP", app);
  if (!(choice & 1)) crv::fuzz::putFile(dir + "/CRV310.NDX", ndx);
  if (choice & 2) crv::fuzz::putFile(dir + "/CRV310.$$$", ndx);
  const auto before = crv::fuzz::snapshot(dir);

  Days days;
  {
    crv::AppointmentFiles f;
    if (!readDiary(days, f)) {
      f.close();
      if (crv::fuzz::snapshot(dir) != before) fault("a diary that does not open was changed");
      return 0;
    }
  }

  // A save: of a day the diary has, or of one next to it, or a new one.
  int32_t day = 33000 + (choice >> 4);
  if (!days.empty() && (choice & 4)) {
    auto it = days.begin();
    std::advance(it, static_cast<long>((choice >> 4) % days.size()));
    day = it->first + ((choice & 8) && it->first < INT32_MAX ? 1 : 0);
    if (day < 1) day = 1;
  }
  crv::DayRecord slots;
  if (days.count(day)) std::memcpy(slots.slots.data(), days[day].data(), crv::kRecordBytes);
  crv::StoreSlot(slots, (choice >> 3) % crv::kSlotCount, "Dentist " + std::to_string(day));
  {
    crv::AppointmentFiles f;
    f.OpenAppointmentFiles();
    int32_t record = 0;
    try {
      f.SaveDay(day, slots, record);
    } catch (const crv::FatalError& e) {
      fault(std::string("a diary that opened cannot be saved: ") + e.what());
    }
    if (record < 1) fault("saved to no record");
  }
  days[day] = bytes(slots);

  Days after;
  crv::AppointmentFiles f;
  if (!readDiary(after, f)) fault("the diary does not open after a save");
  if (after != days) fault("a save changed another day or lost the saved one");
  return 0;
}
