// The Math library's computations in double precision (SinCos alone in single precision).
#include "engine/libraries/math_routines.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string_view>

#include "engine/core/error_texts.h"
#include "platform/exception.h"
#include "platform/random.h"

namespace dral::math {

namespace {

// Implements the Math library's routines as plain functions over doubles and 32-bit integers,
// raising the platform's typed exceptions instead of returning silent IEEE special values. Most
// floating-point results go through Checked, CheckedPole or Divide: a NaN from finite arguments
// raises EInvalidOp, an infinity raises EOverflow or EZeroDivide, and non-finite arguments pass
// their result through. The reciprocal and inverse functions are built from the base functions
// plus Reciprocal, so they inherit the same checks. Ceil and Floor go through a 64-bit truncation,
// and RandomRange and RandG use the process's random generator. The financial formulas share
// AnnuityOf and Timing, and InterestRate solves for the rate by Newton iteration.
[[noreturn]] void InvalidOp() { throw EInvalidOp(std::string_view(error_text::FloatInvalidOp)); }
[[noreturn]] void ZeroDivide() { throw EZeroDivide(std::string_view(error_text::FloatZeroDivide)); }
[[noreturn]] void Overflow() { throw EOverflow(std::string_view(error_text::FloatOverflow)); }

// Ends the recursion, so the variadic overload accepts packs of one or more doubles.
bool AllFinite(double a) { return std::isfinite(a); }
template <typename... Rest>
bool AllFinite(double a, Rest... rest) {
    return std::isfinite(a) && AllFinite(rest...);
}

// The policy for results: NaN from finite arguments is an invalid operation, an infinity an
// overflow; arguments that are already NaN or infinite pass their result through.
template <typename... Args>
double Checked(double result, Args... args) {
    // For example, Tan(infinity) yields NaN, which is returned without raising because its
    // argument is not finite.
    if (std::isfinite(result) || !AllFinite(args...)) return result;
    // The NaN test comes first because NaN is also not finite and would otherwise be reported as
    // an overflow.
    if (std::isnan(result)) InvalidOp();
    Overflow();
}

// As Checked, but an infinity comes from a pole of the function (log 0, artanh 1).
template <typename... Args>
double CheckedPole(double result, Args... args) {
    if (std::isfinite(result) || !AllFinite(args...)) return result;
    if (std::isnan(result)) InvalidOp();
    ZeroDivide();
}

// Division by the policy: 0/0 is invalid, x/0 a division by zero.
double Divide(double a, double b) {
    // Zero divisors are caught before dividing because IEEE division returns NaN or infinity
    // without raising. With an infinite a, infinity/0 stays infinite and passes through Checked.
    if (b == 0 && std::isfinite(a)) {
        if (a == 0) InvalidOp();
        ZeroDivide();
    }
    // A finite quotient that is too large still raises, e.g. 1e308 / 1e-10 gives infinity, which
    // becomes EOverflow.
    return Checked(a / b, a, b);
}

double Reciprocal(double x) { return Divide(1.0, x); }

}  // namespace

double ArcCos(double x) { return Checked(std::acos(x), x); }
double ArcSin(double x) { return Checked(std::asin(x), x); }
double ArcTan2(double y, double x) { return Checked(std::atan2(y, x), y, x); }
double Tan(double x) { return Checked(std::tan(x), x); }
// Tan(0) is 0, so Cotan(0) raises EZeroDivide through Reciprocal.
double Cotan(double x) { return Reciprocal(Tan(x)); }
double Secant(double x) { return Reciprocal(Checked(std::cos(x), x)); }
double Cosecant(double x) { return Reciprocal(Checked(std::sin(x), x)); }
double Hypot(double x, double y) { return Checked(std::hypot(x, y), x, y); }

SinCosResult SinCos(double theta) {
    // A finite magnitude beyond the float range would become infinity when narrowed, so it raises
    // here instead.
    if (std::isfinite(theta) && std::fabs(theta) > std::numeric_limits<float>::max()) Overflow();
    // Narrowing a NaN or an infinity keeps it; finite values are in range after the test above.
    // The float overloads compute in single precision on purpose: narrowing the results of the
    // double functions is folded away by optimising compilers, which then return double results.
    const float single = static_cast<float>(theta);
    const float s = std::sin(single);
    const float c = std::cos(single);
    // The checks use the narrowed argument, so an infinite theta gives NaN results that pass
    // through quietly.
    return {Checked(s, single), Checked(c, single)};
}

double Cosh(double x) { return Checked(std::cosh(x), x); }
double Sinh(double x) { return Checked(std::sinh(x), x); }
double Tanh(double x) { return Checked(std::tanh(x), x); }
double CotH(double x) { return Reciprocal(Tanh(x)); }
double SecH(double x) { return Reciprocal(Cosh(x)); }
double CscH(double x) { return Reciprocal(Sinh(x)); }
// The explicit test gives pi/2 for both +0 and -0, since 1.0 / -0 would be negative infinity and
// atan would return -pi/2. Negative x gives a negative result.
double ArcCot(double x) { return x == 0 ? std::numbers::pi / 2 : Checked(std::atan(1.0 / x), x); }
// The reciprocal is taken first: x = 0 raises EZeroDivide, and x = 0.5 gives acos(2), a NaN that
// raises EInvalidOp.
double ArcSec(double x) { return ArcCos(Reciprocal(x)); }
double ArcCsc(double x) { return ArcSin(Reciprocal(x)); }
double ArcCosh(double x) { return Checked(std::acosh(x), x); }
double ArcSinh(double x) { return Checked(std::asinh(x), x); }
// atanh(1) is infinite, which becomes EZeroDivide at the pole; atanh(2) is NaN, which becomes
// EInvalidOp.
double ArcTanh(double x) { return CheckedPole(std::atanh(x), x); }
double ArcCotH(double x) { return ArcTanh(Reciprocal(x)); }
double ArcSecH(double x) { return ArcCosh(Reciprocal(x)); }
double ArcCscH(double x) { return ArcSinh(Reciprocal(x)); }

double RadToDeg(double x) { return Checked(x * 57.29577951308232, x); }
double RadToGrad(double x) { return Checked(x * 63.66197723675813, x); }
double RadToCycle(double x) { return Checked(x / 6.283185307179586, x); }
double DegToRad(double x) { return Checked(x * 0.017453292519943295, x); }
double DegToGrad(double x) { return Checked(x * 1.1111111111111112, x); }
// The product and the quotient are rounded separately, so the result can differ in the last bit
// from a single combined factor.
double DegToCycle(double x) { return Checked(x * 0.017453292519943295 / 6.283185307179586, x); }
double GradToRad(double x) { return Checked(x * 0.015707963267948967, x); }
double GradToDeg(double x) { return Checked(x * 0.9, x); }
double GradToCycle(double x) { return Checked(x * 0.015707963267948967 / 6.283185307179586, x); }
double CycleToRad(double x) { return Checked(x * 6.283185307179586, x); }
double CycleToDeg(double x) { return Checked(x * 360, x); }
double CycleToGrad(double x) { return Checked(x * 400, x); }

// log1p(-1) is negative infinity, which raises EZeroDivide; arguments below -1 give NaN, which
// raises EInvalidOp.
double LnXP1(double x) { return CheckedPole(std::log1p(x), x); }
double Log10(double x) { return CheckedPole(std::log10(x), x); }
double Log2(double x) { return CheckedPole(std::log2(x), x); }
double LogN(double base, double x) {
    double ln_x = CheckedPole(std::log(x), x);
    double ln_base = CheckedPole(std::log(base), base);
    // For example, LogN(2, 8) is ln 8 / ln 2 = 3. Base 1 makes ln_base 0, which raises
    // EZeroDivide, or EInvalidOp when x is also 1.
    return Divide(ln_x, ln_base);
}

// Square-and-multiply over the exponent's bits. For an exponent of 5 (binary 101), result becomes
// base, square becomes base^2 and then base^4, and result ends as base * base^4. An exponent of 0
// skips the loop and returns 1.
double IntPower(double base, std::int32_t exponent) {
    // The magnitude in 64 bits: negating the smallest 32-bit exponent would overflow.
    std::uint64_t n = exponent < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(exponent))
                                   : static_cast<std::uint64_t>(exponent);
    double result = 1;
    double square = base;
    while (n != 0) {
        if (n & 1) result *= square;
        n >>= 1;
        if (n != 0) square *= square;
    }
    // For example, IntPower(10, 400) overflows to infinity and raises EOverflow.
    if (exponent >= 0) return Checked(result, base);
    // An infinite base gives ±0, or NaN passes through, with no raise.
    if (!std::isfinite(base)) return 1.0 / result;
    // A product that underflowed to 0 stands for a reciprocal too large for a double.
    if (result == 0 && base != 0) Overflow();
    // A product that overflowed from a finite base, e.g. 10^400 for IntPower(10, -400), has a
    // reciprocal of 0 rather than raising.
    if (std::isinf(result)) return 0.0;
    return Divide(1.0, result);
}

