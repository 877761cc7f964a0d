// The Math library's computations: constants by bit pattern, single-precision SinCos, tolerance
// comparisons, rounding, DivMod, powers, Ceil/Floor wrap and the floating-point error policy.
#include "engine/libraries/math_routines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/exception.h"
#include "platform/random.h"
#include "tests/fixtures/table_rows.h"

namespace dral::math {
namespace {

// Non-finite inputs for the pass-through and raise tests; kInf is also the value compared against
// what Cosh and Power return.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The raw 64-bit patterns are compared through std::bit_cast because a NaN never compares equal to
// anything, itself included. The finite limits are compared as plain doubles because the
// single-precision ones widen to double exactly.
TEST(MathConstants, HaveTheirExactBitPatterns) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(NaN), 0xFFF8000000000000ULL);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Infinity), 0x7FF0000000000000ULL);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(NegInfinity), 0xFFF0000000000000ULL);
    EXPECT_EQ(MinSingle, 1.1754943508222875e-38);
    EXPECT_EQ(MaxSingle, 3.4028234663852886e+38);
    EXPECT_EQ(MinDouble, 2.2250738585072014e-308);
    EXPECT_EQ(MaxDouble, 1.7976931348623157e+308);
}

// The expected values are sin(1) and cos(1) rounded to float and widened back, so they differ from
// the double results (0.84147098...) from the eighth digit on. An argument as large as 1e300
// raises EOverflow, while NaN comes back as NaN.
TEST(SinCos, IsComputedInSinglePrecision) {
    SinCosResult r = SinCos(1);
    EXPECT_EQ(r.sin, 0.8414709568023682);
    EXPECT_EQ(r.cos, 0.5403022766113281);
    EXPECT_THROW(SinCos(1e300), EOverflow);
    EXPECT_TRUE(std::isnan(SinCos(kNaN).sin));
}

// One CompareValue case: an epsilon of 0 asks for the routine's default tolerance, and expected is
// -1, 0 or 1 for a below, equal to or above b.
struct CompareRow {
    const char* name;
    double a, b, epsilon;
    std::int32_t expected;
};
// Gives each parameterised case a readable name and values in gtest output instead of a byte dump.
void PrintTo(const CompareRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.a, row.b, row.epsilon, row.expected);
}

class CompareValueTest : public testing::TestWithParam<CompareRow> {};

// SameValue must agree with CompareValue, being true exactly when the comparison gives 0.
TEST_P(CompareValueTest, UsesTheTolerance) {
    const CompareRow& row = GetParam();
    EXPECT_EQ(CompareValue(row.a, row.b, row.epsilon), row.expected);
    EXPECT_EQ(SameValue(row.a, row.b, row.epsilon), row.expected == 0);
}

// The rows trace the tolerance. 1 and 1+1e-13 are equal by default but give -1 under epsilon
// 1e-14. 0 and 1e-13 are still equal, so the default never shrinks to nothing at zero. 1e15 and
// 1e15+0.5 are equal, so the default scales with the magnitude.
INSTANTIATE_TEST_SUITE_P(Rows, CompareValueTest,
                         testing::Values(CompareRow{"WithinDefault", 1, 1 + 1e-13, 0, 0},
                                         CompareRow{"Below", 1, 1.001, 0, -1},
                                         CompareRow{"Above", 2, 1, 0, 1},
                                         CompareRow{"ToleranceNeverBelowFloor", 0, 1e-13, 0, 0},
                                         CompareRow{"RelativeForLargeValues", 1e15, 1e15 + 0.5, 0, 0},
                                         CompareRow{"ExplicitEpsilon", 1, 1.05, 0.1, 0},
                                         CompareRow{"ExplicitTightEpsilon", 1, 1 + 1e-13, 1e-14, -1}),
                         RowName());

// The default tolerance accepts 1e-13 but not 1e-11, and an explicit 1e-14 replaces it.
TEST(IsZero, DefaultAndExplicitTolerance) {
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_FALSE(IsZero(1e-13, 1e-14));
    EXPECT_FALSE(IsZero(1e-11));
}

// A std::function lets each row call a different routine with its own arguments while sharing one
// test body.
struct RoundRow {
    const char* name;
    std::function<double()> call;
    double expected;
};
void PrintTo(const RoundRow& row, std::ostream* os) { PrintRow(os, row.name, row.expected); }

class RoundingTest : public testing::TestWithParam<RoundRow> {};

// Exact equality, so each expected value must be the very double the routine returns, not merely
// close to it.
TEST_P(RoundingTest, Gives) { EXPECT_EQ(GetParam().call(), GetParam().expected); }

