// The computations of the Math library as plain functions over doubles and integers, so that the
// script-facing handlers only read arguments, call one of these and hand the result back. Every
// function follows the one floating-point error policy of README.md: a NaN or infinite result
// from finite arguments raises, non-finite arguments pass through quietly.
#pragma once

#include <bit>
#include <cstdint>

namespace dral::math {

// --- constants, by their exact bit patterns ---
inline constexpr double MinSingle = std::bit_cast<double>(0x3810000000000000ULL);
inline constexpr double MaxSingle = std::bit_cast<double>(0x47EFFFFFE0000000ULL);
inline constexpr double MinDouble = std::bit_cast<double>(0x0010000000000000ULL);
inline constexpr double MaxDouble = std::bit_cast<double>(0x7FEFFFFFFFFFFFFFULL);
inline constexpr double NaN = std::bit_cast<double>(0xFFF8000000000000ULL);
inline constexpr double Infinity = std::bit_cast<double>(0x7FF0000000000000ULL);
inline constexpr double NegInfinity = std::bit_cast<double>(0xFFF0000000000000ULL);

// Payment time of the financial formulas (ptEndOfPeriod, ptStartOfPeriod).
enum PaymentTime : std::int32_t { ptEndOfPeriod = 0, ptStartOfPeriod = 1 };

// --- trigonometry (radians) ---
double ArcCos(double x);
double ArcSin(double x);
double ArcTan2(double y, double x);
double Tan(double x);
double Cotan(double x);     // also Cot
double Secant(double x);    // also Sec
double Cosecant(double x);  // also Csc
double Hypot(double x, double y);
// Sine and cosine of theta taken as a single, each rounded to single precision.
struct SinCosResult {
    double sin;
    double cos;
};
SinCosResult SinCos(double theta);

// --- hyperbolic and inverse functions ---
double Cosh(double x);
double Sinh(double x);
double Tanh(double x);
double CotH(double x);
double SecH(double x);
double CscH(double x);
double ArcCot(double x);
double ArcSec(double x);
double ArcCsc(double x);
double ArcCosh(double x);
double ArcSinh(double x);
double ArcTanh(double x);
double ArcCotH(double x);
double ArcSecH(double x);
double ArcCscH(double x);

// --- angle units ---
double RadToDeg(double x);
double RadToGrad(double x);
double RadToCycle(double x);
double DegToRad(double x);
double DegToGrad(double x);
double DegToCycle(double x);
double GradToRad(double x);
double GradToDeg(double x);
double GradToCycle(double x);
double CycleToRad(double x);
double CycleToDeg(double x);
double CycleToGrad(double x);

// --- logarithms and powers ---
double LnXP1(double x);
double Log10(double x);
double Log2(double x);
double LogN(double base, double x);
double IntPower(double base, std::int32_t exponent);
double Power(double base, double exponent);
struct FrexpResult {
    double mantissa;
    std::int32_t exponent;
};
FrexpResult Frexp(double x);
double Ldexp(double x, std::int32_t p);

// --- rounding, ranges and integers ---
// The low 32 bits of the ceiling / floor; NaN, infinities and values beyond 64 bits raise
// EInvalidOp.
std::int32_t Ceil(double x);
std::int32_t Floor(double x);
std::int32_t Min(std::int32_t a, std::int32_t b);
std::int32_t Max(std::int32_t a, std::int32_t b);
std::int32_t Sign(std::int32_t value);
bool InRange(std::int32_t value, std::int32_t min, std::int32_t max);
std::int32_t EnsureRange(std::int32_t value, std::int32_t min, std::int32_t max);
std::int32_t IfThen(bool condition, std::int32_t if_true, std::int32_t if_false = 0);
// Unsigned 32-bit dividend, the divisor's low 16 bits; EDivByZero when those are 0,
// EIntOverflow when the quotient exceeds 16 bits.
struct DivModResult {
    std::uint16_t quotient;
    std::uint16_t remainder;
};
DivModResult DivMod(std::int32_t dividend, std::int32_t divisor);
// `digit` is taken as a signed 8-bit number; outside -20..20 raises ERangeError. Ties to even.
double RoundTo(double value, std::int32_t digit);
// `digit` taken as a signed 8-bit number; ties away from zero.
double SimpleRoundTo(double value, std::int32_t digit = -2);
bool IsNan(double x);
bool IsInfinite(double x);

// --- tolerance comparisons (an epsilon of 0 picks the default tolerance) ---
bool SameValue(double a, double b, double epsilon = 0);
std::int32_t CompareValue(double a, double b, double epsilon = 0);
bool IsZero(double a, double epsilon = 0);

// --- random numbers (the process's generator) ---
std::int32_t RandomRange(std::int32_t from, std::int32_t to);
double RandG(double mean, double std_dev);

// --- financial and depreciation formulas ---
double DoubleDecliningBalance(double cost, double salvage, std::int32_t life, std::int32_t period);
double FutureValue(double rate, std::int32_t n_periods, double payment, double present_value, std::int32_t payment_time);
double InterestPayment(double rate, std::int32_t period, std::int32_t n_periods, double present_value,
                       double future_value, std::int32_t payment_time);
double InterestRate(std::int32_t n_periods, double payment, double present_value, double future_value,
                    std::int32_t payment_time);
double NumberOfPeriods(double rate, double payment, double present_value, double future_value,
                       std::int32_t payment_time);
double Payment(double rate, std::int32_t n_periods, double present_value, double future_value, std::int32_t payment_time);
double PeriodPayment(double rate, std::int32_t period, std::int32_t n_periods, double present_value,
                     double future_value, std::int32_t payment_time);
double PresentValue(double rate, std::int32_t n_periods, double payment, double future_value, std::int32_t payment_time);
double SLNDepreciation(double cost, double salvage, std::int32_t life);
double SYDDepreciation(double cost, double salvage, std::int32_t life, std::int32_t period);

}  // namespace dral::math
