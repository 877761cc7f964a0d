// The operator and conversion rules of script values as tables: each row names a case, the
// operation, the operands and the expected diagnostic text of the result (or "!" and the class
// name of the expected error). The rows follow the decision table in engine/core/README.md.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/engine_errors.h"
#include "engine/core/value.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/value_operations.h"
#include "platform/format_settings.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// Short builders for the table rows. Each wraps one ScriptValue factory so that a row fits on one
// line.
ScriptValue I(std::int32_t v) { return ScriptValue::Integer(v); }
ScriptValue I64(std::int64_t v) { return ScriptValue::Int64(v); }
ScriptValue D(double v) { return ScriptValue::Double(v); }
ScriptValue S(const char16_t* s) { return ScriptValue::Text(UString(s)); }
ScriptValue B(bool b) { return ScriptValue::Boolean(b); }
// The argument is the scaled payload. The rows read Cur(15000) as 1.5, so one unit is a
// ten-thousandth.
ScriptValue Cur(std::int64_t scaled) { return ScriptValue::CurrencyScaled(scaled); }
ScriptValue Null() { return ScriptValue::Null(); }
ScriptValue Empty() { return ScriptValue(); }
// A one-dimensional array with bounds 0..1. The rows use it only as an operand that is not a
// scalar.
ScriptValue Arr() { return ScriptInitArray(I(1)); }

// One entry for each operation that Apply dispatches on. Neg and Not use only the first operand.
enum class Op {
    Equal, Greater, GreaterOrEqual, Less, LessOrEqual, Add, Subtract, Multiply, Divide, Neg, Not,
    Or, Xor, And, Shl, Shr, Div, Mod, Exp, Concat
};

// Turns every operation's result into a ScriptValue so that Outcome can print it with VarContent.
// Comparisons and Not come back as Boolean, the integer operators as Integer, and the rest as the
// value the engine returns.
ScriptValue Apply(Op op, const ScriptValue& a, const ScriptValue& b) {
    switch (op) {
        // Null equals only Null: against 0, Empty or an empty text it answers False. Integer 2
        // equals Double 2.0, and True equals -1.
        case Op::Equal: return B(ScriptValueEqual(a, b));
        case Op::Greater: return B(ScriptValueGreater(a, b));
        case Op::GreaterOrEqual: return B(ScriptValueGreaterOrEqual(a, b));
        // Texts compare by code unit and then by length, so 'B' < 'a', 'a' < 'ab' and '10' < '9'.
        // A text against a number is read as a number, so '10' > 9, and True (-1) is below False.
        // Null sorts below every number, so Null < -5.
        case Op::Less: return B(ScriptValueLess(a, b));
        case Op::LessOrEqual: return B(ScriptValueLessOrEqual(a, b));
        // An Integer sum past 32 bits widens to Int64 (2147483647 + 1 = 2147483648), and an Int64
        // past 64 bits widens to Double. Null gives Null, and Empty counts as 0 or as an empty
        // text. Two texts concatenate, while a text with a number is read as a Double: '3' + 4 =
        // 7.
        case Op::Add: return ScriptValueAdd(a, b);
        case Op::Subtract: return ScriptValueSubtract(a, b);
        // Currency times Currency stays Currency: 1.5 * 1.5 = 2.25. A product past the Double
        // range, 1e308 * 10, raises EOverflow.
        case Op::Multiply: return ScriptValueMultiply(a, b);
        // Integers divide to a Double: 7 / 2 = 3.5. 1 / 0 raises EZeroDivide, but 0 / 0 raises
        // EInvalidOp.
        case Op::Divide: return ScriptValueDivide(a, b);
        // Negating the smallest Integer widens to Int64, giving 2147483648. True (-1) negates to
        // Integer 1, and the text '2.5' negates to Double -2.5.
        case Op::Neg: return ScriptValueNeg(a);
        // The operand is rounded to an integer first, ties to even, so 0.5 becomes 0 and Not gives
        // True. Null raises EVariantTypeCastError.
        case Op::Not: return B(ScriptValueNot(a));
        // Booleans take part as -1 and 0, so True or False is -1 and True xor True is 0. Null or a
        // text of letters raises EVariantTypeCastError.
        case Op::Or: return I(ScriptValueOr(a, b));
        case Op::Xor: return I(ScriptValueXor(a, b));
        case Op::And: return I(ScriptValueAnd(a, b));
        // Shifts compute in 64 bits and keep the low 32 bits. 1 shl 32 is 2^32, whose low 32 bits
        // are 0, and 1 shl 31 lands on the sign bit, giving -2147483648. Per the rows, a count of
        // 64 shifts by nothing and leaves 1.
        case Op::Shl: return I(ScriptValueShl(a, b));
        // The right shift is logical on 64 bits: -1 has every bit set, and shifting right by 60
        // leaves four ones, which is 15.
        case Op::Shr: return I(ScriptValueShr(a, b));
        // Operands are rounded ties-to-even before dividing (2.5 becomes 2, 3.5 becomes 4), a text
        // such as '7' is read as a number, and the quotient truncates toward zero: -7 div 2 = -3.
        // The smallest Int64 divided by -1 is 2^63, whose low 32 bits are 0.
        case Op::Div: return I(ScriptValueDiv(a, b));
        // The remainder takes the sign of the dividend: -7 mod 2 = -1. A divisor that rounds to 0,
        // such as 0.4, raises EDivByZero.
        case Op::Mod: return I(ScriptValueMod(a, b));
        // 2 to the power 10 gives Double 1024 even though both operands are Integers. Null raises
        // here instead of giving Null.
        case Op::Exp: return ScriptValueExp(a, b);
        // Both sides become text, with Null as an empty text: Null & 'a' = 'a', and 1 & 2.5 =
        // '12.5' under the default format settings.
        case Op::Concat: return ScriptValueConcat(a, b);
    }
    // Reached only for a value outside the enum. It yields Empty.
    return {};
}

