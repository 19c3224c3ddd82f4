// The desktop's reminders: with "[scheduler] remind = on" in the settings
// (off by default), the idle desktop shows the appointment of an hour as the
// DOS clock enters that hour, in a box with a tone, once, until a key.
#pragma once

#include <cstdint>

namespace crv {

// The monotonic time at which the next hour begins on the DOS clock, for
// the idle loop's wait: the one wake-up reminders add. -1 when they are off.
int64_t reminderDeadline();

// One pass of the idle loop: when the DOS clock is in an hour it was not in
// at the last pass, and the diary holds an appointment for that hour not yet
// shown, the box is shown and a key awaited; true then (the caller draws
// the desktop's work area again). Reads the diary at a change of hour only.
bool remindIfDue();

}  // namespace crv
