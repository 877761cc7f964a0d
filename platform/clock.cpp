// The system clock read through localtime_r, or an installed source.
#include "platform/clock.h"

#include <atomic>
#include <chrono>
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

}  // namespace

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
