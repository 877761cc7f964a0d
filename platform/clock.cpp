// The system clock read through localtime_r, or an installed source; the zone offset through
// mktime.
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace dral {

namespace {

std::atomic<TNowSource> g_source{nullptr};

TDateTime SystemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    TDateTime date = 0, time = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    // A leap second reads as the last second of the minute.
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                  static_cast<int>(millis < 0 ? 0 : millis), time);
    return date + time;
}

// The instant the C library gives a local time read as standard (isDst 0) or daylight time
// (isDst 1), when that reading exists: mktime normalises a time that does not occur under the
// asked-for rule into one that does, with other fields, so the fields are compared.
bool TryLocalInstant(const std::tm& wanted, int isDst, std::time_t& instant, long& offset) {
    std::tm probe = wanted;
    probe.tm_isdst = isDst;
    errno = 0;
    instant = std::mktime(&probe);
    if (instant == static_cast<std::time_t>(-1) && errno != 0) return false;
    offset = probe.tm_gmtoff;
    return (probe.tm_isdst > 0) == (isDst > 0) && probe.tm_year == wanted.tm_year && probe.tm_mon == wanted.tm_mon &&
           probe.tm_mday == wanted.tm_mday && probe.tm_hour == wanted.tm_hour && probe.tm_min == wanted.tm_min &&
           probe.tm_sec == wanted.tm_sec;
}

}  // namespace

long LocalUtcOffsetSeconds(TDateTime local) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeDate(local, year, month, day);
    DecodeTime(local, hour, minute, second, millisecond);
    std::tm wanted{};
    wanted.tm_year = year - 1900;
    wanted.tm_mon = month - 1;
    wanted.tm_mday = day;
    wanted.tm_hour = hour;
    wanted.tm_min = minute;
    wanted.tm_sec = second;
    std::time_t instant = 0;
    long offset = 0;
    // Standard time first, so the repeated hour at the end of daylight time reads as standard.
    if (TryLocalInstant(wanted, 0, instant, offset) || TryLocalInstant(wanted, 1, instant, offset)) return offset;
    // Skipped by the change to daylight time: a day earlier lies before the change.
    TryLocalInstant(wanted, 0, instant, offset);
    const std::time_t before = instant - 86400;
    std::tm earlier{};
    localtime_r(&before, &earlier);
    return earlier.tm_gmtoff;
}

TDateTime Now() {
    TNowSource source = g_source.load();
    return source ? source() : SystemNow();
}

TDateTime Today() { return std::floor(Now()); }

TDateTime TimeOfDay() {
    TDateTime now = Now();
    return now - std::floor(now);
}

void SetNowSource(TNowSource source) { g_source.store(source); }

}  // namespace dral
