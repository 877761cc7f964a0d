// A small scanner over date and time text: numbers, separators, blanks and the AM/PM markers.
#include "platform/date_time_parse.h"

#include <cmath>
#include <string>

#include "platform/case_mapping.h"
#include "platform/clock.h"
#include "platform/exception.h"

namespace dral {

namespace {

// Two-digit years land within this many years either side of the current one; the pivot is the
// current year less 50.
constexpr int kTwoDigitYearWindow = 50;

enum class DateOrder { MDY, DMY, YMD };

// The first d, m or y letter in the short date format decides the order: "yyyy-mm-dd" gives YMD
// and "dd.mm.yy" gives DMY. A format with none of these letters falls back to MDY.
DateOrder OrderOf(std::u16string_view format) {
    for (char16_t c : format) {
        switch (c) {
            case u'd': case u'D': return DateOrder::DMY;
            case u'm': case u'M': return DateOrder::MDY;
            case u'y': case u'Y': return DateOrder::YMD;
            default: break;
        }
    }
    return DateOrder::MDY;
}

// Reads from a moving position, and every read first skips spaces (U+0020 only). A failed Char or
// Word leaves the position just after those spaces.
class Scanner {
public:
    explicit Scanner(std::u16string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == u' ') ++pos_;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ >= text_.size();
    }
    // A run of digits (at most 9, so the number fits); `digits` counts them.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
            // A tenth digit fails the read, so the value stays at most 999,999,999 and fits an
            // int; the position is then left inside the digits.
            if (++digits > 9) return false;
            value = value * 10 + (text_[pos_] - u'0');
            ++pos_;
        }
        return digits > 0;
    }
    bool Char(char16_t c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A marker such as "AM", compared without regard to case.
    bool Word(std::u16string_view word) {
        SkipBlanks();
        // SkipBlanks keeps pos_ within the text, so the subtraction cannot wrap. An empty word
        // never matches, so an empty AM string in the settings defers to the literal "AM".
        if (word.empty() || text_.size() - pos_ < word.size()) return false;
        std::u16string_view here = text_.substr(pos_, word.size());
        if (AnsiUpperCase(here) != AnsiUpperCase(word)) return false;
        pos_ += word.size();
        return true;
    }
    std::size_t Pos() const { return pos_; }
    void SetPos(std::size_t pos) { pos_ = pos; }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

int CurrentYear() {
    int y = 0, m = 0, d = 0;
    DecodeDate(Today(), y, m, d);
    return y;
}

// Needs two or three numbers joined by the date separator. On success the scanner stands after the
// last number, ready for a time.
bool ScanDate(Scanner& s, TDateTime& value, const FormatSettings& settings) {
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    if (!s.Number(n[0], digits[0])) return false;
    count = 1;
    while (count < 3) {
        const std::size_t back = s.Pos();
        // A missing separator ends the date: in "12/31 13:45" the space stops it after two
        // numbers.
        if (!s.Char(settings.DateSeparator)) break;
        if (!s.Number(n[count], digits[count])) {
            // A separator with no number after it makes the text fail as a date, and the position
            // goes back to before the separator.
            s.SetPos(back);
            return false;
        }
        ++count;
    }
    // A single number, such as the hour of "13:45", is no date; this is what lets TryStrToDateTime
    // fall back to a time.
    if (count < 2) return false;
    int year = 0, month = 0, day = 0, yearDigits = 0;
    const DateOrder order = OrderOf(settings.ShortDateFormat);
    // Two numbers take the current year, marked as four digits so the window below leaves it
    // alone; under YMD they are read as month and day.
    if (count == 2) {
        year = CurrentYear();
        yearDigits = 4;
        if (order == DateOrder::MDY) {
            month = n[0];
            day = n[1];
        } else if (order == DateOrder::DMY) {
            day = n[0];
            month = n[1];
        } else {
            month = n[0];
            day = n[1];
        }
    } else {
        switch (order) {
            case DateOrder::MDY: month = n[0], day = n[1], year = n[2], yearDigits = digits[2]; break;
            case DateOrder::DMY: day = n[0], month = n[1], year = n[2], yearDigits = digits[2]; break;
            case DateOrder::YMD: year = n[0], month = n[1], day = n[2], yearDigits = digits[0]; break;
        }
    }
    // Only years written with one or two digits move. In 2025 the pivot is 1975, so 24 becomes
    // 1924 and then 2024, and 80 becomes 1980, while "024" stays year 24.
    if (year <= 99 && yearDigits <= 2) {
        const int pivot = CurrentYear() - kTwoDigitYearWindow;
        year += pivot / 100 * 100;
        if (year < pivot) year += 100;
    }
    // Month and day ranges are left to TryEncodeDate.
    return TryEncodeDate(year, month, day, value);
}

bool ScanTime(Scanner& s, TDateTime& value, const FormatSettings& settings) {
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    if (!s.Number(hour, digits)) return false;
    // Hours and minutes are both required, so a time with only an hour fails.
    if (!s.Char(settings.TimeSeparator) || !s.Number(minute, digits)) return false;
    if (s.Char(settings.TimeSeparator)) {
        if (!s.Number(second, digits)) return false;
        // Digits after the settings' decimal separator or a "." are read as a whole number of
        // milliseconds: ".250" gives 250.
        if (s.Char(settings.DecimalSeparator) || s.Char(u'.')) {
            if (!s.Number(msec, digits)) return false;
        }
    }
    bool pm = false, marked = false;
    // The settings' marker is tried before the literal English one, each compared without regard
    // to case.
    if (s.Word(settings.TimeAMString) || s.Word(u"AM")) {
        marked = true;
    } else if (s.Word(settings.TimePMString) || s.Word(u"PM")) {
        marked = pm = true;
    }
    if (marked) {
        // With a marker the hour must lie in 1..12: 12 AM gives 0, 12 PM gives 12 and 1 PM gives
        // 13.
        if (hour < 1 || hour > 12) return false;
        if (hour == 12) hour = 0;
        if (pm) hour += 12;
    }
    return TryEncodeTime(hour, minute, second, msec, value);
}

[[noreturn]] void NotValid(std::u16string_view text, const char* what) {
    std::u16string message = u"'";
    message += text;
    message += u"' is not a valid ";
    // what is ASCII, widened one byte per unit.
    for (const char* p = what; *p; ++p) message += static_cast<char16_t>(*p);
    throw EConvertError(UString(message));
}

}  // namespace

