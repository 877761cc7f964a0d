// FormatDateTime: the date-time pattern language that the default text forms (DateToStr,
// TimeToStr, DateTimeToStr) also go through.
#include <cmath>
#include <string>

#include "platform/ascii_case.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/number_text.h"

namespace dral {

namespace {

// Patterns of the settings may name each other ("c" holds the short date format); nesting stops
// here so that a pattern naming itself cannot recurse without end.
constexpr int kMaxNesting = 2;

class DateTimeWriter {
public:
    DateTimeWriter(TDateTime value, const FormatSettings& settings) : value_(value), settings_(settings) {
        DecodeDate(value, year_, month_, day_);
        DecodeTime(value, hour_, minute_, second_, millisecond_);
    }

    void Write(std::u16string_view format, int level) {
        char16_t last = 0;
        std::size_t i = 0;
        while (i < format.size()) {
            char16_t starter = format[i];
            char16_t token = AsciiUpper(starter);
            if (token >= u'A' && token <= u'Z') {
                // Letters are compared upper-cased, and an m whose previous letter token was an h
                // reads as minutes. In "hh:mm" the colon is no letter, so mm gives minutes, while
                // in "h dd mm" the d in between makes mm the month again.
                if (token == u'M' && last == u'H') token = u'N';
                last = token;
            }
            std::size_t count = 1;
            // A run counts only repeats of the very same unit, so "dD" is two single-d tokens
            // rather than one dd.
            auto take_run = [&] {
                while (i + count < format.size() && format[i + count] == starter) ++count;
            };
            switch (token) {
                case u'Y':
                    take_run();
                    // One or two y give the last two digits (2024 gives "24"); three or more give
                    // four, zero-padded (year 5 gives "0005").
                    if (count <= 2) Number(year_ % 100, 2);
                    else Number(year_, 4);
                    break;
                case u'M':
                    take_run();
                    // m is unpadded, mm is padded to two, mmm is the short name and four or more
                    // the long name; month_ 1..12 indexes the name arrays at 0..11.
                    if (count <= 2) Number(month_, static_cast<int>(count));
                    else if (count == 3) out_ += settings_.ShortMonthNames[static_cast<std::size_t>(month_ - 1)].View();
                    else out_ += settings_.LongMonthNames[static_cast<std::size_t>(month_ - 1)].View();
                    break;
                case u'D':
                    take_run();
                    // By run length: day number, padded day number, short and long day name
                    // (DayOfWeek 1 is Sunday, index 0), then the short date format, and for six or
                    // more the long one.
                    if (count <= 2) Number(day_, static_cast<int>(count));
                    else if (count == 3) out_ += settings_.ShortDayNames[static_cast<std::size_t>(DayOfWeek(value_) - 1)].View();
                    else if (count == 4) out_ += settings_.LongDayNames[static_cast<std::size_t>(DayOfWeek(value_) - 1)].View();
                    else if (count == 5) Nested(settings_.ShortDateFormat.View(), level);
                    else Nested(settings_.LongDateFormat.View(), level);
                    break;
                case u'H': {
                    take_run();
                    int hour = hour_;
                    // Under the 12-hour clock 0 becomes 12, 12 stays 12 and 13 becomes 1; runs
                    // longer than two still pad to two only.
                    if (TwelveHourClockAhead(format, i + count)) hour = hour % 12 == 0 ? 12 : hour % 12;
                    Number(hour, count > 2 ? 2 : static_cast<int>(count));
                    break;
                }
                case u'N':
                    take_run();
                    Number(minute_, count > 2 ? 2 : static_cast<int>(count));
                    break;
                case u'S':
                    take_run();
                    Number(second_, count > 2 ? 2 : static_cast<int>(count));
                    break;
                case u'Z':
                    take_run();
                    // z writes the milliseconds unpadded, zz pads to two and zzz or longer to
                    // three: 5 ms gives "5", "05" and "005".
                    Number(millisecond_, count > 3 ? 3 : static_cast<int>(count));
                    break;
                case u'T':
                    take_run();
                    // t is the short time format, tt or longer the long one.
                    Nested(count == 1 ? settings_.ShortTimeFormat.View() : settings_.LongTimeFormat.View(), level);
                    break;
                case u'C':
                    take_run();
                    Nested(settings_.ShortDateFormat.View(), level);
                    // Milliseconds do not count here, so 00:00:00.500 still prints the date alone.
                    if (hour_ != 0 || minute_ != 0 || second_ != 0) {
                        out_.push_back(u' ');
                        Nested(settings_.LongTimeFormat.View(), level);
                    }
                    break;
                case u'A':
                    // AmPm both writes the marker and reports how many units it used, which takes
                    // the place of a run length.
                    count = AmPm(format, i);
                    break;
                case u'/':
                    // A zero separator in the settings writes nothing.
                    if (settings_.DateSeparator != 0) out_.push_back(settings_.DateSeparator);
                    break;
                case u':':
                    if (settings_.TimeSeparator != 0) out_.push_back(settings_.TimeSeparator);
                    break;
                case u'\'':
                case u'"': {
                    // Quoted text runs to the next quote of the same kind, or to the end when none
                    // follows, and count also covers the closing quote: for "'at' h" at 0, close
                    // is 3, "at" is written and 4 units are skipped.
                    std::size_t close = format.find(starter, i + 1);
                    if (close == std::u16string_view::npos) close = format.size();
                    out_ += format.substr(i + 1, close - i - 1);
                    count = close - i + (close < format.size() ? 1 : 0);
                    break;
                }
                // Any other unit, including letters without meaning, is copied one unit at a time
                // in its own case.
                default:
                    out_.push_back(starter);
            }
            i += count;
        }
    }

