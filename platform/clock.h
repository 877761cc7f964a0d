// The wall clock as a date-time value in local time. Tests pin it by installing a source of
// their own.
#pragma once

#include "platform/date_time.h"

namespace dral {

// The current local date and time (millisecond precision).
TDateTime Now();
// Today at midnight, and the time of day alone.
TDateTime Today();
TDateTime TimeOfDay();

// Replaces the clock; nullptr restores the system clock.
using TNowSource = TDateTime (*)();
void SetNowSource(TNowSource source);

}  // namespace dral
