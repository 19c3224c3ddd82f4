// Fuzz target for the scheduler's iCalendar import: any bytes end in the
// appointments to take or in an IcsError naming a line of the file (never a
// crash, a hang or another exception), and what is taken fits the diary.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scheduler/icalendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const crv::IcsReading r = crv::ReadCalendar(bytes);
    for (const crv::IcsAppointment& a : r.appointments)
      if (a.slot < 0 || a.slot >= crv::kSlotCount || a.day < 1 || a.text.empty() ||
          a.text.size() > static_cast<size_t>(crv::kSlotBytes))
        std::abort();
  } catch (const crv::IcsError& e) {
    if (e.line < 0) std::abort();
  }
  return 0;
}
