// The wall clock as a date-time value in local time, and the local time zone's offset from UTC.
// Tests pin the clock by installing a source of their own, and the zone through TZ.
#pragma once

#include "platform/date_time.h"

namespace dral {

// The current local date and time (millisecond precision).
TDateTime Now();
// Today at midnight, and the time of day alone.
TDateTime Today();
TDateTime TimeOfDay();

// The local time zone's offset from UTC in whole seconds (negative west of Greenwich) at the
// local time `local`, by the C library's zone rules (TZ decides). A local time that occurs twice
// when daylight time ends counts as standard time; one that never occurs, skipped when daylight
// time starts, takes the offset in force before the change.
long LocalUtcOffsetSeconds(TDateTime local);

// Replaces the clock; nullptr restores the system clock.
using TNowSource = TDateTime (*)();
void SetNowSource(TNowSource source);

}  // namespace dral