double Power(double base, double exponent) {
    // Returns 1 for every base, including 0 and NaN.
    if (exponent == 0) return 1;
    if (base == 0 && exponent > 0) return 0;
    // Integral exponents go through IntPower, so negative bases work, e.g. Power(-2, 3) = -8.
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
        return IntPower(base, static_cast<std::int32_t>(exponent));
    if (std::isfinite(base) && std::isfinite(exponent)) {
        // A negative base with a fractional exponent, e.g. Power(-8, 0.5), has no real result.
        if (base < 0) InvalidOp();
        if (base == 0) ZeroDivide();  // ln 0 for a negative exponent
    }
    // Overflow still raises, e.g. Power(10, 400.5).
    return Checked(std::pow(base, exponent), base, exponent);
}

FrexpResult Frexp(double x) {
    // The exponent that std::frexp stores is unspecified for infinities and NaN, so 0 is returned
    // with x unchanged.
    if (!std::isfinite(x)) return {x, 0};
    int exponent = 0;
    // The mantissa's magnitude lies in [0.5, 1), e.g. 8 gives 0.5 and 4; zero gives 0 and 0.
    double mantissa = std::frexp(x, &exponent);
    return {mantissa, exponent};
}

// An overflow raises EOverflow; an underflow to 0 is finite and returns quietly.
double Ldexp(double x, std::int32_t p) { return Checked(std::ldexp(x, p), x); }

