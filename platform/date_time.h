// The date-time value: a double counting days since 1899-12-30 00:00, the fraction being the
// time of day (for negative values the fraction still counts forward from midnight of the day
// the whole part names). Encoding, decoding and civil-date arithmetic on the proleptic
// Gregorian calendar, years 1..9999.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/format_settings.h"
#include "platform/ustring.h"

namespace dral {

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time);
// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime date);

// Days since 0001-01-01 (day 0) of a civil date, and back; the building blocks of the above.
std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

// The pattern language: d dd (day), ddd dddd (day names), ddddd dddddd (short and long date
// format), m mm mmm mmmm (month; minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz,
// t tt (short and long time format), c (short date, then the long time unless midnight),
// am/pm a/p ampm (12-hour clock), "/" and ":" for the separators, quoted text literally; letters
// in either case. An empty pattern means "c". A value outside years 1..9999 raises
// EConvertError "'<value>' is not a valid date and time".
UString FormatDateTime(std::u16string_view format, TDateTime value,
                       const FormatSettings& settings = CurrentFormatSettings());

// Short date, then the long time unless the time is exactly midnight.
UString DateTimeToStr(TDateTime value, const FormatSettings& settings = CurrentFormatSettings());
UString DateToStr(TDateTime value, const FormatSettings& settings = CurrentFormatSettings());
UString TimeToStr(TDateTime value, const FormatSettings& settings = CurrentFormatSettings());

}  // namespace dral
