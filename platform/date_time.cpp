// Date-time values: civil-date arithmetic, encoding and decoding.
#include "platform/date_time.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/exception.h"

namespace dral {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;
// DaysFromCivil(1899, 12, 30): day 0 of the date-time value.
constexpr std::int64_t kDateDelta = 693593;

// Date part (days) and time part (milliseconds) of a value, the time rounded to the millisecond.
// Values without a calendar day (NaN, infinities, beyond any year) give a day far outside the
// calendar, so that decoding reports the zero date instead of converting out of range.
void Split(TDateTime value, std::int64_t& days, std::int64_t& milliseconds) {
    if (!(std::fabs(value) < 1e15)) {
        days = std::numeric_limits<std::int64_t>::min() / 2;
        milliseconds = 0;
        return;
    }
    double whole = std::trunc(value);
    days = static_cast<std::int64_t>(whole);
    milliseconds = std::llround(std::fabs(value - whole) * kMillisecondsPerDay);
    if (milliseconds >= kMillisecondsPerDay) {
        // Rounding reached the next midnight; count it in the day, away from day 0.
        milliseconds -= kMillisecondsPerDay;
        days += value < 0 ? -1 : 1;
    }
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int64_t DaysFromCivil(int year, int month, int day) {
    // Days from 0000-03-01 by the era method, shifted so that 0001-01-01 is day 0.
    std::int64_t y = year - (month <= 2 ? 1 : 0);
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (month + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    std::int64_t z = days + 306;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = static_cast<double>(DaysFromCivil(year, month, day) - kDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    time = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMillisecondsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) throw EConvertError("Invalid argument to date encode");
    return date;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    TDateTime time = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, time)) throw EConvertError("Invalid argument to time encode");
    return time;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    std::int64_t days, milliseconds;
    Split(date, days, milliseconds);
    std::int64_t civil = days + kDateDelta;
    if (civil < 0 || civil > DaysFromCivil(9999, 12, 31)) {
        year = month = day = 0;
        return;
    }
    CivilFromDays(civil, year, month, day);
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond) {
    std::int64_t days, milliseconds;
    Split(time, days, milliseconds);
    hour = static_cast<int>(milliseconds / 3600000);
    minute = static_cast<int>(milliseconds / 60000 % 60);
    second = static_cast<int>(milliseconds / 1000 % 60);
    millisecond = static_cast<int>(milliseconds % 1000);
}

int DayOfWeek(TDateTime date) {
    std::int64_t days, milliseconds;
    Split(date, days, milliseconds);
    // 1899-12-30 was a Saturday (7).
    std::int64_t weekday = ((days + 6) % 7 + 7) % 7;  // 0 = Sunday
    return static_cast<int>(weekday) + 1;
}

}  // namespace dral