// The result as text: VarContent, or "!" and the class of the error raised.
std::string Outcome(const std::function<ScriptValue()>& compute) {
    // Only the engine's Exception base is caught. Any other exception escapes, and gtest reports
    // it as a failure of the row.
    try {
        return VarContent(compute()).ToUtf8();
    } catch (const Exception& e) {
        return std::string("!") + e.ClassName();
    }
}

// One table row. name becomes the test name, b is ignored by Neg and Not, and expected is
// VarContent's text or "!" followed by an error class name.
struct OperatorRow {
    const char* name;
    Op op;
    ScriptValue a;
    ScriptValue b;
    const char* expected;
};

// Lets gtest print a failing row as its name, operation, operand texts and expectation instead of
// raw bytes.
void PrintTo(const OperatorRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.op, VarContent(row.a), VarContent(row.b), row.expected);
}

class ValueOperators : public testing::TestWithParam<OperatorRow> {
protected:
    // Every row runs under a default FormatSettings, so date and decimal texts such as 1/1/1900
    // and 12.5 come out the same whatever settings the process had before.
    ScopedFormatSettings settings_{FormatSettings{}};
};

TEST_P(ValueOperators, MatchTheDecisionTable) {
    const OperatorRow& row = GetParam();
    EXPECT_EQ(Outcome([&] { return Apply(row.op, row.a, row.b); }), row.expected);
}

