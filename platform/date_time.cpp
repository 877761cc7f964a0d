// Date-time values: civil-date arithmetic, encoding, decoding and the default text forms.
#include "platform/date_time.h"

#include <cmath>
#include <string>

#include "platform/exception.h"

namespace dral {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;
// DaysFromCivil(1899, 12, 30): day 0 of the date-time value.
constexpr std::int64_t kDateDelta = 693593;

// Date part (days) and time part (milliseconds) of a value, the time rounded to the millisecond.
void Split(TDateTime value, std::int64_t& days, std::int64_t& milliseconds) {
    double whole = std::trunc(value);
    days = static_cast<std::int64_t>(whole);
    milliseconds = std::llround(std::fabs(value - whole) * kMillisecondsPerDay);
    if (milliseconds >= kMillisecondsPerDay) {
        // Rounding reached the next midnight; count it in the day, away from day 0.
        milliseconds -= kMillisecondsPerDay;
        days += value < 0 ? -1 : 1;
    }
}

void AppendNumber(std::u16string& out, int value, int width) {
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back(u'0');
    for (char c : digits) out.push_back(static_cast<char16_t>(c));
}

bool StartsWithNoCase(std::u16string_view text, std::size_t at, std::u16string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char16_t c = text[at + i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != word[i]) return false;
    }
    return true;
}

// Writes a date or time pattern of the settings (d dd ddd dddd m mm mmm mmmm yy yyyy, h hh n nn
// s ss, am/pm, ampm, "/" and ":" for the separators, quoted text literally). The full format
// language comes with FormatDateTime; these are the tokens the default patterns use.
UString WritePattern(std::u16string_view pattern, TDateTime value, const FormatSettings& settings) {
    int year, month, day, hour, minute, second, millisecond;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, millisecond);
    bool twelve_hour = false;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (StartsWithNoCase(pattern, k, u"ampm") || StartsWithNoCase(pattern, k, u"am/pm")) twelve_hour = true;
    }
    std::u16string out;
    std::size_t i = 0;
    bool last_was_hour = false;
    while (i < pattern.size()) {
        char16_t c = pattern[i];
        char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
        std::size_t run = 1;
        while (i + run < pattern.size() && (pattern[i + run] | 0x20) == lower && lower >= u'a' && lower <= u'z') ++run;
        if (lower == u'a' && StartsWithNoCase(pattern, i, u"ampm")) {
            out += (hour < 12 ? settings.TimeAMString : settings.TimePMString).View();
            i += 4;
            continue;
        }
        if (lower == u'a' && StartsWithNoCase(pattern, i, u"am/pm")) {
            out += hour < 12 ? u"am" : u"pm";
            i += 5;
            continue;
        }
        switch (lower) {
            case u'd':
                if (run <= 2) AppendNumber(out, day, static_cast<int>(run));
                else if (run == 3) out += settings.ShortDayNames[DayOfWeek(value) - 1].View();
                else out += settings.LongDayNames[DayOfWeek(value) - 1].View();
                break;
            case u'm':
                if (last_was_hour && run <= 2) {
                    AppendNumber(out, minute, static_cast<int>(run));
                } else if (run <= 2) {
                    AppendNumber(out, month, static_cast<int>(run));
                } else if (run == 3) {
                    out += settings.ShortMonthNames[month - 1].View();
                } else {
                    out += settings.LongMonthNames[month - 1].View();
                }
                break;
            case u'y':
                if (run <= 2) AppendNumber(out, year % 100, 2);
                else AppendNumber(out, year, 4);
                break;
            case u'h': {
                int shown = hour;
                if (twelve_hour) shown = hour % 12 == 0 ? 12 : hour % 12;
                AppendNumber(out, shown, run >= 2 ? 2 : 1);
                break;
            }
            case u'n':
                AppendNumber(out, minute, run >= 2 ? 2 : 1);
                break;
            case u's':
                AppendNumber(out, second, run >= 2 ? 2 : 1);
                break;
            case u'/':
                out.push_back(settings.DateSeparator);
                break;
            case u':':
                out.push_back(settings.TimeSeparator);
                break;
            case u'\'':
            case u'"': {
                std::size_t close = pattern.find(c, i + 1);
                if (close == std::u16string_view::npos) close = pattern.size();
                out += pattern.substr(i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            default:
                out.append(run, c);
        }
        if (lower == u'h') last_was_hour = true;
        else if (lower != u' ' && lower != u':') last_was_hour = false;
        i += run;
    }
    return UString(out);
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

UString DateToStr(TDateTime value, const FormatSettings& settings) {
    return WritePattern(settings.ShortDateFormat.View(), value, settings);
}

UString TimeToStr(TDateTime value, const FormatSettings& settings) {
    return WritePattern(settings.LongTimeFormat.View(), value, settings);
}

UString DateTimeToStr(TDateTime value, const FormatSettings& settings) {
    UString text = DateToStr(value, settings);
    int hour, minute, second, millisecond;
    DecodeTime(value, hour, minute, second, millisecond);
    if (hour != 0 || minute != 0 || second != 0) {
        text.Append(u' ');
        text.Append(TimeToStr(value, settings));
    }
    return text;
}

}  // namespace dral
