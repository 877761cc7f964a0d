// FormatDateTime's pattern language and the default text forms built on it.
#include <gtest/gtest.h>

#include <limits>

#include "platform/date_time.h"
#include "platform/exception.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// pattern and expected are UTF-16 literals; name labels the generated test.
struct PatternRow {
    const char* name;
    const char16_t* pattern;
    const char16_t* expected;
};
void PrintTo(const PatternRow& row, std::ostream* os) { PrintRow(os, row.name, row.pattern, row.expected); }

// Tuesday 2024-03-05 14:07:09.045.
TDateTime Sample() { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45); }

class FormatDateTimeTest : public testing::TestWithParam<PatternRow> {};

// The default FormatSettings are pinned for the test, so the expected text does not depend on the
// machine's locale. Both sides are compared as UTF-8 so that failures print readably.
TEST_P(FormatDateTimeTest, Writes) {
    ScopedFormatSettings pinned{FormatSettings{}};
    EXPECT_EQ(FormatDateTime(GetParam().pattern, Sample()).ToUtf8(), UString(GetParam().expected).ToUtf8());
}

// "m" straight after an hour means minutes. An am/pm marker switches only the nearest hour before
// it to the twelve-hour clock and keeps the case written in the pattern. Five and six d's give the
// short and long dates, an empty pattern acts as "c", quoted text is copied as is, and unknown
// letters stay.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatDateTimeTest,
    testing::Values(
        PatternRow{"Days", u"d dd ddd dddd", u"5 05 Tue Tuesday"},
        PatternRow{"Months", u"m mm mmm mmmm", u"3 03 Mar March"},
        PatternRow{"Years", u"yy yyyy", u"24 2024"},
        PatternRow{"Time", u"h hh n nn s ss z zzz", u"14 14 7 07 9 09 45 045"},
        PatternRow{"MinutesAfterHour", u"hh:mm", u"14:07"},
        PatternRow{"TwelveHourClock", u"h:nn am/pm", u"2:07 pm"},
        PatternRow{"AmPmKeepsPatternCase", u"h AM/PM", u"2 PM"},
        PatternRow{"ShortMarker", u"h a/p", u"2 p"},
        PatternRow{"SettingsMarker", u"hh ampm", u"02 PM"},
        PatternRow{"MarkerAfterNextHourDoesNotCount", u"h h am/pm", u"14 2 pm"},
        PatternRow{"SeparatorsFromSettings", u"yyyy/mm/dd", u"2024/03/05"},
        PatternRow{"QuotedLiterally", u"'h:d' \"yy\" d", u"h:d yy 5"},
        PatternRow{"UpperCaseLetters", u"DD.MM.YYYY HH:NN", u"05.03.2024 14:07"},
        PatternRow{"ShortAndLongDate", u"ddddd|dddddd", u"3/5/2024|Tuesday, March 5, 2024"},
        PatternRow{"ShortAndLongTime", u"t|tt", u"2:07 PM|2:07:09 PM"},
        PatternRow{"DateAndTime", u"c", u"3/5/2024 2:07:09 PM"},
        PatternRow{"EmptyIsC", u"", u"3/5/2024 2:07:09 PM"},
        PatternRow{"OtherLettersStay", u"x-q", u"x-q"}),
    RowName());

// At exactly midnight "c" leaves out the time, and the twelve-hour clock shows hour 0 as 12 am.
// DateTimeToStr gives the same text as "c".
TEST(FormatDateTime, MidnightAndEarlyHours) {
    ScopedFormatSettings pinned{FormatSettings{}};
    TDateTime midnight = EncodeDate(2000, 1, 1);
    EXPECT_EQ(FormatDateTime(u"c", midnight), UString(u"1/1/2000"));
    EXPECT_EQ(FormatDateTime(u"h am/pm", midnight), UString(u"12 am"));
    EXPECT_EQ(DateTimeToStr(midnight + EncodeTime(9, 5, 0, 0)), UString(u"1/1/2000 9:05:00 AM"));
}

// "/" and ":" in a pattern are replaced by the settings' separators. Here ShortDateFormat itself
// contains "c", and formatting must stop nesting rather than recurse without end.
TEST(FormatDateTime, OtherSeparatorsAndSelfNamingPatterns) {
    FormatSettings settings;
    settings.DateSeparator = u'.';
    settings.TimeSeparator = u'-';
    settings.ShortDateFormat = u"c dd/mm";  // names itself: nesting stops instead of recursing
    EXPECT_EQ(FormatDateTime(u"dd/mm hh:nn", Sample(), settings), UString(u"05.03 14-07"));
    EXPECT_NO_THROW(FormatDateTime(u"c", Sample(), settings));
}

// NaN, infinity, a huge value and one too far negative all raise EConvertError instead of
// producing text.
TEST(FormatDateTime, ValuesWithoutACalendarDayRaise) {
    for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                         -700000.0}) {
        EXPECT_THROW(FormatDateTime(u"yyyy", value), EConvertError) << value;
    }
}

}  // namespace
}  // namespace dral