// Rows are named through RowName(). True + 1 is 0 because True counts as -1. Currency 1.5 + 1
// stays Currency, 2.5, but 1.5 + Double 0.25 becomes Double 1.75. Date serial 1 plus one day
// formats as 1/1/1900, and date 3 minus date 1 is Double 2. Smallint plus Byte gives an Integer,
// Empty + Empty gives Integer 0, and an array operand raises EVariantInvalidOpError.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValueOperators,
    testing::Values(
        // Integer operators: through a float, ties to even, 64-bit compute, low 32 bits.
        OperatorRow{"TrueOrFalse", Op::Or, B(true), B(false), "Integer:-1"},
        OperatorRow{"TrueAndTrue", Op::And, B(true), B(true), "Integer:-1"},
        OperatorRow{"TrueAndFalse", Op::And, B(true), B(false), "Integer:0"},
        OperatorRow{"TrueXorTrue", Op::Xor, B(true), B(true), "Integer:0"},
        OperatorRow{"NotTrue", Op::Not, B(true), Empty(), "Boolean:False"},
        OperatorRow{"NotZero", Op::Not, I(0), Empty(), "Boolean:True"},
        OperatorRow{"NotHalfRoundsToZero", Op::Not, D(0.5), Empty(), "Boolean:True"},
        OperatorRow{"NotNullRaises", Op::Not, Null(), Empty(), "!EVariantTypeCastError"},
        OperatorRow{"SevenDivTwo", Op::Div, I(7), I(2), "Integer:3"},
        OperatorRow{"MinusSevenDivTwo", Op::Div, I(-7), I(2), "Integer:-3"},
        OperatorRow{"MinusSevenModTwo", Op::Mod, I(-7), I(2), "Integer:-1"},
        OperatorRow{"TwoAndAHalfDivOneTiesToEven", Op::Div, D(2.5), I(1), "Integer:2"},
        OperatorRow{"ThreeAndAHalfDivOneTiesToEven", Op::Div, D(3.5), I(1), "Integer:4"},
        OperatorRow{"TextDivNumber", Op::Div, S(u"7"), I(2), "Integer:3"},
        OperatorRow{"DivByZero", Op::Div, I(1), I(0), "!EDivByZero"},
        OperatorRow{"ModByZero", Op::Mod, I(1), D(0.4), "!EDivByZero"},
        OperatorRow{"SmallestInt64DivMinusOne", Op::Div, I64(INT64_MIN), I(-1), "Integer:0"},
        OperatorRow{"OneShl32KeepsLow32Bits", Op::Shl, I(1), I(32), "Integer:0"},
        OperatorRow{"OneShl64ShiftsByZero", Op::Shl, I(1), I(64), "Integer:1"},
        OperatorRow{"OneShl31", Op::Shl, I(1), I(31), "Integer:-2147483648"},
        OperatorRow{"MinusOneShr60IsLogical", Op::Shr, I(-1), I(60), "Integer:15"},
        OperatorRow{"OrWithNullRaises", Op::Or, Null(), I(1), "!EVariantTypeCastError"},
        OperatorRow{"OrWithLettersRaises", Op::Or, S(u"x"), I(1), "!EVariantTypeCastError"},
        // Arithmetic: Null propagates, integers widen, texts concatenate or read as numbers.
        OperatorRow{"IntegerAdd", Op::Add, I(2), I(3), "Integer:5"},
        OperatorRow{"NullPlusNumber", Op::Add, Null(), I(1), "Null"},
        OperatorRow{"NumberTimesNull", Op::Multiply, I(2), Null(), "Null"},
        OperatorRow{"NullMinusNull", Op::Subtract, Null(), Null(), "Null"},
        OperatorRow{"NullDivided", Op::Divide, Null(), I(2), "Null"},
        OperatorRow{"IntegerAddWidensTo64", Op::Add, I(2147483647), I(1), "2147483648"},
        OperatorRow{"IntegerSubtractWidensTo64", Op::Subtract, I(-2147483647 - 1), I(1), "-2147483649"},
        OperatorRow{"IntegerMultiplyWidensTo64", Op::Multiply, I(65536), I(65536), "4294967296"},
        OperatorRow{"Int64AddWidensToDouble", Op::Add, I64(INT64_MAX), I(1), "Double:9.22337203685478E18"},
        OperatorRow{"Int64StaysInt64", Op::Add, I64(5), I(1), "6"},
        OperatorRow{"SmallintPlusByteIsInteger", Op::Add, ScriptValue::Smallint(2), ScriptValue::Byte(3),
                    "Integer:5"},
        OperatorRow{"TruePlusOneUsesMinusOne", Op::Add, B(true), I(1), "Integer:0"},
        OperatorRow{"IntegerPlusDouble", Op::Add, I(1), D(0.5), "Double:1.5"},
        OperatorRow{"TextPlusText", Op::Add, S(u"ab"), S(u"cd"), "UnicodeString:abcd"},
        OperatorRow{"TextPlusEmpty", Op::Add, S(u"ab"), Empty(), "UnicodeString:ab"},
        OperatorRow{"TextPlusNumberReadsTheText", Op::Add, S(u"3"), I(4), "Double:7"},
        OperatorRow{"TextMinusText", Op::Subtract, S(u"10"), S(u"4"), "Double:6"},
        OperatorRow{"LettersPlusNumberRaises", Op::Add, S(u"x"), I(1), "!EVariantTypeCastError"},
        OperatorRow{"EmptyPlusEmpty", Op::Add, Empty(), Empty(), "Integer:0"},
        OperatorRow{"EmptyPlusNumber", Op::Add, Empty(), I(4), "Integer:4"},
        OperatorRow{"ArrayPlusNumberRaises", Op::Add, Arr(), I(1), "!EVariantInvalidOpError"},
        OperatorRow{"CurrencyPlusInteger", Op::Add, Cur(15000), I(1), "Currency:2.5"},
        OperatorRow{"CurrencyTimesCurrency", Op::Multiply, Cur(15000), Cur(15000), "Currency:2.25"},
        OperatorRow{"CurrencyPlusDouble", Op::Add, Cur(15000), D(0.25), "Double:1.75"},
        OperatorRow{"DatePlusDays", Op::Add, ScriptValue::Date(1), I(1), "Date:1/1/1900"},
        OperatorRow{"DateMinusDate", Op::Subtract, ScriptValue::Date(3), ScriptValue::Date(1), "Double:2"},
        OperatorRow{"DoubleOverflowRaises", Op::Multiply, D(1e308), D(10), "!EOverflow"},
        // Real division, negation, power, concatenation.
        OperatorRow{"IntegersDivideToDouble", Op::Divide, I(7), I(2), "Double:3.5"},
        OperatorRow{"DivideByZero", Op::Divide, I(1), I(0), "!EZeroDivide"},
        OperatorRow{"ZeroDividedByZero", Op::Divide, I(0), I(0), "!EInvalidOp"},
        OperatorRow{"NegSmallestIntegerWidens", Op::Neg, I(-2147483647 - 1), Empty(), "2147483648"},
        OperatorRow{"NegTrue", Op::Neg, B(true), Empty(), "Integer:1"},
        OperatorRow{"NegNull", Op::Neg, Null(), Empty(), "Null"},
        OperatorRow{"NegText", Op::Neg, S(u"2.5"), Empty(), "Double:-2.5"},
        OperatorRow{"TwoToTheTenth", Op::Exp, I(2), I(10), "Double:1024"},
        OperatorRow{"PowerOfNullRaises", Op::Exp, Null(), I(2), "!EVariantTypeCastError"},
        OperatorRow{"ConcatNullAndText", Op::Concat, Null(), S(u"a"), "UnicodeString:a"},
        OperatorRow{"ConcatNumbers", Op::Concat, I(1), D(2.5), "UnicodeString:12.5"},
        // Comparisons answer Booleans; Null equals Null and nothing else.
        OperatorRow{"NullEqualsNull", Op::Equal, Null(), Null(), "Boolean:True"},
        OperatorRow{"NullIsNotZero", Op::Equal, Null(), I(0), "Boolean:False"},
        OperatorRow{"NullIsNotEmptyText", Op::Equal, S(u""), Null(), "Boolean:False"},
        OperatorRow{"NullIsNotEmpty", Op::Equal, Null(), Empty(), "Boolean:False"},
        OperatorRow{"NullBelowNumbers", Op::Less, Null(), I(-5), "Boolean:True"},
        OperatorRow{"NullNotAboveNull", Op::Greater, Null(), Null(), "Boolean:False"},
        OperatorRow{"IntegerEqualsDouble", Op::Equal, I(2), D(2.0), "Boolean:True"},
        OperatorRow{"IntegerBelowDouble", Op::Less, I(1), D(2.5), "Boolean:True"},
        OperatorRow{"Int64ComparesExactly", Op::Greater, I64(INT64_MAX), I64(INT64_MAX - 1), "Boolean:True"},
        OperatorRow{"TextsCompareByCodeUnit", Op::Less, S(u"B"), S(u"a"), "Boolean:True"},
        OperatorRow{"ShorterTextFirst", Op::Less, S(u"a"), S(u"ab"), "Boolean:True"},
        OperatorRow{"TextsAsTextsNotNumbers", Op::Less, S(u"10"), S(u"9"), "Boolean:True"},
        OperatorRow{"TextAgainstNumberReadsTheText", Op::Greater, S(u"10"), I(9), "Boolean:True"},
        OperatorRow{"LettersAgainstNumberRaise", Op::Equal, S(u"x"), I(9), "!EVariantTypeCastError"},
        OperatorRow{"TrueIsMinusOne", Op::Equal, B(true), I(-1), "Boolean:True"},
        OperatorRow{"TrueBelowFalse", Op::Less, B(true), B(false), "Boolean:True"},
        OperatorRow{"EmptyEqualsZero", Op::Equal, Empty(), I(0), "Boolean:True"},
        OperatorRow{"EmptyEqualsEmptyText", Op::GreaterOrEqual, Empty(), S(u""), "Boolean:True"},
        OperatorRow{"CurrencyAgainstInteger", Op::LessOrEqual, Cur(20000), I(2), "Boolean:True"},
        OperatorRow{"ArraysDoNotCompare", Op::Equal, Arr(), Arr(), "!EVariantInvalidOpError"}),
    RowName());

