// Number text: float and integer to text in the platform's forms, and back, with pinned settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/exception.h"
#include "platform/number_text.h"
#include "platform/utf.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// Swaps the usual roles of the two separators, so any text that still uses '.' as its decimal
// point must be refused.
FormatSettings CommaSettings() {
    FormatSettings settings;
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    return settings;
}

// One row of the table: the double to format and the exact text expected under default settings.
struct FloatTextRow {
    const char* name;
    double value;
    const char16_t* text;
};
void PrintTo(const FloatTextRow& row, std::ostream* os) { PrintRow(os, row.name, row.value, row.text); }

class FloatToText : public testing::TestWithParam<FloatTextRow> {};

TEST_P(FloatToText, GeneralFormatWith15Digits) {
    // The settings are passed explicitly, so a settings scope elsewhere cannot change this result.
    EXPECT_EQ(FloatToStr(GetParam().value, FormatSettings{}), GetParam().text);
}

// Traced rows: 2/3 rounds to fifteen significant digits. 0.1 + 0.2 prints "0.3" because that
// rounding hides its binary error. 123456789012345 has fifteen digits and stays plain, while 1e15
// needs sixteen and switches to "1E15". 0.0001 stays plain but 0.00001 becomes "1E-5". The
// exponent has no plus sign and no leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Rows, FloatToText,
    testing::Values(FloatTextRow{"Zero", 0.0, u"0"}, FloatTextRow{"NegativeZero", -0.0, u"0"},
                    FloatTextRow{"Integral", 7.0, u"7"}, FloatTextRow{"Tenth", 0.1, u"0.1"},
                    FloatTextRow{"NegativeFraction", -2.5, u"-2.5"},
                    FloatTextRow{"FifteenDigitsRounded", 2.0 / 3.0, u"0.666666666666667"},
                    FloatTextRow{"BinaryNoiseHidden", 0.1 + 0.2, u"0.3"},
                    FloatTextRow{"LargestPlain", 123456789012345.0, u"123456789012345"},
                    FloatTextRow{"FirstExponent", 1e15, u"1E15"},
                    FloatTextRow{"Exponent20", 1e20, u"1E20"},
                    FloatTextRow{"RoundedMantissa", 1234567890123456789.0, u"1.23456789012346E18"},
                    FloatTextRow{"SmallestPlain", 0.0001, u"0.0001"},
                    FloatTextRow{"NegativeExponent", 0.00001, u"1E-5"},
                    FloatTextRow{"FractionalMantissa", 1.5e-7, u"1.5E-7"},
                    FloatTextRow{"HugeExponent", 1.7976931348623157e308, u"1.79769313486232E308"},
                    FloatTextRow{"NotANumber", std::numeric_limits<double>::quiet_NaN(), u"NAN"},
                    FloatTextRow{"MinusInfinity", -std::numeric_limits<double>::infinity(), u"-INF"}),
    RowName());

TEST(NumberText, SeparatorsComeFromTheSettings) {
    EXPECT_EQ(FloatToStr(2.5, CommaSettings()), u"2,5");
    EXPECT_EQ(FloatToStr(1.5e-7, CommaSettings()), u"1,5E-7");
    // CurrToStr takes a value scaled by 10000: -12500 is -1.25 and 30000 is 3, with trailing zeros
    // dropped.
    EXPECT_EQ(CurrToStr(-12500, CommaSettings()), u"-1,25");
    EXPECT_EQ(CurrToStr(30000), u"3");
    // The int64 minimum has no positive counterpart, so its magnitude cannot come from negating
    // the value.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
    {
        // Overloads that take no settings argument use the pinned settings until the block ends,
        // and the check after the block shows they are restored.
        ScopedFormatSettings pinned(CommaSettings());
        EXPECT_EQ(FloatToStr(0.5), u"0,5");
        double value = 0;
        EXPECT_TRUE(TryStrToFloat(u"3,25", value));
        EXPECT_EQ(value, 3.25);
        // Under these settings '.' is not a decimal separator, so "3.25" is refused.
        EXPECT_FALSE(TryStrToFloat(u"3.25", value));
    }
    EXPECT_EQ(FloatToStr(0.5), u"0.5") << "the scope restores the settings";
}

struct TextToFloatRow {
    const char* name;
    const char16_t* text;
    bool valid;
    double value;
};
void PrintTo(const TextToFloatRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.text, row.valid, row.value);
}

