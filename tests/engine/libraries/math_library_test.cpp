// The Math library's routines and constants called through the machine: registration records,
// argument reading, results, by-reference write-back and the errors that reach the script.
#include "engine/libraries/math_library_routines.h"

#include <gtest/gtest.h>

#include <numbers>

#include "engine/core/error_texts.h"
#include "engine/libraries/math_routines.h"
#include "tests/engine/libraries/library_call.h"

namespace dral {
namespace {

using namespace testing;

// Defines the Math library on the fixture's class before each test, so Call and Read reach its
// routines and constants through a real machine.
class MathLibraryTest : public LibraryCallTest {
protected:
    void SetUp() override { DefineMathLibraryMembers(cls); }
};

TEST_F(MathLibraryTest, RegistersEveryRoutineAndConstantWithItsRecord) {
    // The counts pin the whole table: adding or removing a routine or a constant changes them.
    EXPECT_EQ(cls.Methods().Count(), 83);
    EXPECT_EQ(cls.Properties().Count(), 22);

    // Each row gives a routine's argument count, how many trailing arguments have defaults, its
    // result kind and the zero-based indexes of its by-reference arguments.
    struct Row {
        const char* name;
        int args;
        int defaults;
        TdiTypeKind kind;
        std::vector<int> byRef;
        const char* hints;
    };
    // SinCos, Frexp and DivMod answer nothing and write their outputs through by-reference
    // arguments; CompareValue, IfThen and SimpleRoundTo each end with one defaulted argument.
    const Row rows[] = {
        {"ArcCos", 1, 0, tkVariant, {}, "X: Extended"},
        {"SinCos", 3, 0, tkNone, {1, 2}, "Theta: Single; Sin: Single; Cos: Single"},
        {"Frexp", 3, 0, tkNone, {1, 2}, "X: Extended; Mantissa: Extended; Exponent: Integer"},
        {"DivMod", 4, 0, tkNone, {2, 3}, "Dividend: Cardinal; Divisor: Word; Result: Word; Remainder: Word"},
        {"Ceil", 1, 0, tkInteger, {}, "X: Single"},
        {"Sign", 1, 0, tkEnumeration, {}, "AValue: Integer"},
        {"CompareValue", 3, 1, tkEnumeration, {}, "A: Extended; B: Extended; Epsilon: Extended = 0"},
        {"IfThen", 3, 1, tkInteger, {}, "AValue: Boolean; ATrue: Integer; AFalse: Integer = 0"},
        {"IfThen2", 3, 0, tkVariant, {}, "AValue: Boolean; ATrue: Variant; AFalse: Variant"},
        {"SimpleRoundTo", 2, 1, tkVariant, {}, "AValue: Single; ADigit: TRoundToRange = -2"},
        {"VarIsArray", 1, 0, tkVariant, {}, "A: Variant"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TdiMethod* m = cls.MethodByName(row.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ArgCount(), row.args);
        EXPECT_EQ(m->DefArgCount(), row.defaults);
        EXPECT_EQ(m->ResultDataType(), row.kind);
        EXPECT_FALSE(m->IsClassMethod());
        // Every argument is checked, so listed indexes must be by reference and all others by
        // value.
        for (int i = 0; i < row.args; ++i)
            EXPECT_EQ(m->IsByRefArg(i), std::find(row.byRef.begin(), row.byRef.end(), i) != row.byRef.end()) << i;
        // There is one argument definition per argument, defaulted ones included.
        ASSERT_EQ(m->ArgDefs().Count(), row.args);
    }
    // Registration order: first and last routine of the table.
    EXPECT_EQ(cls.Methods().GetItem(0)->Name(), "ArcCos");
    // Index 82 is the last of the 83 routines, so the class keeps registration order.
    EXPECT_EQ(cls.Methods().GetItem(82)->Name(), "VarIsArray");
    // CompareValue's defaulted Epsilon keeps its default as the text 0.
    EXPECT_EQ(cls.MethodByName("CompareValue")->ArgDefs().GetItem(2)->DefaultValueText(), "0");
}

TEST_F(MathLibraryTest, ConstantsKeepTheirKindsAndBitPatterns) {
    struct Row {
        const char* name;
        ScriptValue value;
    };
    // Period, rounding-mode and exception constants are bytes, the sign constants mix ShortInt and
    // Byte, and the float limits and special values are doubles.
    const Row rows[] = {
        {"ptEndOfPeriod", ScriptValue::Byte(0)},
        {"ptStartOfPeriod", ScriptValue::Byte(1)},
        {"rmTruncate", ScriptValue::Byte(3)},
        {"exPrecision", ScriptValue::Byte(5)},
        {"MinSingle", D(std::bit_cast<double>(0x3810000000000000ULL))},
        {"MaxSingle", D(std::bit_cast<double>(0x47EFFFFFE0000000ULL))},
        {"MinDouble", D(std::bit_cast<double>(0x0010000000000000ULL))},
        {"MaxDouble", D(std::bit_cast<double>(0x7FEFFFFFFFFFFFFFULL))},
        {"NaN", D(std::bit_cast<double>(0xFFF8000000000000ULL))},
        {"Infinity", D(std::bit_cast<double>(0x7FF0000000000000ULL))},
        {"NegInfinity", D(std::bit_cast<double>(0xFFF0000000000000ULL))},
        {"NegativeValue", ScriptValue::ShortInt(-1)},
        {"ZeroValue", ScriptValue::Byte(0)},
        {"PositiveValue", ScriptValue::ShortInt(1)},
    };
    // Identical compares kinds as well as payloads, so a Byte constant read back as Integer fails,
    // and doubles compare by bits, so NaN and the signed infinities match exactly.
    for (const Row& row : rows) EXPECT_TRUE(Identical(Read(row.name), row.value)) << row.name;
    EXPECT_EQ(cls.Properties().GetItem(0)->Name(), "ptEndOfPeriod");
    // The 22 constants end at index 21 with PositiveValue, in registration order.
    EXPECT_EQ(cls.Properties().GetItem(21)->Name(), "PositiveValue");
}

// Results and the conversions each routine applies to its arguments.
TEST_F(MathLibraryTest, RoutinesReadTheirArgumentsAndAnswerByKind) {
    // Each row has a readable name, the routine, its arguments and the exact expected value;
    // because Identical compares kinds, Min answering an Integer rather than a Double is part of
    // the check.
    struct Row {
        const char* name;
        const char* routine;
        std::vector<ScriptValue> args;
        ScriptValue expected;
    };
    // 1 and 1 + 1e-13 lie within the default tolerance, so CompareValue answers 0; with 1.001 it
    // answers -1 until a given 0.01 makes them equal again; 0 and 1e-13 still compare equal, so
    // the tolerance stays at least 1e-12. SimpleRoundTo's 1.005 is stored just below the tie and
    // rounds down to 1.
    const Row rows[] = {
        {"compare within the default tolerance", "CompareValue", {I(1), D(1 + 1e-13)}, I(0)},
        {"compare beyond it", "CompareValue", {I(1), D(1.001)}, I(-1)},
        {"compare with a given tolerance", "CompareValue", {I(1), D(1.001), D(0.01)}, I(0)},
        {"tolerance never below 1e-12", "CompareValue", {I(0), D(1e-13)}, I(0)},
        {"same value", "SameValue", {D(2), S("2")}, B(true)},
        {"is zero by default tolerance", "IsZero", {D(1e-13)}, B(true)},
        {"is zero by given tolerance", "IsZero", {D(1e-13), D(1e-14)}, B(false)},
        {"simple round to two decimals", "SimpleRoundTo", {D(1.234)}, D(1.23)},
        {"simple round just below a tie", "SimpleRoundTo", {D(1.005)}, D(1)},
        {"simple round ties away from zero", "SimpleRoundTo", {D(-2.5), I(0)}, D(-3)},
        {"round ties to even", "RoundTo", {D(2.5), I(0)}, D(2)},
        {"round to even upwards", "RoundTo", {D(3.5), I(0)}, D(4)},
        {"power of zero", "Power", {I(0), I(0)}, D(1)},
        {"zero to a power", "Power", {I(0), I(2)}, D(0)},
        {"negative exponent", "Power", {I(2), I(-1)}, D(0.5)},
        {"numbers read from text", "Power", {S("2"), S("10")}, D(1024)},
        {"integer power of the smallest exponent", "IntPower", {I(1), I(INT32_MIN)}, D(1)},
        {"min of integer conversions", "Min", {D(1.9), D(1.2)}, I(1)},
        {"max of integer conversions", "Max", {D(1.9), D(1.2)}, I(2)},
        {"max reads text", "Max", {S("7"), I(3)}, I(7)},
        {"sign of a negative fraction", "Sign", {D(-0.4)}, I(0)},
        {"sign", "Sign", {I(-7)}, I(-1)},
        {"ceil", "Ceil", {D(1.5)}, I(2)},
        {"floor", "Floor", {D(-1.5)}, I(-2)},
        {"integer IfThen", "IfThen", {B(true), I(1), I(2)}, I(1)},
        {"integer IfThen default", "IfThen", {B(false), I(5)}, I(0)},
        {"integer IfThen reads a number as condition", "IfThen", {I(2), I(1), I(2)}, I(1)},
        {"IfThen2 keeps a text", "IfThen2", {B(true), S("a"), I(1)}, S("a")},
        {"IfThen2 keeps an integer", "IfThen2", {B(false), S("a"), I(1)}, I(1)},
        {"in range, ends included", "InRange", {I(5), I(5), I(5)}, B(true)},
        {"ensure range", "EnsureRange", {I(10), I(1), I(5)}, I(5)},
        {"equal random bounds", "RandomRange", {I(5), I(5)}, I(5)},
        {"hypot", "Hypot", {I(3), I(4)}, D(5)},
        {"degrees to radians", "DegToRad", {I(180)}, D(std::numbers::pi)},
        {"is nan", "IsNan", {D(math::NaN)}, B(true)},
        {"is infinite", "IsInfinite", {D(math::NegInfinity)}, B(true)},
        {"straight-line depreciation", "SLNDepreciation", {I(1000), I(100), I(9)}, D(100)},
        {"float of a date", "VarIsFloat", {ScriptValue::Date(1)}, B(false)},
        {"numeric Boolean", "VarIsNumeric", {B(true)}, B(true)},
        {"empty", "VarIsEmpty", {ScriptValue()}, B(true)},
        {"text", "VarIsStr", {S("x")}, B(true)},
    };
    // Min, Max and Sign read integers by rounding: 1.9 and 1.2 become 2 and 1, so Min is 1 and Max
    // is 2, and -0.4 becomes 0, so its sign is 0. Text arguments are read as numbers, so '2' to
    // the power '10' is 1024, and straight-line depreciation gives (1000 - 100) / 9 = 100.
    for (const Row& row : rows) EXPECT_TRUE(Identical(Call(row.routine, row.args), row.expected)) << row.name;
}

TEST_F(MathLibraryTest, ByReferenceRoutinesWriteTheirVariables) {
    // s and c start as text, so the write-back shows as a change to Double; SinCos itself answers
    // Null.
    ScriptValue s = S("old"), c = S("old");
    EXPECT_TRUE(Identical(Call("SinCos", {I(1), Ref(s), Ref(c)}), ScriptValue::Null())) << "no result";
    EXPECT_TRUE(Identical(s, D(0.8414709568023682)));
    EXPECT_TRUE(Identical(c, D(0.5403022766113281)));

    ScriptValue mantissa, exponent;
    // -12 is -0.75 times 2 to the 4th, so Frexp writes mantissa -0.75 and exponent 4 into the
    // referenced cells.
    Call("Frexp", {I(-12), Ref(mantissa), Ref(exponent)});
    EXPECT_TRUE(Identical(mantissa, D(-0.75)));
    EXPECT_TRUE(Identical(exponent, I(4)));

    ScriptValue q, r;
    // 100 = 7 × 14 + 2.
    Call("DivMod", {I(100), I(7), Ref(q), Ref(r)});
    EXPECT_TRUE(Identical(q, I(14)));
    EXPECT_TRUE(Identical(r, I(2)));
    // The dividend is unsigned 32-bit, the divisor its low 16 bits.
    Call("DivMod", {I(-65537), I(0x1FFFF), Ref(q), Ref(r)});
    // In the call above, -65537 read as unsigned 32 bits is 4294901759 and 0x1FFFF cut to 16 bits
    // is 65535; 65535 × 65535 = 4294836225, which leaves 65534.
    EXPECT_TRUE(Identical(q, I(65535)));
    EXPECT_TRUE(Identical(r, I(65534)));
}

TEST_F(MathLibraryTest, FailedCallsWriteNothingBack) {
    // q and r start with values the failing calls must leave untouched.
    ScriptValue q = I(-1), r = I(-2);
    // A dividend of 65536 over 1 overflows the 16-bit quotient.
    EXPECT_TRUE(RaisedWith(ErrorOf("DivMod", {I(65536), I(1), Ref(q), Ref(r)}), error_text::IntegerOverflow));
    // A divisor of 65536 cut to 16 bits is 0, so this is division by zero.
    EXPECT_TRUE(RaisedWith(ErrorOf("DivMod", {I(5), I(65536), Ref(q), Ref(r)}), error_text::IntegerDivisionByZero));
    // Neither failure writes either variable.
    EXPECT_TRUE(Identical(q, I(-1)));
    EXPECT_TRUE(Identical(r, I(-2)));
    // A value where a variable belongs is refused, not written into a temporary.
    EXPECT_FALSE(ErrorOf("SinCos", {I(1), D(0), D(0)}).empty());
}

TEST_F(MathLibraryTest, ErrorsReachTheScript) {
    struct Row {
        const char* name;
        const char* routine;
        std::vector<ScriptValue> args;
        std::string_view message;
    };
    // ArcCos of 2 is outside -1 to 1, CotH has a pole at 0, and Ceil of 1e30 needs more than 64
    // bits; each becomes a floating-point error text. Failed conversions name the kind that could
    // not be read.
    const Row rows[] = {
        {"digit count beyond 20", "RoundTo", {I(1), I(21)}, error_text::RangeCheckError},
        {"Null where a number is needed", "Power", {ScriptValue::Null(), I(1)}, "Could not convert variant of type (Null)"},
        {"text that is no number", "ArcCos", {S("abc")}, "Could not convert variant of type (UnicodeString)"},
        {"outside the domain", "ArcCos", {I(2)}, error_text::FloatInvalidOp},
        {"pole", "CotH", {I(0)}, error_text::FloatZeroDivide},
        {"beyond 64 bits", "Ceil", {D(1e30)}, error_text::FloatInvalidOp},
    };
    for (const Row& row : rows) {
        // RaisedWith checks the runtime error header and then that the message starts with the
        // expected text, so detail after it does not matter.
        const std::string error = ErrorOf(row.routine, row.args);
        EXPECT_TRUE(RaisedWith(error, row.message)) << row.name << ": " << error;
    }
}

TEST_F(MathLibraryTest, RandomRangeStaysBetweenItsBoundsInEitherOrder) {
    // Bounds given as 5 then 2 still draw from 2 to 4, the upper bound excluded whatever the
    // order; 200 draws check it.
    for (int i = 0; i < 200; ++i) {
        const std::int32_t v = VarToInteger(Call("RandomRange", {I(5), I(2)}));
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 4);
    }
}

}  // namespace
}  // namespace dral
