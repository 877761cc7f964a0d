// Date-time values: days since 1899-12-30, encoding and decoding, and the default text form.
#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/exception.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// One calendar date and the serial expected for it.
struct DateRow {
    const char* name;
    int year, month, day;
    // The serial counts whole days from 1899-12-30. Day 0 is that date, and dates before it give
    // negative serials.
    double serial;
};
void PrintTo(const DateRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.year, row.month, row.day, row.serial);
}

class CivilDates : public testing::TestWithParam<DateRow> {};

TEST_P(CivilDates, EncodeAndDecode) {
    const DateRow& row = GetParam();
    EXPECT_EQ(EncodeDate(row.year, row.month, row.day), row.serial);
    int y, m, d;
    DecodeDate(row.serial, y, m, d);
    EXPECT_EQ(y, row.year);
    EXPECT_EQ(m, row.month);
    EXPECT_EQ(d, row.day);
}

// Here is how the row Year1900IsNoLeapYear gets 61. From 1899-12-30 to 1900-01-01 is 2 days.
// January adds 31 and a 28-day February adds 28, so 1900-03-01 is day 61. The row LeapDay2000
// shows that 2000 does have a 29 February.
INSTANTIATE_TEST_SUITE_P(Rows, CivilDates,
                         testing::Values(DateRow{"DayZero", 1899, 12, 30, 0}, DateRow{"DayOne", 1899, 12, 31, 1},
                                         DateRow{"Year1900IsNoLeapYear", 1900, 3, 1, 61},
                                         DateRow{"Millennium", 2000, 1, 1, 36526},
                                         DateRow{"LeapDay2000", 2000, 2, 29, 36585},
                                         DateRow{"Negative", 1899, 12, 29, -1},
                                         DateRow{"FirstDay", 1, 1, 1, -693593},
                                         DateRow{"LastDay", 9999, 12, 31, 2958465}),
                         RowName());

TEST(DateTime, TimesAndInvalidParts) {
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    int h, n, s, ms;
    // 36526.75 is 2000-01-01 at 18:00. One millisecond is 1/86,400,000 of a day, so the decoded
    // time should show exactly 1 ms.
    DecodeTime(36526.75 + 1.0 / 86400000, h, n, s, ms);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ms, 1);
    // Negative values count the time forward from the midnight their whole part names.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    TDateTime unused;
    EXPECT_FALSE(TryEncodeDate(2001, 2, 29, unused));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, unused));
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    // These two checks show the numbering: 2024-01-01, a Monday, gives 2, so 1 is Sunday and 7 is
    // Saturday.
    EXPECT_EQ(DayOfWeek(0), 7);  // 1899-12-30 was a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);
}

TEST(DateTime, TextUsesTheSettings) {
    FormatSettings settings;
    settings.DateSeparator = u'.';
    // In this format "mm" stands for the month. The '/' in the picture is written as the
    // DateSeparator '.', which gives "05.03.2024".
    settings.ShortDateFormat = u"dd/mm/yyyy";
    settings.LongTimeFormat = u"hh:nn:ss";
    // A value with no fractional part is written as the date alone, with no time.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5), settings), u"05.03.2024");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), settings), u"05.03.2024 14:07:09");
    FormatSettings defaults;
    // The default settings give a month/day/year date with no zero padding and a 12-hour time with
    // an AM/PM marker, so 14:07:09 is written as 2:07:09 PM.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), defaults), u"3/5/2024 2:07:09 PM");
    EXPECT_EQ(TimeToStr(EncodeTime(0, 30, 0, 0), defaults), u"12:30:00 AM");
}

}  // namespace
}  // namespace dral
