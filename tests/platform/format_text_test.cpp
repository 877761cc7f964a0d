// Format over tagged arguments: each specifier, index, width, precision, "*" and "-", the
// settings' separators and currency patterns, and refusal of mismatched arguments.
#include "platform/format_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/exception.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

// One row of the table: a label used in the test's name, the format text, the tagged arguments in
// the order the format consumes them, and the text Format must return under default settings.
struct FormatRow {
    const char* name;
    const char16_t* format;
    std::vector<FormatArg> args;
    const char16_t* expected;
};
// Found by gtest through argument-dependent lookup, so a failing row is printed as its label,
// format, argument count and expected text through the fixture's PrintRow instead of as raw bytes.
void PrintTo(const FormatRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.format, row.args.size(), row.expected);
}

class FormatTest : public testing::TestWithParam<FormatRow> {};

TEST_P(FormatTest, Writes) {
    // Pins default-constructed settings for the duration of the test, so the rows whose output
    // depends on separators or currency (NumberThousands, Money) give the same text whatever
    // settings the process holds.
    ScopedFormatSettings pinned{FormatSettings{}};
    // Both sides go through UTF-8 so that a mismatch prints as readable text.
    EXPECT_EQ(Format(GetParam().format, GetParam().args).ToUtf8(), UString(GetParam().expected).ToUtf8());
}

using A = FormatArg;

// Traced rows: "%.3d" on -5 pads only the digits, giving "-005". "%u" reads Integer(-1) as 32 bits
// (4294967295) but Int64(-1) as 64 bits. "[%*.*f]" takes 8 as the width and 3 as the precision,
// then rounds 3.14159 to "3.142" and pads it to 8. In "%1:s %0:s %s" the plain "%s" continues
// after index 0 and so prints "b". "%.2f" turns 1.005 into "1.01" even though the stored double
// lies just below 1.005.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatTest,
    testing::Values(
        FormatRow{"IntegerAndText", u"%d-%s", {A::Integer(5), A::Text(u"x")}, u"5-x"},
        FormatRow{"Percent", u"100%%", {}, u"100%"},
        FormatRow{"NegativeWithPrecision", u"%.3d", {A::Integer(-5)}, u"-005"},
        FormatRow{"Int64", u"%d", {A::Int64(-9223372036854775807LL - 1)}, u"-9223372036854775808"},
        FormatRow{"UnsignedOf32Bits", u"%u", {A::Integer(-1)}, u"4294967295"},
        FormatRow{"UnsignedOf64Bits", u"%u", {A::Int64(-1)}, u"18446744073709551615"},
        FormatRow{"HexUpperPadded", u"%.4x|%x", {A::Integer(255), A::Integer(-1)}, u"00FF|FFFFFFFF"},
        FormatRow{"Width", u"[%5d][%-5d]", {A::Integer(42), A::Integer(42)}, u"[   42][42   ]"},
        FormatRow{"StarWidthAndPrecision", u"[%*.*f]", {A::Integer(8), A::Integer(3), A::Extended(3.14159)},
                  u"[   3.142]"},
        FormatRow{"StarTakesAnInt64ThatFits", u"[%*d]", {A::Int64(6), A::Integer(7)}, u"[     7]"},
        FormatRow{"IndexThenContinues", u"%1:s %0:s %s", {A::Text(u"a"), A::Text(u"b")}, u"b a b"},
        FormatRow{"IndexWithLeftWidth", u"[%0:-4s]", {A::Text(u"ab")}, u"[ab  ]"},
        FormatRow{"TextPrecisionCuts", u"%.2s", {A::Text(u"abcdef")}, u"ab"},
        FormatRow{"Chars", u"%s%s", {A::Char(u'\u00e9'), A::Char(u'z', vtChar)}, u"\u00e9z"},
        FormatRow{"FixedDefaultTwo", u"%f", {A::Extended(1.5)}, u"1.50"},
        FormatRow{"FixedRoundsHalfUpOnDecimals", u"%.2f", {A::Extended(1.005)}, u"1.01"},
        FormatRow{"FixedNegativeRoundedToZero", u"%.1f", {A::Extended(-0.01)}, u"0.0"},
        FormatRow{"FixedNoDecimals", u"%.0f", {A::Extended(2.5)}, u"3"},
        FormatRow{"FixedSmall", u"%.3f", {A::Extended(0.0625)}, u"0.063"},
        FormatRow{"FixedHugeIsGeneral", u"%f", {A::Extended(1e20)}, u"1E20"},
        FormatRow{"Scientific", u"%e", {A::Extended(1234.5)}, u"1.23450000000000E+003"},
        FormatRow{"ScientificPrecision", u"%.3e", {A::Extended(-0.00012345)}, u"-1.23E-004"},
        FormatRow{"ScientificZero", u"%.2e", {A::Extended(0)}, u"0.0E+000"},
        FormatRow{"General", u"%g|%g|%g", {A::Extended(0.1), A::Extended(1e20), A::Extended(1.5e-7)},
                  u"0.1|1E20|1.5E-7"},
        FormatRow{"GeneralPrecision", u"%.3g", {A::Extended(1234.5)}, u"1.23E3"},
        FormatRow{"NumberThousands", u"%n", {A::Extended(1234567.891)}, u"1,234,567.89"},
        FormatRow{"NumberNegativeSmall", u"%.0n", {A::Extended(-999.6)}, u"-1,000"},
        FormatRow{"Money", u"%m|%m", {A::Extended(1234.5), A::Extended(-2)}, u"$1,234.50|($2.00)"},
        FormatRow{"CurrencyIsExact", u"%.4f", {A::CurrencyScaled(922337203685477LL * 10000 + 5807)},
                  u"922337203685477.5807"},
        FormatRow{"NotNumbers", u"%f %e %g", {A::Extended(std::numeric_limits<double>::quiet_NaN()),
                                             A::Extended(std::numeric_limits<double>::infinity()),
                                             A::Extended(-std::numeric_limits<double>::infinity())},
                  u"NAN INF -INF"},
        FormatRow{"UpperCaseLetters", u"%D %S", {A::Integer(1), A::Text(u"t")}, u"1 t"},
        // A negative "*" is no width or precision, down to the smallest integer.
        FormatRow{"StarAtTheBottomOfTheRange", u"[%*d][%.*d]",
                  {A::Integer(-2147483647 - 1), A::Integer(1), A::Integer(-2147483647 - 1), A::Integer(2)},
                  u"[1][2]"}),
    RowName());

