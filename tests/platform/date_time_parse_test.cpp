// Date and time text read back in the order of the short date format, with two-digit years
// around the current one, and the clock the current year comes from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/date_time_parse.h"
#include "platform/exception.h"
#include "platform/format_settings.h"

namespace dral {
namespace {

// A fixed "now" of 2026-06-15 10:30. Two-digit years and dates given without a year are worked out
// from the current year, so pinning it makes every row give the same result on every run. The row
// "2/3" expects exactly EncodeDate(2026, 2, 3), which shows that the 10:30 time of day is not
// carried into a parsed date.
TDateTime Pinned() { return EncodeDate(2026, 6, 15) + EncodeTime(10, 30, 0, 0); }

struct ParseRow {
    const char* label;
    const char* shortDate;
    char16_t separator;
    std::u16string text;
    double expected;  // -1: refused
};

TEST(DateTimeParseTest, DatesFollowTheShortDateOrderAndTwoDigitYearsStayNearTheCurrentYear) {
    // The pinned clock stays in place until the reset at the end of this test. Only EXPECT checks
    // come in between, so a failing row cannot skip that reset and leave the pinned clock behind
    // for later tests.
    SetNowSource(&Pinned);
    // With the year pinned at 2026, "30" reads as 2030 and "80" reads as 1980. A two-digit year
    // lands in whichever century keeps it near the current year, not always in 19xx or 20xx.
    const std::vector<ParseRow> rows = {
        {"MonthDayYear", "M/d/yyyy", u'/', u"12/31/2024", EncodeDate(2024, 12, 31)},
        {"DayMonthYear", "dd.MM.yyyy", u'.', u"31.12.2024", EncodeDate(2024, 12, 31)},
        {"YearMonthDay", "yyyy-MM-dd", u'-', u"2024-12-31", EncodeDate(2024, 12, 31)},
        {"TwoNumbersTakeTheCurrentYear", "M/d/yyyy", u'/', u"2/3", EncodeDate(2026, 2, 3)},
        {"TwoDigitYearAhead", "M/d/yyyy", u'/', u"1/1/30", EncodeDate(2030, 1, 1)},
        {"TwoDigitYearBehind", "M/d/yyyy", u'/', u"1/1/80", EncodeDate(1980, 1, 1)},
        {"BlanksAround", "M/d/yyyy", u'/', u"  1/2/2024 ", EncodeDate(2024, 1, 2)},
        {"WrongSeparator", "M/d/yyyy", u'/', u"1.2.2024", -1},
        {"NoSuchDay", "M/d/yyyy", u'/', u"2/30/2024", -1},
        {"TrailingText", "M/d/yyyy", u'/', u"1/2/2024x", -1},
        {"Empty", "M/d/yyyy", u'/', u"", -1},
        {"HugeNumber", "M/d/yyyy", u'/', u"1/2/99999999999", -1},
    };
    for (const ParseRow& row : rows) {
        // Each row builds its own settings. This keeps one row's format and separator from
        // carrying into the next row.
        FormatSettings settings;
        settings.ShortDateFormat = UString::FromUtf8(row.shortDate);
        settings.DateSeparator = row.separator;
        // The value is reset before every call. A refused row therefore cannot pass by reading a
        // value left over from an earlier row.
        TDateTime value = 0;
        const bool ok = TryStrToDate(row.text, value, settings);
        if (row.expected < 0) {
            EXPECT_FALSE(ok) << row.label;
        } else {
            EXPECT_TRUE(ok) << row.label;
            EXPECT_EQ(value, row.expected) << row.label;
        }
    }
    // Passing nullptr drops the pinned source, so later tests see the real clock again.
    SetNowSource(nullptr);
}

TEST(DateTimeParseTest, TimesAndDateTimes) {
    FormatSettings settings;
    TDateTime value = 0;
    ASSERT_TRUE(TryStrToTime(u"13:45:30.250", value, settings));
    EXPECT_EQ(value, EncodeTime(13, 45, 30, 250));
    ASSERT_TRUE(TryStrToTime(u"12:05 am", value, settings));
    EXPECT_EQ(value, EncodeTime(0, 5, 0, 0));
    ASSERT_TRUE(TryStrToTime(u"1:05 PM", value, settings));
    EXPECT_EQ(value, EncodeTime(13, 5, 0, 0));
    EXPECT_FALSE(TryStrToTime(u"13:05 PM", value, settings)) << "a 12-hour marker after hour 13";
    EXPECT_FALSE(TryStrToTime(u"25:00", value, settings));
    EXPECT_FALSE(TryStrToTime(u"12", value, settings));
    ASSERT_TRUE(TryStrToDateTime(u"1/31/2024 6:00", value, settings));
    EXPECT_EQ(value, EncodeDate(2024, 1, 31) + 0.25);
    ASSERT_TRUE(TryStrToDateTime(u"6:00", value, settings)) << "a time alone is a time on day 0";
    EXPECT_EQ(value, 0.25);
    try {
        StrToDateTime(u"soon", settings);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message().ToUtf8(), "'soon' is not a valid date and time");
    }
}

}  // namespace
}  // namespace dral