// SimpleRoundTo sends ties away from zero (1250 to hundreds gives 1300), while RoundTo sends them
// to even (12.5 hundreds gives 1200). 1.005 is stored just below 1.005, so it rounds down to 1. A
// digit of 256 acts as 0, and 2.5 goes to 2. IntPower(10, -400) underflows to 0 without raising,
// and an even exponent such as INT_MIN makes -1 give 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, RoundingTest,
    testing::Values(RoundRow{"SimpleDefaultsToHundredths", [] { return SimpleRoundTo(1.234); }, 1.23},
                    RoundRow{"SimpleSeesBinaryValue", [] { return SimpleRoundTo(1.005); }, 1},
                    RoundRow{"SimpleTiesAwayFromZero", [] { return SimpleRoundTo(-2.5, 0); }, -3},
                    RoundRow{"SimpleToHundreds", [] { return SimpleRoundTo(1250, 2); }, 1300},
                    RoundRow{"RoundToTiesEvenDown", [] { return RoundTo(2.5, 0); }, 2},
                    RoundRow{"RoundToTiesEvenUp", [] { return RoundTo(3.5, 0); }, 4},
                    RoundRow{"RoundToHundredths", [] { return RoundTo(1.236, -2); }, 1.24},
                    RoundRow{"RoundToHundreds", [] { return RoundTo(1250, 2); }, 1200},
                    RoundRow{"RoundToDigitTakenAsByte", [] { return RoundTo(2.5, 256); }, 2},
                    RoundRow{"PowerZeroZero", [] { return Power(0, 0); }, 1},
                    RoundRow{"PowerZeroBase", [] { return Power(0, 2); }, 0},
                    RoundRow{"PowerNegativeExponent", [] { return Power(2, -1); }, 0.5},
                    RoundRow{"PowerNegativeBaseWholeExponent", [] { return Power(-2, 3); }, -8},
                    RoundRow{"PowerFraction", [] { return Power(4, 0.5); }, 2},
                    RoundRow{"IntPowerSmallestExponent", [] { return IntPower(1, -2147483647 - 1); }, 1},
                    RoundRow{"IntPowerHalfToSmallest", [] { return IntPower(-1, -2147483647 - 1); }, 1},
                    RoundRow{"IntPowerZeroExponent", [] { return IntPower(0, 0); }, 1},
                    RoundRow{"IntPowerReciprocal", [] { return IntPower(10, -400); }, 0},
                    RoundRow{"LogN", [] { return LogN(2, 8); }, 3},
                    RoundRow{"DegToCycle", [] { return DegToCycle(180); }, 0.5},
                    RoundRow{"GradToDeg", [] { return GradToDeg(100); }, 90},
                    RoundRow{"ArcCotOfZero", [] { return ArcCot(0); }, 1.5707963267948966},
                    RoundRow{"Ldexp", [] { return Ldexp(3, 4); }, 48},
                    RoundRow{"Hypot", [] { return Hypot(3, 4); }, 5}),
    RowName());

// Digits from -20 to 20 are accepted. RoundTo(1, 20) rounds to a multiple of 1e20, and 1 is far
// below half of that, so the result is 0.
TEST(RoundTo, DigitOutsideRangeRaises) {
    EXPECT_THROW(RoundTo(1, 21), ERangeError);
    EXPECT_THROW(RoundTo(1, -21), ERangeError);
    EXPECT_EQ(RoundTo(1, 20), 0);
}

// 100 / 7 gives 14 remainder 2. The unsigned dividend divided by 65535 gives 65537, which does not
// fit in 16 bits.
TEST(DivMod, UnsignedDivisionOfSixteenBits) {
    DivModResult r = DivMod(100, 7);
    EXPECT_EQ(r.quotient, 14);
    EXPECT_EQ(r.remainder, 2);
    EXPECT_THROW(DivMod(-1, 65535), EIntOverflow);  // dividend read as 4294967295
}

// 65536 / 1 does not fit a 16-bit quotient. Only the divisor's low 16 bits count, so 0x10002
// divides as 2, and 131071 / 2 gives 65535, just within range.
TEST(DivMod, RaisesForOverflowAndZeroDivisor) {
    EXPECT_THROW(DivMod(65536, 1), EIntOverflow);
    EXPECT_THROW(DivMod(5, 65536), EDivByZero);  // the divisor's low 16 bits are 0
    EXPECT_EQ(DivMod(131071, 0x10002).quotient, 65535);
}