namespace {

// Truncation toward zero in 64 bits; NaN, infinities and values beyond 64 bits are invalid.
std::int64_t Truncated(double x) {
    // The negated form also rejects NaN, since every comparison with NaN is false; 2^63 itself is
    // excluded because no int64 holds it.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) InvalidOp();
    return static_cast<std::int64_t>(x);
}

// Wraps modulo 2^32, e.g. 2^32 + 5 gives 5 and 2^31 gives the smallest int32.
std::int32_t Low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

std::int32_t Ceil(double x) {
    // For example, Ceil(2.3) truncates to 2 and adjusts to 3, while Ceil(-2.3) truncates to -2 and
    // stays there.
    std::int64_t t = Truncated(x);
    // t + 1 cannot overflow: doubles below 2^63 are at most 2^63 - 1024.
    if (static_cast<double>(t) < x) ++t;
    return Low32(t);
}

std::int32_t Floor(double x) {
    std::int64_t t = Truncated(x);
    // For example, Floor(-2.3) truncates to -2 and adjusts to -3. The decrement can only reach
    // -2^63 - 1 if x is below -2^63, which Truncated rejects.
    if (static_cast<double>(t) > x) --t;
    return Low32(t);
}

std::int32_t Min(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
std::int32_t Max(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
std::int32_t Sign(std::int32_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }
bool InRange(std::int32_t value, std::int32_t min, std::int32_t max) { return min <= value && value <= max; }
// When min > max, a value below min returns min, so EnsureRange(3, 5, 1) is 5.
std::int32_t EnsureRange(std::int32_t value, std::int32_t min, std::int32_t max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
std::int32_t IfThen(bool condition, std::int32_t if_true, std::int32_t if_false) {
    return condition ? if_true : if_false;
}

DivModResult DivMod(std::int32_t dividend, std::int32_t divisor) {
    // The dividend is reinterpreted as unsigned, so -1 becomes 4294967295. A divisor of 65536 has
    // low bits 0 and raises EDivByZero.
    auto n = static_cast<std::uint32_t>(dividend);
    auto d = static_cast<std::uint16_t>(static_cast<std::uint32_t>(divisor) & 0xFFFF);
    if (d == 0) throw EDivByZero(std::string_view(error_text::IntegerDivisionByZero));
    std::uint32_t quotient = n / d;
    // For example, 100000 / 1 raises EIntOverflow, while 100000 / 2 = 50000 fits.
    if (quotient > 0xFFFF) throw EIntOverflow(std::string_view(error_text::IntegerOverflow));
    return {static_cast<std::uint16_t>(quotient), static_cast<std::uint16_t>(n % d)};
}

double RoundTo(double value, std::int32_t digit) {
    // Only the low byte counts, read as signed: digit 255 acts as -1. RoundTo(1234, 2) uses a
    // factor of 100 and gives 1200.
    auto d = static_cast<std::int8_t>(static_cast<std::uint32_t>(digit) & 0xFF);
    if (d < -20 || d > 20) throw ERangeError(std::string_view(error_text::RangeCheckError));
    double factor = IntPower(10, d);
    // nearbyint rounds ties to even in the default rounding mode.
    return Checked(std::nearbyint(value / factor) * factor, value);
}

double SimpleRoundTo(double value, std::int32_t digit) {
    auto d = static_cast<std::int8_t>(static_cast<std::uint32_t>(digit) & 0xFF);
    // There is no range check here; all 8-bit digits keep the factor between 1e-128 and 1e127.
    // SimpleRoundTo(2.5, 0) gives 3 and SimpleRoundTo(-2.5, 0) gives -3.
    double factor = IntPower(10, d);
    double scaled = value / factor;
    double rounded = value >= 0 ? std::trunc(scaled + 0.5) : std::trunc(scaled - 0.5);
    return Checked(rounded * factor, value);
}

bool IsNan(double x) { return std::isnan(x); }
bool IsInfinite(double x) { return std::isinf(x); }

bool SameValue(double a, double b, double epsilon) {
    constexpr double kResolution = 1e-12;
    // The default tolerance is relative to the smaller magnitude with a floor of 1e-12. For a =
    // 1e6, epsilon is 1e-6, so a difference of 1e-7 counts as equal.
    if (epsilon == 0) epsilon = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * kResolution, kResolution);
    return std::fabs(a - b) <= epsilon;
}

std::int32_t CompareValue(double a, double b, double epsilon) {
    if (SameValue(a, b, epsilon)) return 0;
    // A NaN argument is never the same and never less, so the result is 1.
    return a < b ? -1 : 1;
}

bool IsZero(double a, double epsilon) {
    // Unlike SameValue, the default tolerance here is absolute.
    if (epsilon == 0) epsilon = 1e-12;
    return std::fabs(a) <= epsilon;
}

std::int32_t RandomRange(std::int32_t from, std::int32_t to) {
    std::int64_t low = from < to ? from : to;
    // The span is computed in 64 bits because to - from can exceed int32, e.g. 2^32 - 1 for the
    // full range.
    std::int64_t span = static_cast<std::int64_t>(from < to ? to : from) - low;
    return static_cast<std::int32_t>(low + RandomInt64(span));
}

double RandG(double mean, double std_dev) {
    double u, s;
    do {
        // Polar Box-Muller method: points in the square are retried until they fall inside the
        // unit circle.
        u = 2 * RandomFloat() - 1;
        double v = 2 * RandomFloat() - 1;
        s = u * u + v * v;
    } while (s >= 1 || s == 0);  // s == 0 would take the logarithm of 0
    return Checked(u * std::sqrt(-2 * std::log(s) / s) * std_dev + mean, mean, std_dev);
}

// --- financial formulas: the usual annuity relations, payments at the end (0) or start (1) ---

namespace {

// Growth factor (1 + rate)^n and the annuity factor ((1 + rate)^n - 1) / rate (n when rate is 0).
struct Annuity {
    double growth;
    double factor;
};

Annuity AnnuityOf(double rate, double n) {
    // For example, rate 0.1 and n = 2 give a growth of 1.21 and a factor of 0.21 / 0.1 = 2.1.
    if (rate == 0) return {1, n};
    double growth = Checked(std::pow(1 + rate, n), rate, n);
    // expm1 and log1p keep precision for small rates, where 1 + rate would round away digits.
    return {growth, Divide(std::expm1(n * std::log1p(rate)), rate)};
}

// Start-of-period payments earn one extra period of interest; any value other than 1 counts as end
// of period.
double Timing(double rate, std::int32_t payment_time) { return payment_time == ptStartOfPeriod ? 1 + rate : 1; }

}  // namespace

double FutureValue(double rate, std::int32_t n_periods, double payment, double present_value, std::int32_t payment_time) {
    Annuity a = AnnuityOf(rate, n_periods);
    // For example, rate 0.1, 2 periods, payment -100, present value 0 and end timing give -(-100 *
    // 2.1) = 210.
    return Checked(-(present_value * a.growth + payment * Timing(rate, payment_time) * a.factor), rate, payment,
                   present_value);
}

double PresentValue(double rate, std::int32_t n_periods, double payment, double future_value, std::int32_t payment_time) {
    Annuity a = AnnuityOf(rate, n_periods);
    // Growth is 0 only when rate is -1, and Divide then raises.
    return Divide(-(future_value + payment * Timing(rate, payment_time) * a.factor), a.growth);
}

double Payment(double rate, std::int32_t n_periods, double present_value, double future_value, std::int32_t payment_time) {
    Annuity a = AnnuityOf(rate, n_periods);
    // For example, present value 1000, rate 0.1, 2 periods, future value 0 and end timing give
    // -1210 / 2.1 ≈ -576.19.
    return Divide(-(future_value + present_value * a.growth), Timing(rate, payment_time) * a.factor);
}

double InterestPayment(double rate, std::int32_t period, std::int32_t n_periods, double present_value,
                       double future_value, std::int32_t payment_time) {
    if (period < 1 || period > n_periods) InvalidOp();
    double payment = Payment(rate, n_periods, present_value, future_value, payment_time);
    // A payment at the very start has no accrued interest yet.
    if (payment_time == ptStartOfPeriod && period == 1) return 0;
    // Interest on the balance left after the payments of the earlier periods.
    double balance = -FutureValue(rate, period - 1, payment, present_value, payment_time);
    double interest = -balance * rate;
    // Start-of-period payments are made one period earlier, so the interest is discounted by one
    // period.
    if (payment_time == ptStartOfPeriod) interest = Divide(interest, 1 + rate);
    return Checked(interest, rate, present_value, future_value);
}

double PeriodPayment(double rate, std::int32_t period, std::int32_t n_periods, double present_value,
                     double future_value, std::int32_t payment_time) {
    double payment = Payment(rate, n_periods, present_value, future_value, payment_time);
    // The principal portion is the full payment minus its interest part.
    return payment - InterestPayment(rate, period, n_periods, present_value, future_value, payment_time);
}

double NumberOfPeriods(double rate, double payment, double present_value, double future_value, std::int32_t payment_time) {
    if (rate == 0) return Divide(-(present_value + future_value), payment);
    double timed = payment * Timing(rate, payment_time);
    double ratio = Divide(timed - future_value * rate, timed + present_value * rate);
    // The negated test also rejects a NaN ratio; a non-positive ratio has no real logarithm.
    if (!(ratio > 0)) InvalidOp();
    return Divide(std::log(ratio), std::log1p(rate));
}

double InterestRate(std::int32_t n_periods, double payment, double present_value, double future_value,
                    std::int32_t payment_time) {
    if (n_periods <= 0) InvalidOp();
    // Newton's method on the balance equation; rates are kept above -1, where it is defined.
    auto balance = [&](double r) {
        return present_value * std::pow(1 + r, n_periods) +
               payment * (r == 0 ? 1 : Timing(r, payment_time)) *
                   (r == 0 ? n_periods : std::expm1(n_periods * std::log1p(r)) / r) +
               future_value;
    };
    // Starts at 10% and takes at most 200 Newton steps.
    double r = 0.1;
    for (int step = 0; step < 200; ++step) {
        double f = balance(r);
        // Central-difference derivative with a step relative to r, at least 1e-10.
        double h = std::fmax(std::fabs(r) * 1e-7, 1e-10);
        double slope = (balance(r + h) - balance(r - h)) / (2 * h);
        // A non-finite value or a flat slope ends the search, which then raises EInvalidOp.
        if (!std::isfinite(f) || !std::isfinite(slope) || slope == 0) break;
        double next = r - f / slope;
        // A step to -1 or below is replaced by the midpoint of r and -1, e.g. r = 0 goes to -0.5.
        if (next <= -1) next = (r - 1) / 2;
        if (std::fabs(next - r) <= 1e-12 * std::fmax(1, std::fabs(next))) return next;
        r = next;
    }
    InvalidOp();
}

// Life 0 raises EZeroDivide, or EInvalidOp when cost equals salvage.
double SLNDepreciation(double cost, double salvage, std::int32_t life) { return Divide(cost - salvage, life); }

double SYDDepreciation(double cost, double salvage, std::int32_t life, std::int32_t period) {
    double years = static_cast<double>(life) * (static_cast<double>(life) + 1);
    // For example, cost 1000, salvage 100 and life 3 give 450, 300 and 150 for periods 1 to 3,
    // summing to 900.
    return Divide((cost - salvage) * (static_cast<double>(life) - period + 1) * 2, years);
}

double DoubleDecliningBalance(double cost, double salvage, std::int32_t life, std::int32_t period) {
    // Out-of-range inputs return 0 instead of raising.
    if (life < 1 || period < 1 || period > life) return 0;
    double rate = 2.0 / life;
    // The rate is capped so that life 1 or 2 leaves a zero book value after the first period. For
    // example, cost 1000 and life 5 give a rate of 0.4 and book values of 1000 and then 600.
    double book = cost * std::pow(std::fmax(0.0, 1 - rate), period - 1);
    // Capped so that the book value never falls below salvage, and floored at 0 on the next line.
    double depreciation = std::fmin(book * rate, book - salvage);
    return Checked(std::fmax(depreciation, 0.0), cost, salvage);
}

}  // namespace dral::math