    UString Result() const { return UString(out_); }

private:
    void Nested(std::u16string_view format, int level) {
        // The top level is 0, so two levels of nested patterns are expanded, and a reference met
        // at level 2 writes nothing.
        if (level < kMaxNesting) Write(format, level + 1);
    }

    // Pads with zeros up to width but never cuts a longer number.
    void Number(int value, int width) {
        std::string digits = std::to_string(value);
        for (int k = static_cast<int>(digits.size()); k < width; ++k) out_.push_back(u'0');
        for (char c : digits) out_.push_back(static_cast<char16_t>(c));
    }

    // An hour uses the 12-hour clock when the next "a" after it (outside quotes, before another
    // hour) starts an am/pm marker.
    static bool TwelveHourClockAhead(std::u16string_view format, std::size_t from) {
        // Scanning starts after the hour's run, and the first unquoted a decides. In "h at am/pm"
        // the a of "at" starts no marker, so the hour stays on the 24-hour clock. Another hour met
        // first, or the end of the pattern, also means 24 hours.
        bool quoted = false;
        for (std::size_t k = from; k < format.size(); ++k) {
            char16_t c = format[k];
            if (c == u'\'' || c == u'"') {
                quoted = !quoted;
            } else if (!quoted && (c == u'a' || c == u'A')) {
                return StartsWithAsciiText(format.substr(k), u"am/pm") || StartsWithAsciiText(format.substr(k), u"a/p") ||
                       StartsWithAsciiText(format.substr(k), u"ampm");
            } else if (!quoted && (c == u'h' || c == u'H')) {
                return false;
            }
        }
        return false;
    }

    // "am/pm" and "a/p" write their own letters as the pattern spells them; "ampm" writes the
    // settings' strings; any other "a" is literal. Returns the units consumed.
    std::size_t AmPm(std::u16string_view format, std::size_t at) {
        // Noon and later count as pm. For "am/pm" the afternoon writes the two units after the
        // slash, so the letters and their case come from the pattern.
        bool pm = hour_ >= 12;
        if (StartsWithAsciiText(format.substr(at), u"am/pm")) {
            out_ += format.substr(pm ? at + 3 : at, 2);
            return 5;
        }
        if (StartsWithAsciiText(format.substr(at), u"a/p")) {
            out_.push_back(format[pm ? at + 2 : at]);
            return 3;
        }
        if (StartsWithAsciiText(format.substr(at), u"ampm")) {
            out_ += (pm ? settings_.TimePMString : settings_.TimeAMString).View();
            return 4;
        }
        // An a that starts none of the markers is written as itself.
        out_.push_back(format[at]);
        return 1;
    }

    TDateTime value_;
    const FormatSettings& settings_;
    // Decoded once in the constructor, so tokens read these fields instead of decoding again.
    int year_, month_, day_, hour_, minute_, second_, millisecond_;
    std::u16string out_;
};

}  // namespace

// The date is decoded first because the check treats a decoded year of 0 as outside the calendar.
// Infinities and NaN also raise, and the message shows the value through FloatToStr.
UString FormatDateTime(std::u16string_view format, TDateTime value, const FormatSettings& settings) {
    int year, month, day;
    DecodeDate(value, year, month, day);
    if (!std::isfinite(value) || year == 0) {
        UString message(u"'");
        message.Append(FloatToStr(value, settings));
        message.Append(u"' is not a valid date and time");
        throw EConvertError(message);
    }
    DateTimeWriter writer(value, settings);
    // An empty pattern is treated as "c".
    writer.Write(format.empty() ? std::u16string_view(u"c") : format, 0);
    return writer.Result();
}

// ddddd nests the short date format one level down; tt does the same for the long time format, and
// c for both.
UString DateToStr(TDateTime value, const FormatSettings& settings) { return FormatDateTime(u"ddddd", value, settings); }

UString TimeToStr(TDateTime value, const FormatSettings& settings) { return FormatDateTime(u"tt", value, settings); }

UString DateTimeToStr(TDateTime value, const FormatSettings& settings) { return FormatDateTime(u"c", value, settings); }

}  // namespace dral