// --- conversions ---

struct ConversionRow {
    const char* name;
    // Gives the result already as text, so integer, real and text conversions share one row type.
    // It may throw, and MatchTheRules catches that.
    std::function<std::string()> compute;
    const char* expected;
};

// Prints a failing row by its name and expectation only, since the std::function cannot be shown.
void PrintTo(const ConversionRow& row, std::ostream* os) { PrintRow(os, row.name, row.expected); }

class ValueConversions : public testing::TestWithParam<ConversionRow> {
protected:
    ScopedFormatSettings settings_{FormatSettings{}};
};

TEST_P(ValueConversions, MatchTheRules) {
    std::string actual;
    // Uses the same rule as Outcome: an engine Exception becomes "!" followed by its class name.
    try {
        actual = GetParam().compute();
    } catch (const Exception& e) {
        actual = std::string("!") + e.ClassName();
    }
    EXPECT_EQ(actual, GetParam().expected);
}

// %.17g prints enough digits to tell any two doubles apart, so a wrong last bit shows up. The rows
// pick values that are exact in binary, such as 3.25, 0.5 and -2000, so the text stays short.
std::string Num(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}
template <class F>
ConversionRow Row(const char* name, F compute, const char* expected) {
    // Copies the callable into a std::function so that rows with different lambda types fit in one
    // list.
    return {name, [compute] { return compute(); }, expected};
}
// Int prints an integer result with std::to_string. A bool result is promoted to int and prints as
// "0" or "1".
auto Int = [](auto f) { return [f] { return std::to_string(f()); }; };
// Real passes the conversion's double through Num. Text passes a UString result through ToUtf8.
auto Real = [](auto f) { return [f] { return Num(f()); }; };
auto Text = [](auto f) { return [f] { return f().ToUtf8(); }; };