// Expected Ceil and Floor results once the whole-number result is cut to its low 32 bits.
struct CeilRow {
    const char* name;
    double x;
    std::int32_t ceil, floor;
};
void PrintTo(const CeilRow& row, std::ostream* os) { PrintRow(os, row.name, row.x, row.ceil, row.floor); }

class CeilFloorTest : public testing::TestWithParam<CeilRow> {};

TEST_P(CeilFloorTest, KeepsLow32Bits) {
    EXPECT_EQ(Ceil(GetParam().x), GetParam().ceil);
    EXPECT_EQ(Floor(GetParam().x), GetParam().floor);
}

// 4294967296.5 ceils to 2^32 + 1, whose low 32 bits are 1, and floors to 2^32, giving 0.
// 2147483648 is 2^31, which read as a signed 32-bit value is INT_MIN.
INSTANTIATE_TEST_SUITE_P(Rows, CeilFloorTest,
                         testing::Values(CeilRow{"Positive", 2.5, 3, 2}, CeilRow{"Negative", -2.5, -2, -3},
                                         CeilRow{"Whole", 4, 4, 4}, CeilRow{"SmallNegative", -0.1, 0, -1},
                                         CeilRow{"WrapsAbove32Bits", 4294967296.5, 1, 0},
                                         CeilRow{"WrapsToNegative", 2147483648.0, -2147483647 - 1, -2147483647 - 1}),
                         RowName());

// 1e19 exceeds the largest signed 64-bit integer (about 9.22e18), so it raises instead of wrapping
// like the rows above. NaN and the infinities raise the same EInvalidOp.
TEST(CeilFloor, NonFiniteAndBeyond64BitsRaise) {
    for (double x : {kNaN, kInf, -kInf, 1e19, -1e19}) {
        EXPECT_THROW(Ceil(x), EInvalidOp) << x;
        EXPECT_THROW(Floor(x), EInvalidOp) << x;
    }
}

// Finite arguments whose result would be NaN raise EInvalidOp. Those whose result is an infinity
// from a zero divisor, a zero argument to a pole or a zero life raise EZeroDivide. Those too large
// for a double raise EOverflow; IntPower(0.1, -400), for example, is 10^400.
TEST(FloatPolicy, NonFiniteResultsOfFiniteArgumentsRaise) {
    EXPECT_THROW(ArcCos(2), EInvalidOp);
    EXPECT_THROW(LogN(2, -1), EInvalidOp);
    EXPECT_THROW(Power(-8, 1.0 / 3), EInvalidOp);
    EXPECT_THROW(CotH(0), EZeroDivide);
    EXPECT_THROW(CscH(0), EZeroDivide);
    EXPECT_THROW(Cotan(0), EZeroDivide);
    EXPECT_THROW(Log10(0), EZeroDivide);
    EXPECT_THROW(ArcTanh(1), EZeroDivide);
    EXPECT_THROW(IntPower(0, -1), EZeroDivide);
    EXPECT_THROW(IntPower(10, 400), EOverflow);
    EXPECT_THROW(IntPower(0.1, -400), EOverflow);
    EXPECT_THROW(Cosh(1000), EOverflow);
    EXPECT_THROW(SLNDepreciation(100, 10, 0), EZeroDivide);
}

// A NaN or infinite argument gives its NaN or infinite result without raising, unlike the cases
// above. Hypot of 3e200 and 4e200 is checked because squaring either would already exceed
// MaxDouble.
TEST(FloatPolicy, NonFiniteArgumentsPassThrough) {
    EXPECT_TRUE(std::isnan(ArcCos(kNaN)));
    EXPECT_EQ(Cosh(kInf), kInf);
    EXPECT_EQ(Power(kInf, 0.5), kInf);
    EXPECT_TRUE(IsNan(NaN));
    EXPECT_TRUE(IsInfinite(NegInfinity));
    EXPECT_FALSE(IsInfinite(MaxDouble));
    EXPECT_NEAR(Hypot(3e200, 4e200) / 1e200, 5, 1e-12);  // no intermediate overflow
}

// 48 is 0.75 * 2^6, and zero splits into mantissa 0 and exponent 0.
TEST(Frexp, SplitsMantissaAndExponent) {
    FrexpResult r = Frexp(48);
    EXPECT_EQ(r.mantissa, 0.75);
    EXPECT_EQ(r.exponent, 6);
    EXPECT_EQ(Frexp(0).mantissa, 0);
    EXPECT_EQ(Frexp(0).exponent, 0);
}