// The settings are passed to Format directly instead of being pinned. From the expected text: "%n"
// groups 1234.5 as "1.234,50"; CurrencyFormat 3 puts the currency string after the amount with a
// space; NegCurrFormat 8 writes -3 as "-3,00 EUR", with the minus before the digits.
TEST(Format, UsesTheSettingsSeparatorsAndCurrencyPatterns) {
    FormatSettings settings;
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    settings.CurrencyString = u"EUR";
    settings.CurrencyFormat = 3;
    settings.NegCurrFormat = 8;
    std::vector<A> args{A::Extended(1234.5), A::Extended(1234.5), A::Extended(-3)};
    // Three arguments for three specifiers: the first 1234.5 is formatted as a number and the
    // second as money.
    EXPECT_EQ(Format(u"%n %m %m", args, settings), u"1.234,50 1.234,50 EUR -3,00 EUR");
}

// The expected sixteen digits assume 8-byte pointers: 0xBEEF is padded with zeros to that width
// and written in upper case.
TEST(Format, PointerIsHexOfTheAddressWidth) {
    std::vector<A> args{A::Pointer(reinterpret_cast<const void*>(std::uintptr_t{0xBEEF}))};
    EXPECT_EQ(Format(u"%p", args), UString(u"000000000000BEEF"));
}

// One refused call: its format, its arguments, and the exact what() text its EConvertError must
// carry.
struct BadRow {
    const char* name;
    const char16_t* format;
    std::vector<FormatArg> args;
    const char* message;
};
void PrintTo(const BadRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.format, row.args.size(), row.message);
}

class FormatRefusesTest : public testing::TestWithParam<BadRow> {};

// A try/catch is used instead of EXPECT_THROW so the message can be compared. FAIL() ends the test
// if Format returns, and an exception of any other type escapes and fails the test.
TEST_P(FormatRefusesTest, RaisesConvertError) {
    try {
        Format(GetParam().format, GetParam().args);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// Two messages are possible. "No argument" appears when a specifier's index runs past the
// arguments, as "%3:d" does with a single argument. "Invalid or incompatible" covers a wrong
// argument kind, an unknown letter, an unfinished specifier and any count that is too large. An
// Int64 of 2^32 given to "*" is refused, while an Int64 that fits 32 bits is accepted by the
// StarTakesAnInt64ThatFits row.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatRefusesTest,
    testing::Values(
        BadRow{"TextForInteger", u"%d", {A::Text(u"5")}, "Format '%d' invalid or incompatible with argument"},
        BadRow{"FloatForInteger", u"%d", {A::Extended(5)}, "Format '%d' invalid or incompatible with argument"},
        BadRow{"IntegerForFloat", u"%f", {A::Integer(5)}, "Format '%f' invalid or incompatible with argument"},
        BadRow{"BooleanForText", u"%s", {A::Boolean(true)}, "Format '%s' invalid or incompatible with argument"},
        BadRow{"IntegerForPointer", u"%p", {A::Integer(1)}, "Format '%p' invalid or incompatible with argument"},
        BadRow{"UnknownLetter", u"%q", {A::Integer(1)}, "Format '%q' invalid or incompatible with argument"},
        BadRow{"Unterminated", u"ab%5", {A::Integer(1)}, "Format 'ab%5' invalid or incompatible with argument"},
        BadRow{"StarNeedsInteger", u"%*d", {A::Text(u"x"), A::Integer(1)},
               "Format '%*d' invalid or incompatible with argument"},
        BadRow{"StarInt64BeyondWidths", u"%*d", {A::Int64(std::int64_t{1} << 32), A::Integer(1)},
               "Format '%*d' invalid or incompatible with argument"},
        BadRow{"HugeWidth", u"%999999999d", {A::Integer(1)},
               "Format '%999999999d' invalid or incompatible with argument"},
        BadRow{"Missing", u"%d %d", {A::Integer(1)}, "No argument for format '%d %d'"},
        BadRow{"IndexPastEnd", u"%3:d", {A::Integer(1)}, "No argument for format '%3:d'"},
        // Widths, precisions and indexes at the top of the 32-bit range: refused as too large,
        // whether written out or taken by "*".
        BadRow{"StarWidthAtTheTop", u"%*d", {A::Integer(2147483647), A::Integer(1)},
               "Format '%*d' invalid or incompatible with argument"},
        BadRow{"WidthAtTheTop", u"%2147483647d", {A::Integer(1)},
               "Format '%2147483647d' invalid or incompatible with argument"},
        BadRow{"PrecisionPastTheTop", u"%.2147483648d", {A::Integer(1)},
               "Format '%.2147483648d' invalid or incompatible with argument"},
        BadRow{"IndexAtTheTop", u"%2147483647:d", {A::Integer(1)},
               "Format '%2147483647:d' invalid or incompatible with argument"}),
    RowName());

}  // namespace
}  // namespace dral