// An enumeration a, b, c, d for the name lookups.
std::int32_t Letters(const UString& name) {
    // Returns ordinal 0..3 for 'a'..'d' and -1 for anything else, including longer names. The set
    // rows use it: 'b' and 'd' give ordinals 1 and 3, which are bits 2 and 8, set 10; 'c' alone
    // gives 4.
    if (name.Length() == 1 && name[0] >= u'a' && name[0] <= u'd') return name[0] - u'a';
    return -1;
}

// An interface with nothing overridden. VarToInteger must give 0 for a value that holds it.
class FakeAutomationObject : public ScriptInterface {};

// StrVal reads a numeric prefix. It skips leading blanks and takes a comma as the decimal
// separator, but only the first one ('1,5,7' is 1.5). Unreadable text ends the number: '-2e3x' is
// -2000, '4e+' is 4, and 'abc' and '' are 0. VarToInteger takes True as 1, while
// ScriptValueAsDouble takes it as -1. VarToChar keeps the low 8 bits, so 0x141 gives 65.
// ScriptInitArray(10) has bounds 0..10, so its length is 11. A text's length counts UTF-16 units,
// so an emoji plus 'x' is 3. Declaring kMaxArrayElements as the size is one element past the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValueConversions,
    testing::Values(
        Row("StrValDecimalComma", Real([] { return StrVal(u"3,25"); }), "3.25"),
        Row("StrValOnlyFirstComma", Real([] { return StrVal(u"1,5,7"); }), "1.5"),
        Row("StrValBlanksSignExponentTail", Real([] { return StrVal(u"  -2e3x"); }), "-2000"),
        Row("StrValEmpty", Real([] { return StrVal(u""); }), "0"),
        Row("StrValLetters", Real([] { return StrVal(u"abc"); }), "0"),
        Row("StrValExponentWithoutDigits", Real([] { return StrVal(u"4e+"); }), "4"),
        Row("StrValLeadingPoint", Real([] { return StrVal(u".5"); }), "0.5"),
        Row("VarToIntegerTextTiesToEven", Int([] { return VarToInteger(S(u"2,5")); }), "2"),
        Row("VarToIntegerTextRounds", Int([] { return VarToInteger(S(u"3,5")); }), "4"),
        Row("VarToIntegerTrueIsOne", Int([] { return VarToInteger(B(true)); }), "1"),
        Row("VarToIntegerNullIsZero", Int([] { return VarToInteger(Null()); }), "0"),
        Row("VarToIntegerAutomationObjectIsZero",
            Int([] { return VarToInteger(ScriptValue::Interface(new FakeAutomationObject)); }), "0"),
        Row("VarToIntegerDoubleTiesToEven", Int([] { return VarToInteger(D(-2.5)); }), "-2"),
        Row("VarToIntegerOfWideHandleOverflows", Int([] { return VarToInteger(I64(std::int64_t{1} << 40)); }),
            "!EVariantOverflowError"),
        Row("VarToInt64OfHandle", Int([] { return VarToInt64(I64(std::int64_t{1} << 40)); }), "1099511627776"),
        Row("VarToInt64OfUInt64UsesThe32BitCast", Int([] { return VarToInt64(ScriptValue::UInt64(7)); }), "7"),
        Row("VarToUInt64OfUInt64", Int([] { return VarToUInt64(ScriptValue::UInt64(UINT64_MAX)); }),
            "18446744073709551615"),
        Row("VarToFloatTrueIsOne", Real([] { return VarToFloat(B(true)); }), "1"),
        Row("VarToFloatCurrency", Real([] { return VarToFloat(Cur(15000)); }), "1.5"),
        Row("VarToFloatText", Real([] { return VarToFloat(S(u"1,5")); }), "1.5"),
        Row("VarToFloatArrayRaises", Real([] { return VarToFloat(Arr()); }), "!EVariantTypeCastError"),
        Row("VarToBooleanOfHalf", Int([] { return VarToBoolean(D(0.5)); }), "0"),
        Row("VarToCharLow8Bits", Int([] { return int(VarToChar(I(0x141))); }), "65"),
        Row("VarToWideCharLow16Bits", Int([] { return int(VarToWideChar(I(0x10041))); }), "65"),
        Row("VarToCharFirstCharacter", Int([] { return int(VarToChar(S(u"xy"))); }), "120"),
        Row("VarToCharOfEmptyText", Int([] { return int(VarToChar(S(u""))); }), "0"),
        Row("VarToCharOfTrue", Int([] { return int(VarToChar(B(true))); }), "1"),
        Row("AsDoubleTrueIsMinusOne", Real([] { return ScriptValueAsDouble(B(true)); }), "-1"),
        Row("AsDoubleNullRaises", Real([] { return ScriptValueAsDouble(Null()); }), "!EVariantTypeCastError"),
        Row("AsDoubleHexText", Real([] { return ScriptValueAsDouble(S(u"$FF")); }), "255"),
        Row("AsIntegerOverflow", Int([] { return ScriptValueAsInteger(D(3e9)); }), "!EVariantOverflowError"),
        Row("AsBoolOfTextTrue", Int([] { return ScriptValueAsBool(S(u"true")); }), "1"),
        Row("AsBoolOfNullRaises", Int([] { return ScriptValueAsBool(Null()); }), "!EVariantTypeCastError"),
        Row("VarToStrOfNull", Text([] { return VarToStr(Null()); }), ""),
        Row("VarToStrFollowsReferences",
            Text([] {
                // VarToStr follows the reference to this cell and prints the value it holds, 5.
                static ScriptValue cell = I(5);
                return VarToStr(CreateReferenceValue(&cell));
            }),
            "5"),
        Row("VarContentOfNull", Text([] { return VarContent(Null()); }), "Null"),
        Row("VarContentOfEmpty", Text([] { return VarContent(Empty()); }), "Empty"),
        Row("VarContentOfEmptyText", Text([] { return VarContent(S(u"")); }), "UnicodeString:"),
        Row("VarContentOfNil", Text([] { return VarContent(CoreConst[kConstNil]); }), "Byte:0"),
        Row("VarContentOfHandle", Text([] { return VarContent(I64(std::int64_t{1} << 32)); }), "4294967296"),
        Row("VarContentOfShortInt", Text([] { return VarContent(ScriptValue::ShortInt(-3)); }), "-3"),
        Row("VarContentOfDouble", Text([] { return VarContent(D(1e20)); }), "Double:1E20"),
        Row("VarContentOfTrue", Text([] { return VarContent(B(true)); }), "Boolean:True"),
        Row("VarContentOfLongword", Text([] { return VarContent(ScriptValue::LongWord(4000000000u)); }),
            "Longword:4000000000"),
        Row("VarContentOfArrayIsUnknown", Text([] { return VarContent(Arr()); }), "(unknown)"),
        Row("VarContentOfOneByteText",
            Text([] { return VarContent(ScriptValue::Text(UString(u"ab"), varString)); }), "String:ab"),
        Row("SetFromArrayOfOrdinals", Int([] { return VarToSet(MakeScriptArray(std::vector{I(0), I(2)})); }), "5"),
        Row("SetFromArrayOfNames",
            Int([] { return VarToSet(MakeScriptArray(std::vector{S(u"b"), S(u"d")}), Letters); }), "10"),
        Row("SetFromNumber", Int([] { return VarToSet(I(5)); }), "5"),
        Row("SetFromSingleName", Int([] { return VarToSet(S(u"c"), Letters); }), "4"),
        Row("EnumOrdinalFromName", Int([] { return VarToEnumOrdinal(S(u"d"), Letters); }), "3"),
        Row("LengthOfArray", Int([] { return ScriptValueLength(ScriptInitArray(I(10))); }), "11"),
        Row("LengthOfText", Int([] { return ScriptValueLength(S(u"\U0001F600x")); }), "3"),
        Row("LengthOfNumber", Int([] { return ScriptValueLength(D(1.25)); }), "4"),
        Row("InitArrayRoundsTheSize", Int([] { return ScriptArrayHigh(ScriptInitArray(D(2.5))); }), "2"),
        // A declared size past the element limit is a creation error, never an allocation of tens
        // of gigabytes.
        Row("InitArrayBeyondTheElementLimitRaises",
            Int([] { return ScriptArrayHigh(ScriptInitArray(I(2000000000))); }), "!EVariantError"),
        Row("InitArrayOneBeyondTheElementLimitRaises",
            Int([] { return ScriptArrayHigh(ScriptInitArray(I(kMaxArrayElements))); }), "!EVariantError"),
        Row("HighOfNonArrayRaises", Int([] { return ScriptArrayHigh(I(3)); }), "!EVariantError")),
    RowName());