// InRange includes both ends, EnsureRange clamps to the nearer bound, and IfThen with no else
// value gives 0 when the condition is false.
TEST(IntegerRoutines, RangesSignsAndChoice) {
    EXPECT_TRUE(InRange(5, 5, 5));
    EXPECT_FALSE(InRange(6, 5, 5));
    EXPECT_EQ(EnsureRange(7, 1, 5), 5);
    EXPECT_EQ(EnsureRange(-7, 1, 5), 1);
    EXPECT_EQ(Sign(-9), -1);
    EXPECT_EQ(Sign(0), 0);
    EXPECT_EQ(Min(1, 2), 1);
    EXPECT_EQ(Max(1, 2), 2);
    EXPECT_EQ(IfThen(false, 5), 0);
}

// The fixed seed makes the run repeatable. RandomRange(5, 2) gives 2 to 4, so the bounds may come
// in either order and the larger one is excluded. The full 32-bit span never yields 2147483647.
TEST(RandomRoutines, RangesAndGaussian) {
    RandomSeed(7);
    EXPECT_EQ(RandomRange(5, 5), 5);
    for (int i = 0; i < 200; ++i) {
        std::int32_t r = RandomRange(5, 2);
        EXPECT_TRUE(r >= 2 && r <= 4) << r;
        std::int32_t wide = RandomRange(-2147483647 - 1, 2147483647);
        EXPECT_LT(wide, 2147483647);
    }
    double sum = 0;
    // The mean of 2000 draws with standard deviation 2 has a spread of 2 / sqrt(2000), about
    // 0.045, so 0.3 is more than six of those.
    for (int i = 0; i < 2000; ++i) sum += RandG(10, 2);
    EXPECT_NEAR(sum / 2000, 10, 0.3);
}

TEST(Financial, AnnuityRelationsAgree) {
    // 1000 borrowed at 1% a month over 12 months.
    double payment = Payment(0.01, 12, 1000, 0, ptEndOfPeriod);
    // Money paid out is negative. 1000 * 0.01 / (1 - 1.01^-12) is 88.8488, and each relation below
    // recovers one of the inputs from it.
    EXPECT_NEAR(payment, -88.84878867834166, 1e-9);
    EXPECT_NEAR(PresentValue(0.01, 12, payment, 0, ptEndOfPeriod), 1000, 1e-9);
    EXPECT_NEAR(FutureValue(0.01, 12, payment, 1000, ptEndOfPeriod), 0, 1e-9);
    EXPECT_NEAR(NumberOfPeriods(0.01, payment, 1000, 0, ptEndOfPeriod), 12, 1e-9);
    EXPECT_NEAR(InterestRate(12, payment, 1000, 0, ptEndOfPeriod), 0.01, 1e-9);
    // The first month's interest is 1% of the full 1000 owed, and the principal part is the rest
    // of the payment, -78.85.
    EXPECT_NEAR(InterestPayment(0.01, 1, 12, 1000, 0, ptEndOfPeriod), -10, 1e-9);
    EXPECT_NEAR(PeriodPayment(0.01, 1, 12, 1000, 0, ptEndOfPeriod), payment + 10, 1e-9);
    // Paid at the start of the period, the first payment lands before any interest accrues, so its
    // interest is exactly 0.
    EXPECT_EQ(InterestPayment(0.01, 1, 12, 1000, 0, ptStartOfPeriod), 0);
    // At zero rate the future value is just ten payments of 100. At 10%, one start-of-period
    // payment earns one period's interest and grows to 110.
    EXPECT_NEAR(FutureValue(0, 10, -100, 0, ptEndOfPeriod), 1000, 1e-9);
    EXPECT_NEAR(FutureValue(0.1, 1, -100, 0, ptStartOfPeriod), 110, 1e-9);
}

// Straight line gives (1000 - 100) / 9 = 100. Sum of years for life 3 spreads 900 by 3/6 and 1/6,
// giving 450 and 150. Double declining halves the book value each period (500, then 250). Period 4
// would take 62.5 from 125 and leave less than the salvage of 100, so it takes only 25. Period 5
// is past the life and gives 0.
TEST(Financial, Depreciation) {
    EXPECT_EQ(SLNDepreciation(1000, 100, 9), 100);
    EXPECT_EQ(SYDDepreciation(1000, 100, 3, 1), 450);
    EXPECT_EQ(SYDDepreciation(1000, 100, 3, 3), 150);
    EXPECT_EQ(DoubleDecliningBalance(1000, 100, 4, 1), 500);
    EXPECT_EQ(DoubleDecliningBalance(1000, 100, 4, 2), 250);
    EXPECT_EQ(DoubleDecliningBalance(1000, 100, 4, 4), 25);
    EXPECT_EQ(DoubleDecliningBalance(1000, 100, 4, 5), 0);
}

}  // namespace
}  // namespace dral::math
