// Literal conversions and the operator table of the Pascal dialect.
#include "engine/languages/pascal_literals.h"
#include "engine/languages/pascal_operators.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "platform/utf.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// The text starts with '$' and only the low 32 bits are kept. $FFFFFFFF reads as -1, $80000000 as
// the lowest int32, and $123456789 loses its leading 1. Both "$" alone and empty text give 0.
TEST(PascalLiterals, HexToIntFoldsIntoThirtyTwoBits) {
    EXPECT_EQ(HexToInt(u"$FFFFFFFF"), -1);
    EXPECT_EQ(HexToInt(u"$7fffffff"), 0x7FFFFFFF);
    EXPECT_EQ(HexToInt(u"$0A"), 10);
    EXPECT_EQ(HexToInt(u"$123456789"), 0x23456789);  // the first digit is shifted out
    EXPECT_EQ(HexToInt(u"$80000000"), std::int32_t(0x80000000u));
    EXPECT_EQ(HexToInt(u"$"), 0);
    EXPECT_EQ(HexToInt(u""), 0);
}

// One row: the test name, the literal as written in source, and the UTF-16 value it must produce.
struct QuotedCase {
    const char* name;
    std::u16string source;
    std::u16string value;
};
// Lets gtest print a row through PrintRow on failure.
void PrintTo(const QuotedCase& row, std::ostream* os) { PrintRow(os, row.name, row.source, row.value); }
class QuotedStringTest : public ::testing::TestWithParam<QuotedCase> {};

// Compares the extracted string's view with the expected UTF-16 text, so it checks exact code
// units.
TEST_P(QuotedStringTest, Value) {
    EXPECT_EQ(ExtractQuotedString(GetParam().source).View(), GetParam().value);
}

// A doubled quote inside the quotes yields one quote. #n and #$hex codes join onto the quoted
// parts in order. #$10041 keeps only its low 16 bits, giving 0x0041, 'A'. A code too large to read
// yields ".". Non-ASCII text passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Literals, QuotedStringTest,
    ::testing::Values(QuotedCase{"Plain", u"'abc'", u"abc"},
                      QuotedCase{"Empty", u"''", u""},
                      QuotedCase{"DoubledDelimiter", u"'It''s'", u"It's"},
                      QuotedCase{"CodesAfterText", u"'It''s'#13#$0A", u"It's\r\n"},
                      QuotedCase{"CodesOnly", u"#65#66", u"AB"},
                      QuotedCase{"CodeBetweenParts", u"'a'#9'b'", u"a\tb"},
                      QuotedCase{"HexCodeLowerCase", u"#$4a", u"J"},
                      QuotedCase{"CodeKeepsLow16Bits", u"#$10041", u"A"},
                      QuotedCase{"UnreadableCode", u"#99999999999", u"."},
                      QuotedCase{"NonAsciiText", u"'\u00e9\u4e2d'", u"\u00e9\u4e2d"}),
    RowName());

// integer holds the expected 64-bit pattern for the Integer and Unsigned kinds, and value holds
// the double for Float. Neither is checked for Invalid.
struct NumberCase {
    const char* name;
    std::u16string text;
    NumberLiteral::Kind kind;
    std::int64_t integer;
    double value;
};
void PrintTo(const NumberCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.text, row.kind, row.integer, row.value);
}
class NumberLiteralTest : public ::testing::TestWithParam<NumberCase> {};

// The kind must match first, which is why ASSERT is used. Float values are compared exactly,
// Integer and Unsigned compare the integer field, and Invalid checks nothing more.
TEST_P(NumberLiteralTest, Value) {
    const NumberCase& c = GetParam();
    NumberLiteral n = ParseNumberLiteral(c.text);
    ASSERT_EQ(n.kind, c.kind);
    if (c.kind == NumberLiteral::Float) {
        EXPECT_EQ(n.value, c.value);
    } else if (c.kind != NumberLiteral::Invalid) {
        EXPECT_EQ(n.integer, c.integer);
    }
}