// Set storage of size 1 or 2 is written and read as that many bytes, low byte first. The 0xAA fill
// shows which bytes were touched.
TEST(ValueConversions, IntegerFromSetStorageOfEachSize) {
    unsigned char bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    IntToSet(bytes, 0x12345678, 1);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[1], 0xAA);
    // Reading two bytes gives the untouched 0xAA as the high byte and the written 0x78 as the low
    // byte.
    EXPECT_EQ(IntFromSet(bytes, 2), 0xAA78u);
    IntToSet(bytes, 0x12345678, 3);  // any other size stores four bytes
    EXPECT_EQ(IntFromSet(bytes, 4), 0x12345678u);
    // Size 1 reads only the low byte, even though four bytes were stored.
    EXPECT_EQ(IntFromSet(bytes, 1), 0x78u);
}

// A vtUnicodeString element becomes a UnicodeString value and a vtChar element becomes a one-byte
// String. A vtPointer element raises EdiRarorezoFatal with the text checked below.
TEST(ValueConversions, VarRecElementsAndUnsupportedTags) {
    TVarRec text;
    text.VType = vtUnicodeString;
    text.VText = u"abc";
    EXPECT_EQ(VarContent(VariantFromVarRec(text)).ToUtf8(), "UnicodeString:abc");
    TVarRec character;
    character.VType = vtChar;
    character.VChar = u'x';
    EXPECT_EQ(VarContent(VariantFromVarRec(character)).ToUtf8(), "String:x");
    TVarRec pointer;
    pointer.VType = vtPointer;
    try {
        VariantFromVarRec(pointer);
        // Reached only if the conversion returned instead of raising.
        FAIL() << "a pointer element must raise";
    } catch (const EdiRarorezoFatal& e) {
        EXPECT_STREQ(e.what(), "Unsupported parameter type in array of const: 5");
    }
}

}  // namespace
}  // namespace dral
