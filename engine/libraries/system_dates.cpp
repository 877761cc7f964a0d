// The system library's date and time routines over the platform's civil-date arithmetic.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/machine_call.h"
#include "engine/libraries/library_routines.h"
#include "engine/libraries/system_procs.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/date_time_parse.h"

namespace dral::system_library {

using library::ReturnText;

namespace {

// Arguments that the routines take as unsigned 16-bit numbers (years, months, hours...).
int WordArg(TdiMachineCall& m, std::int32_t i) { return static_cast<std::uint16_t>(m.GetInputArgAsInteger(i)); }

// Every date result goes back as a script date value, whatever routine computed the number.
void ReturnDate(TdiMachineCall& m, TDateTime value) { m.ReturnOutputArg(ScriptValue::Date(value)); }

}  // namespace

// WordArg keeps only the low 16 bits of each argument, so a year of 65537 reaches EncodeDate as 1,
// and -1 reaches it as 65535.
void EncodeDateProc(TdiMachineCall& m) { ReturnDate(m, EncodeDate(WordArg(m, 0), WordArg(m, 1), WordArg(m, 2))); }

// The arguments are hour, minute, second and millisecond in that order, and each is cut to 16 bits
// as in EncodeDate.
void EncodeTimeProc(TdiMachineCall& m) {
    ReturnDate(m, EncodeTime(WordArg(m, 0), WordArg(m, 1), WordArg(m, 2), WordArg(m, 3)));
}

// Sets no result of its own: the parts go back through arguments 1 to 3, which the registration
// marks as by reference.
void DecodeDateProc(TdiMachineCall& m) {
    int year = 0, month = 0, day = 0;
    DecodeDate(m.GetInputArgAsFloat(0), year, month, day);
    m.SetInputArg(1, ScriptValue::Word(static_cast<std::uint16_t>(year)));
    m.SetInputArg(2, ScriptValue::Word(static_cast<std::uint16_t>(month)));
    m.SetInputArg(3, ScriptValue::Word(static_cast<std::uint16_t>(day)));
}

// Follows the same pattern as DecodeDate, with the four time parts written into arguments 1 to 4.
void DecodeTimeProc(TdiMachineCall& m) {
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(m.GetInputArgAsFloat(0), hour, minute, second, msec);
    m.SetInputArg(1, ScriptValue::Word(static_cast<std::uint16_t>(hour)));
    m.SetInputArg(2, ScriptValue::Word(static_cast<std::uint16_t>(minute)));
    m.SetInputArg(3, ScriptValue::Word(static_cast<std::uint16_t>(second)));
    m.SetInputArg(4, ScriptValue::Word(static_cast<std::uint16_t>(msec)));
}

void DayOfWeekProc(TdiMachineCall& m) {
    m.ReturnOutputArg(ScriptValue::Word(static_cast<std::uint16_t>(DayOfWeek(m.GetInputArgAsFloat(0)))));
}

void DateProc(TdiMachineCall& m) { ReturnDate(m, Today()); }
void TimeProc(TdiMachineCall& m) { ReturnDate(m, TimeOfDay()); }
void NowProc(TdiMachineCall& m) { ReturnDate(m, Now()); }

// Works in whole months. With 2024-01-31 and 1 month, total = 2024*12 + 0 + 1 = 24289, which gives
// year 2024 and month 2. The day is then cut from 31 to 29, the last day of that February.
void IncMonthProc(TdiMachineCall& m) {
    const TDateTime value = m.GetInputArgAsFloat(0);
    const std::int64_t months = m.GetInputArgAsInteger(1);
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    // Months counted from year 0 in 64 bits, so no month count can overflow.
    const std::int64_t total = std::int64_t{year} * 12 + (month - 1) + months;
    // Floor division, so a negative total still yields a month from 1 to 12: a total of -1 gives
    // year (-1-11)/12 = -1 and month -1 + 12 + 1 = 12.
    const std::int64_t newYear = total >= 0 ? total / 12 : (total - 11) / 12;
    const int newMonth = static_cast<int>(total - newYear * 12) + 1;
    // A year outside the calendar is handed on as 0, which the encoding refuses.
    const int y = newYear >= 1 && newYear <= 9999 ? static_cast<int>(newYear) : 0;
    // DaysInMonth is asked only about a year in range; for year 0 the day passes through
    // unchanged, since the encoding fails anyway.
    const int d = y ? std::min(day, DaysInMonth(y, newMonth)) : day;
    const TDateTime date = EncodeDate(y, newMonth, d);
    // The time of day carries over unchanged.
    const double time = std::fabs(value - std::trunc(value));
    // The fraction is added on the side of the date's sign: a value of -1.25 gives a time of 0.25,
    // so a new date of -32 becomes -32.25.
    ReturnDate(m, date < 0 ? date - time : date + time);
}

// The year is cut to 16 bits before the test.
void IsLeapYearProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Boolean(IsLeapYear(WordArg(m, 0)))); }

void DateToStrProc(TdiMachineCall& m) { ReturnText(m, DateToStr(m.GetInputArgAsFloat(0))); }
void TimeToStrProc(TdiMachineCall& m) { ReturnText(m, TimeToStr(m.GetInputArgAsFloat(0))); }
void DateTimeToStrProc(TdiMachineCall& m) { ReturnText(m, DateTimeToStr(m.GetInputArgAsFloat(0))); }

// Each of these parses argument 0 through the platform function of the same name.
void StrToDateProc(TdiMachineCall& m) { ReturnDate(m, StrToDate(m.GetInputArgAsString(0).View())); }
void StrToTimeProc(TdiMachineCall& m) { ReturnDate(m, StrToTime(m.GetInputArgAsString(0).View())); }
void StrToDateTimeProc(TdiMachineCall& m) { ReturnDate(m, StrToDateTime(m.GetInputArgAsString(0).View())); }

// The format text is read before the value argument.
void FormatDateTimeProc(TdiMachineCall& m) {
    const UString format = m.GetInputArgAsString(0);
    ReturnText(m, FormatDateTime(format.View(), m.GetInputArgAsFloat(1)));
}

}  // namespace dral::system_library
