// FormatFloat's picture language: placeholders, separators, sections, exponents and literals.
#include <gtest/gtest.h>

#include <limits>

#include "platform/number_text.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// One picture, one input value and the exact text FormatFloat should write for them.
struct PictureRow {
    const char* name;
    const char16_t* format;
    double value;
    const char16_t* expected;
};
void PrintTo(const PictureRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.format, row.value, row.expected);
}

class FormatFloatTest : public testing::TestWithParam<PictureRow> {};

TEST_P(FormatFloatTest, Writes) {
    // The two-argument FormatFloat calls in the rows use the settings held here. Pinning them to
    // FormatFloat's defaults makes the expected separators ('.' for decimals, ',' for thousands)
    // hold on any machine.
    ScopedFormatSettings pinned{FormatSettings{}};
    // Both sides are compared as UTF-8, so a failed row prints readable text.
    EXPECT_EQ(FormatFloat(GetParam().format, GetParam().value).ToUtf8(), UString(GetParam().expected).ToUtf8());
}

// These rows show several rules. 1.005 is stored a little below 1.005 in binary, yet it still
// rounds to 1.01. An empty negative section falls back to the first section with a leading minus.
// A value that rounds to zero takes the zero section when one is given: -0.1 with "0;-0;zero"
// gives "zero". An exponent is written with at most four digits, so six zeros give "+0000". A
// value too large for the picture, such as 1e25, is written in general form.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatFloatTest,
    testing::Values(
        PictureRow{"ZerosPad", u"0000.00", 12.5, u"0012.50"},
        PictureRow{"HashesDropZeros", u"#.##", 0.5, u".5"},
        PictureRow{"HashesNoDecimalsLeft", u"#.##", 1, u"1"},
        PictureRow{"MixedDecimals", u"0.0#", 1.5, u"1.5"},
        PictureRow{"MixedDecimalsFull", u"0.0#", 1.256, u"1.26"},
        PictureRow{"RoundsHalfUp", u"0.00", 1.005, u"1.01"},
        PictureRow{"Thousands", u"#,##0.00", 1234567.891, u"1,234,567.89"},
        PictureRow{"ThousandsSmall", u"#,##0", 999, u"999"},
        PictureRow{"ExtraDigitsGoFirst", u"0", 12345, u"12345"},
        PictureRow{"LiteralsBetweenDigits", u"00-00", 1234, u"12-34"},
        PictureRow{"QuotedAndPlainLiterals", u"'Total: '0.0\" EUR\"", 3.25, u"Total: 3.3 EUR"},
        PictureRow{"Negative", u"0.00", -2.5, u"-2.50"},
        PictureRow{"NegativeSection", u"0.00;(0.00)", -2.5, u"(2.50)"},
        PictureRow{"EmptyNegativeSection", u"0.0;;zero", -1, u"-1.0"},
        PictureRow{"ZeroSection", u"0.0;-0.0;'nothing'", 0, u"nothing"},
        PictureRow{"RoundsToZeroTakesZeroSection", u"0;-0;zero", -0.1, u"zero"},
        PictureRow{"RoundsToZeroWithoutZeroSection", u"0.0", -0.01, u"0.0"},
        PictureRow{"Exponent", u"0.00E+00", 1234.5, u"1.23E+03"},
        PictureRow{"ExponentNegative", u"0.0E-0", 0.00012, u"1.2E-4"},
        PictureRow{"ExponentPositiveNoSign", u"0.0e-00", 12, u"1.2e01"},
        PictureRow{"ExponentTwoIntegerDigits", u"00.0E+0", 1234.5, u"12.3E+2"},
        PictureRow{"ExponentTakesFourDigitsAtMost", u"0E+000000", 1.5, u"2E+0000"},
        PictureRow{"PlaceholdersAfterExponentWriteNothing", u"0.0E+00#0", 1234.5, u"1.2E+03"},
        PictureRow{"EmptyIsGeneral", u"", 0.1, u"0.1"},
        PictureRow{"NoPlaceholders", u"abc", 5, u"abc"},
        PictureRow{"HugeIsGeneral", u"0.00", 1e25, u"1E25"}),
    RowName());

// The ',' and '.' in a picture keep their roles as thousands and decimal marks. Only the
// characters written out come from the settings, which turns "#,##0.00" into "1.234,50" here.
TEST(FormatFloat, SettingsSeparatorsAndNotNumbers) {
    FormatSettings settings;
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    EXPECT_EQ(FormatFloat(u"#,##0.00", 1234.5, settings), UString(u"1.234,50"));
    // NaN and infinity ignore the picture entirely and are written as fixed words.
    EXPECT_EQ(FormatFloat(u"0.00", std::numeric_limits<double>::quiet_NaN()), UString(u"NAN"));
    EXPECT_EQ(FormatFloat(u"0.00", -std::numeric_limits<double>::infinity()), UString(u"-INF"));
}

}  // namespace
}  // namespace dral
