// Compact ASCII JSON writer: escapes, nesting and the date form.
#include "model/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "platform/format_settings.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// `name` labels the instance through `RowName`, and `expected` is the exact output, surrounding
// quotes included.
struct EscapeRow {
    const char* name;
    std::string input;  // UTF-8
    const char* expected;
};
// Lets gtest print a failing row as its fields rather than as raw bytes.
void PrintTo(const EscapeRow& row, std::ostream* os) { PrintRow(os, row.name, row.input, row.expected); }

class JsonStringEscapeTest : public testing::TestWithParam<EscapeRow> {};

TEST_P(JsonStringEscapeTest, WritesSevenBitAscii) {
    std::string out;
    AppendJsonString(out, GetParam().input);
    EXPECT_EQ(out, GetParam().expected);
}

// In the escape rows, U+1F600 (F0 9F 98 80) has no four-hex-digit form, so it becomes the pair
// D83D DE00. Each byte that cannot start or continue a valid sequence becomes one U+FFFD. The
// cut-off E2 82 gives two, the overlong C0 AF gives two, and the encoded surrogate ED A0 80 gives
// three. The slash is escaped, while DEL (0x7F) is written raw.
INSTANTIATE_TEST_SUITE_P(
    Rows, JsonStringEscapeTest,
    testing::Values(
        EscapeRow{"Plain", "abc 123", R"("abc 123")"},
        EscapeRow{"Empty", "", R"("")"},
        EscapeRow{"QuoteBackslashSlash", "a\"b\\c/d", R"("a\"b\\c\/d")"},
        EscapeRow{"ShortControlEscapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        EscapeRow{"OtherControls", std::string("\x01\x1F\0", 3), R"("\u0001\u001F\u0000")"},
        EscapeRow{"DeleteStaysRaw", "\x7F", "\"\x7F\""},
        EscapeRow{"Latin1UpperCaseHex", "caf\xC3\xA9", R"("caf\u00E9")"},
        EscapeRow{"ThreeByte", "\xE2\x82\xAC", R"("\u20AC")"},
        EscapeRow{"SurrogatePair", "\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},
        EscapeRow{"LoneContinuationByte", "a\x80z", R"("a\uFFFDz")"},
        EscapeRow{"TruncatedSequence", "a\xE2\x82", R"("a\uFFFD\uFFFD")"},
        EscapeRow{"OverlongSlash", "\xC0\xAF", R"("\uFFFD\uFFFD")"},
        EscapeRow{"EncodedSurrogate", "\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"}),
    RowName());

// Members come out in call order, not sorted. A comma goes between siblings only, never right
// after an opening bracket, so empty containers stay `{}` and `[]`. `Unsigned` keeps the full
// 32-bit maximum without a sign.
TEST(JsonWriter, PlacesCommasAndKeepsMemberOrder) {
    JsonWriter w;
    w.BeginObject()
        .Key("zeta").Integer(-5)
        .Key("alpha").BeginArray().Boolean(true).Null().Unsigned(4294967295u).EndArray()
        .Key("Nested").BeginObject().EndObject()
        .Key("empty").BeginArray().EndArray()
        .Key("text").String("")
        .EndObject();
    EXPECT_EQ(w.Text(), R"({"zeta":-5,"alpha":[true,null,4294967295],"Nested":{},"empty":[],"text":""})");
}

// Each part is zero-padded to a fixed width, milliseconds always take three digits, and the text
// ends in `Z`. The day-zero date is written like any other date.
TEST(JsonWriter, WritesDateTimeAsUtcIsoText) {
    JsonWriter w;
    w.BeginArray()
        .DateTime({2023, 3, 20, 14, 5, 9, 123})
        .DateTime({1899, 12, 30, 0, 0, 0, 0})
        .EndArray();
    EXPECT_EQ(w.Text(), R"(["2023-03-20T14:05:09.123Z","1899-12-30T00:00:00.000Z"])");
}

}  // namespace
}  // namespace dral