class TextToFloat : public testing::TestWithParam<TextToFloatRow> {};

TEST_P(TextToFloat, ReadsWholeTextOnly) {
    // Starts at a value no row expects, so a successful parse must visibly write it. For refused
    // rows the value is not checked.
    double value = -999;
    EXPECT_EQ(TryStrToFloat(GetParam().text, value, FormatSettings{}), GetParam().valid);
    if (GetParam().valid) {
        EXPECT_EQ(value, GetParam().value);
    }
}

// Blanks around the number are allowed but a trailing letter is not. "5." and ".5" are accepted
// but "." alone is not. An underflow reads as 0, while an overflow is refused.
INSTANTIATE_TEST_SUITE_P(Rows, TextToFloat,
                         testing::Values(TextToFloatRow{"Plain", u"12.5", true, 12.5},
                                         TextToFloatRow{"BlanksAround", u"  -3 ", true, -3},
                                         TextToFloatRow{"Exponent", u"1.5E-7", true, 1.5e-7},
                                         TextToFloatRow{"PlusSign", u"+2e2", true, 200},
                                         TextToFloatRow{"TrailingPoint", u"5.", true, 5},
                                         TextToFloatRow{"LeadingPoint", u".5", true, 0.5},
                                         TextToFloatRow{"Underflow", u"1e-400", true, 0},
                                         TextToFloatRow{"Overflow", u"1e400", false, 0},
                                         TextToFloatRow{"Empty", u"", false, 0},
                                         TextToFloatRow{"OnlyPoint", u".", false, 0},
                                         TextToFloatRow{"Tail", u"1x", false, 0},
                                         TextToFloatRow{"ExponentWithoutDigits", u"1e", false, 0},
                                         TextToFloatRow{"CommaIsNotTheSeparator", u"1,5", false, 0}),
                         RowName());

TEST(NumberText, TextToBooleanReadsNumbersThenTrueAndFalseInAnyCase) {
    struct Row {
        const char16_t* text;
        bool valid;
        bool value;
    };
    for (const Row& row : {Row{u"True", true, true}, Row{u"fALSE", true, false}, Row{u"0", true, false},
                           Row{u"-2.5", true, true}, Row{u" 0.0 ", true, false}, Row{u"yes", false, false},
                           Row{u"", false, false}, Row{u"True ", false, false}, Row{u"1,5", false, false}}) {
        // Starts at the opposite of the expected result, so a call that returns true without
        // writing fails the check.
        bool value = !row.value;
        // Numbers are tried before words: any nonzero number reads as true, and " 0.0 " reads as
        // false with its blanks. "True " with a trailing blank is refused, so blanks are only
        // allowed around numbers.
        EXPECT_EQ(TryStrToBool(row.text, value, FormatSettings{}), row.valid) << Utf16ToUtf8(row.text);
        if (row.valid) {
            EXPECT_EQ(value, row.value) << Utf16ToUtf8(row.text);
        }
    }
}

TEST(NumberText, IntegersWithHexAndLimits) {
    std::int64_t wide = 0;
    // A hex prefix may be '$' or "0x", and it may follow a sign and a leading blank, but a
    // trailing blank is refused.
    EXPECT_TRUE(TryStrToInt64(u"$FF", wide));
    EXPECT_EQ(wide, 255);
    EXPECT_TRUE(TryStrToInt64(u" -0x10", wide));
    EXPECT_EQ(wide, -16);
    EXPECT_TRUE(TryStrToInt64(u"-9223372036854775808", wide));
    EXPECT_EQ(wide, std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", wide));
    EXPECT_FALSE(TryStrToInt64(u"12 ", wide));
    EXPECT_FALSE(TryStrToInt64(u"$", wide));
    // For StrToInt, "$FFFFFFFF" is the 32-bit pattern and so gives -1, while decimal 2147483648 is
    // out of range and raises EConvertError.
    EXPECT_EQ(StrToInt(u"$FFFFFFFF"), -1);
    EXPECT_EQ(StrToInt(u"-2147483648"), std::numeric_limits<std::int32_t>::min());
    // A try/catch instead of EXPECT_THROW lets the test compare the exact message, which quotes
    // the input text.
    try {
        StrToInt(u"2147483648");
        FAIL() << "out of the 32-bit range";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'2147483648' is not a valid integer value");
    }
    try {
        StrToFloat(u"abc");
        FAIL() << "letters are no number";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
}

}  // namespace
}  // namespace dral