// Values above INT64_MAX become Unsigned, stored as an int64 bit pattern: 2^63 is held as
// INT64_MIN and 2^64 − 1 as −1. 2^64, and anything below INT64_MIN, is Invalid. 1000000000e308 is
// 1e317 and overflows to Invalid, whereas underflow such as 1e-999 is a Float 0.
INSTANTIATE_TEST_SUITE_P(
    Literals, NumberLiteralTest,
    ::testing::Values(
        NumberCase{"Small", u"42", NumberLiteral::Integer, 42, 0},
        NumberCase{"Negative", u"-7", NumberLiteral::Integer, -7, 0},
        NumberCase{"Plus", u"+7", NumberLiteral::Integer, 7, 0},
        NumberCase{"Int64Max", u"9223372036854775807", NumberLiteral::Integer, INT64_MAX, 0},
        NumberCase{"Int64Min", u"-9223372036854775808", NumberLiteral::Integer, INT64_MIN, 0},
        NumberCase{"BeyondInt64", u"9223372036854775808", NumberLiteral::Unsigned, INT64_MIN, 0},
        NumberCase{"UInt64Max", u"18446744073709551615", NumberLiteral::Unsigned, -1, 0},
        NumberCase{"BeyondUInt64", u"18446744073709551616", NumberLiteral::Invalid, 0, 0},
        NumberCase{"NegativeBeyondInt64", u"-9223372036854775809", NumberLiteral::Invalid, 0, 0},
        NumberCase{"Fraction", u"1.5", NumberLiteral::Float, 0, 1.5},
        NumberCase{"Exponent", u"15e-1", NumberLiteral::Float, 0, 1.5},
        NumberCase{"SignedExponent", u"-2.5E+2", NumberLiteral::Float, 0, -250},
        NumberCase{"DoubleOverflow", u"1e999", NumberLiteral::Invalid, 0, 0},
        NumberCase{"LongMantissaOverflow", u"1000000000e308", NumberLiteral::Invalid, 0, 0},
        NumberCase{"Underflow", u"1e-999", NumberLiteral::Float, 0, 0},
        NumberCase{"FractionUnderflow", u"0.0001e-330", NumberLiteral::Float, 0, 0}),
    RowName());

// Switches LC_NUMERIC to a decimal-comma locale around the parse. The old name is copied into a
// std::string because setlocale may overwrite the buffer it returned. The old locale is restored
// before the expectations run, so a failure leaves no changed locale behind. Without the German
// locale the test still runs, and the message says so.
TEST(PascalLiterals, NumbersIgnoreTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    NumberLiteral n = ParseNumberLiteral(u"1.25");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(n.kind, NumberLiteral::Float);
    EXPECT_EQ(n.value, 1.25) << (switched ? "with a comma locale" : "comma locale not installed");
}

// Lookup ignores case and trailing whitespace ("or ", "Xor\t", "not  "). Levels run from 0 for
// not, through 1 for ^ and is, 2 for multiplicative and 3 for additive, up to 4 for comparisons.
// Empty or unknown text yields nullptr. PascalOperatorLevel also covers codes that have no text
// row, inOperNeg and inOperConcat.
TEST(PascalOperators, TableLookup) {
    struct Row {
        const char16_t* text;
        TInstruction code;
        int level;
    };
    for (Row row : {Row{u"<>", inOperNE, 4}, Row{u">=", inOperGE, 4}, Row{u"=", inOperEqual, 4},
                    Row{u"+", inOperAdd, 3}, Row{u"-", inOperSub, 3}, Row{u"or ", inOperOr, 3},
                    Row{u"Xor\t", inOperXor, 3}, Row{u"*", inOperMul, 2}, Row{u"/", inOperSlash, 2},
                    Row{u"div", inOperDiv, 2}, Row{u"MOD", inOperMod, 2}, Row{u"and", inOperAnd, 2},
                    Row{u"shl", inOperShl, 2}, Row{u"shr", inOperShr, 2}, Row{u"^", inOperExp, 1},
                    Row{u"is", inOperIs, 1}, Row{u"not  ", inOperNot, 0}}) {
        const PascalOperator* op = FindPascalOperator(row.text);
        ASSERT_NE(op, nullptr) << Utf16ToUtf8(row.text);
        EXPECT_EQ(op->Code, row.code) << Utf16ToUtf8(row.text);
        EXPECT_EQ(op->Level, row.level) << Utf16ToUtf8(row.text);
    }
    EXPECT_EQ(FindPascalOperator(u""), nullptr);
    EXPECT_EQ(FindPascalOperator(u"&&"), nullptr);
    EXPECT_EQ(PascalOperatorLevel(inOperNeg), 0);
    EXPECT_EQ(PascalOperatorLevel(inOperConcat), 3);
}

}  // namespace
}  // namespace dral