bool TryStrToDate(std::u16string_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner s(text);
    TDateTime date = 0;
    // Only trailing spaces may follow the date, and value is left untouched on any failure.
    if (!ScanDate(s, date, settings) || !s.AtEnd()) return false;
    value = date;
    return true;
}

bool TryStrToTime(std::u16string_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner s(text);
    TDateTime time = 0;
    if (!ScanTime(s, time, settings) || !s.AtEnd()) return false;
    value = time;
    return true;
}

bool TryStrToDateTime(std::u16string_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner s(text);
    TDateTime date = 0, time = 0;
    // A failed date restarts from the first unit with a fresh scanner, so "13:45" parses as a time
    // on day 0.
    if (!ScanDate(s, date, settings)) {
        // A time alone is a time on day 0.
        return TryStrToTime(text, value, settings);
    }
    // The time after a date is optional, but anything that follows the date must read as one.
    // Before day 0 the time is subtracted: day -1 with 06:00 (0.25) gives -1.25.
    if (!s.AtEnd() && !ScanTime(s, time, settings)) return false;
    if (!s.AtEnd()) return false;
    // Before day 0 the time still counts forward from midnight, away from zero.
    value = date < 0 ? date - time : date + time;
    return true;
}

TDateTime StrToDate(std::u16string_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    // NotValid always throws, so the return is reached only on success.
    if (!TryStrToDate(text, value, settings)) NotValid(text, "date");
    return value;
}

TDateTime StrToTime(std::u16string_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToTime(text, value, settings)) NotValid(text, "time");
    return value;
}

TDateTime StrToDateTime(std::u16string_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, settings)) NotValid(text, "date and time");
    return value;
}

}  // namespace dral