namespace dral {
namespace {

// While `pinned` is alive, the regional decimal separator is a comma, which the writer must
// ignore.
TEST(JsonWriter, WritesRealsInGeneralFormatWithAPoint) {
    // The regional separator never reaches JSON text.
    FormatSettings comma;
    comma.DecimalSeparator = u',';
    ScopedFormatSettings pinned(comma);
    JsonWriter w;
    w.BeginArray().Real(1.5).Real(0.1).Real(1e20).Real(-1.5e-7).Real(100).Real(0).EndArray();
    // In the general format, trailing zeros are dropped, a whole number such as 100 or 0 has no
    // point, and exponents use a capital E with no plus sign or leading zeros.
    EXPECT_EQ(w.Text(), "[1.5,0.1,1E20,-1.5E-7,100,0]");
}

// The largest double is 1.7976931348623157e308. Rounding it to fifteen digits gives
// 1.79769313486232E308, which is above the largest double. The expected text instead cuts it to
// 1.79769313486231E308, which stays finite.
TEST(JsonWriter, RealsNearTheLargestDoubleReadBackFinite) {
    // Rounded to fifteen digits these would read back as infinity and be lost.
    const double largest = std::numeric_limits<double>::max();
    JsonWriter w;
    w.BeginArray().Real(largest).Real(-largest).Real(1.797693134862315e308).Real(1.7976931348623e308).EndArray();
    // The 14-digit value is written as given. The 16-digit value is cut to the same fifteen digits
    // as the maximum.
    EXPECT_EQ(w.Text(), "[1.79769313486231E308,-1.79769313486231E308,1.79769313486231E308,1.7976931348623E308]");
    // Parsing the output back with an independent library confirms that no element overflows to
    // infinity.
    for (const auto& number : nlohmann::json::parse(w.Text())) EXPECT_TRUE(std::isfinite(number.get<double>())) << number;
}

// JSON has no form for NaN or infinity, so the writer puts null in their place and the array keeps
// its length.
TEST(JsonWriter, WritesNonFiniteRealsAsNull) {
    JsonWriter w;
    w.BeginArray().Real(std::numeric_limits<double>::quiet_NaN()).Real(std::numeric_limits<double>::infinity()).EndArray();
    EXPECT_EQ(w.Text(), "[null,null]");
}

// Pairs a set of calendar parts with the TDateTime day count it must match: whole days since
// 1899-12-30 plus the time of day as a fraction.
struct DateRow {
    const char* name;
    JsonDateTime parts;
    TDateTime value;
};
void PrintTo(const DateRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.parts.year, row.parts.month, row.parts.day, row.parts.hour, row.parts.minute,
             row.parts.second, row.parts.millisecond, row.value);
}

class JsonDateTimeConversionTest : public testing::TestWithParam<DateRow> {};

TEST_P(JsonDateTimeConversionTest, ConvertsBothWays) {
    TDateTime value = 0;
    ASSERT_TRUE(TryDateTimeFromJsonDateTime(GetParam().parts, value));
    // Milliseconds divided by a day's length are not exact in binary, so the day count is compared
    // within 1e-9 days. The parts coming back must match exactly.
    EXPECT_NEAR(value, GetParam().value, 1e-9);
    JsonDateTime parts;
    ASSERT_TRUE(TryJsonDateTimeFromDateTime(GetParam().value, parts));
    EXPECT_EQ(parts, GetParam().parts);
}

// Noon on 1900-01-01 is two days after day zero plus 0.5, giving 2.5. Noon on 1899-12-29 is -1.5,
// not -0.5: before day zero, the fraction adds to the distance from day zero. For 14:05:09.123,
// 14·3600000 + 5·60000 + 9123 = 50709123 ms, divided by 86400000 ms per day.
INSTANTIATE_TEST_SUITE_P(
    Rows, JsonDateTimeConversionTest,
    testing::Values(DateRow{"DayZero", {1899, 12, 30, 0, 0, 0, 0}, 0.0},
                    DateRow{"Noon", {1900, 1, 1, 12, 0, 0, 0}, 2.5},
                    DateRow{"BeforeDayZero", {1899, 12, 29, 12, 0, 0, 0}, -1.5},
                    DateRow{"Milliseconds", {2023, 3, 20, 14, 5, 9, 123}, 45005.0 + 50709123.0 / 86400000.0}),
    RowName());

// Both directions return false instead of producing a value. The day counts 1e300, -1e9 and NaN
// have no calendar date; 2023 has no 29 February, and hour 24 is out of range.
TEST(JsonDateTimeConversion, RejectsValuesOutsideTheCalendar) {
    JsonDateTime parts;
    TDateTime value = 0;
    EXPECT_FALSE(TryJsonDateTimeFromDateTime(1e300, parts));
    EXPECT_FALSE(TryJsonDateTimeFromDateTime(-1e9, parts));
    EXPECT_FALSE(TryJsonDateTimeFromDateTime(std::numeric_limits<double>::quiet_NaN(), parts));
    EXPECT_FALSE(TryDateTimeFromJsonDateTime({2023, 2, 29, 0, 0, 0, 0}, value));
    EXPECT_FALSE(TryDateTimeFromJsonDateTime({2023, 1, 1, 24, 0, 0, 0}, value));
}

}  // namespace
}  // namespace dral
