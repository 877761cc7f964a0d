// The Math library's routine table and constants. Floating-point arguments are read as doubles
// whatever their argument text says (only SinCos works in single precision, inside its core);
// Integer, Cardinal, Word and the enumerated arguments go through VarToInteger.
#include "engine/libraries/math_library_routines.h"

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/machine_call.h"
#include "engine/core/value_conversions.h"
#include "engine/libraries/library_routines.h"
#include "engine/libraries/math_routines.h"
#include "engine/libraries/value_tests.h"

namespace dral {

namespace {

using namespace library;

// --- routines whose arguments are not all read by their C++ type ---

// Sine and cosine go back through arguments 1 and 2; nothing is returned.
void SinCosProc(TdiMachineCall& m) {
    // The angle is read with FloatArg as a double; arguments 1 and 2 are the positions the table
    // marks by reference, so SetInputArg writes sine and cosine back into the caller's variables.
    math::SinCosResult r = math::SinCos(FloatArg(m, 0));
    m.SetInputArg(1, ScriptValue::Double(r.sin));
    m.SetInputArg(2, ScriptValue::Double(r.cos));
}

// Same shape as SinCos: one value in and two results written through arguments 1 and 2, here the
// mantissa as a Double and the exponent as an Integer script value.
void FrexpProc(TdiMachineCall& m) {
    // Frexp is computed before either argument is written, so a raise while reading argument 0
    // leaves both variables as they were.
    math::FrexpResult r = math::Frexp(FloatArg(m, 0));
    m.SetInputArg(1, ScriptValue::Double(r.mantissa));
    m.SetInputArg(2, ScriptValue::Integer(r.exponent));
}

// The core raises before anything is written, so a failed division leaves both variables as
// they were.
void DivModProc(TdiMachineCall& m) {
    // Both operands are read as 32-bit integers even though the argument text names Cardinal and
    // Word, and both are read before DivMod runs.
    std::int32_t dividend = m.GetInputArgAsInteger(0);
    std::int32_t divisor = m.GetInputArgAsInteger(1);
    math::DivModResult r = math::DivMod(dividend, divisor);
    // Quotient and remainder go to arguments 2 and 3, the by-reference positions in the table
    // entry; nothing is returned, matching the entry's tkNone.
    m.SetInputArg(2, ScriptValue::Integer(r.quotient));
    m.SetInputArg(3, ScriptValue::Integer(r.remainder));
}

// A left-out tolerance is 0, which picks the default tolerance.
double Epsilon(const TdiMachineCall& m, std::int32_t i) { return HasArg(m, i) ? FloatArg(m, i) : 0.0; }

// On a two-argument call Epsilon(m, 2) sees no argument 2 and returns 0.0 without reading the
// stack; otherwise the tolerance is read like A and B, with FloatArg.
void CompareValueProc(TdiMachineCall& m) {
    ReturnInteger(m, math::CompareValue(FloatArg(m, 0), FloatArg(m, 1), Epsilon(m, 2)));
}

// Reads the same three arguments as CompareValue but returns a Boolean instead of an ordering.
void SameValueProc(TdiMachineCall& m) {
    ReturnBoolean(m, math::SameValue(FloatArg(m, 0), FloatArg(m, 1), Epsilon(m, 2)));
}

// IsZero takes one value, so its optional tolerance is argument 1 rather than 2.
void IsZeroProc(TdiMachineCall& m) { ReturnBoolean(m, math::IsZero(FloatArg(m, 0), Epsilon(m, 1))); }

void IfThenProc(TdiMachineCall& m) {
    // The condition goes through BooleanArg, so 2 counts as True and Null raises before the other
    // arguments are read.
    bool condition = BooleanArg(m, 0);
    std::int32_t ifTrue = m.GetInputArgAsInteger(1);
    // AFalse may be left out (the entry's left-out count is 1) and then reads as 0, the same
    // default its argument text shows.
    std::int32_t ifFalse = IntegerArgOr(m, 2, 0);
    // The result is always an Integer because both choices are read with integer conversions;
    // IfThen2 is the variant that returns the chosen value unconverted.
    ReturnInteger(m, math::IfThen(condition, ifTrue, ifFalse));
}

// Either value comes back unchanged, of whatever kind it is.
void IfThen2Proc(TdiMachineCall& m) { m.ReturnOutputArg(m.GetInputArg(VarToBoolean(m.GetInputArg(0)) ? 1 : 2)); }

void SimpleRoundToProc(TdiMachineCall& m) {
    double value = FloatArg(m, 0);
    // A left-out digit becomes -2, the default shown in the argument text; a given one is read as
    // a 32-bit integer.
    std::int32_t digit = IntegerArgOr(m, 1, -2);
    // The value is read as a double although the argument text says Single.
    ReturnFloat(m, math::SimpleRoundTo(value, digit));
}

// --- the registration table ---

constexpr const char* kSingleX = "X: Single";

// Builds a fresh vector on each call; each entry gives the name, argument count, how many trailing
// arguments may be left out, result kind, handler, argument text and, for three routines, the
// by-reference positions.
std::vector<LibraryRoutine> MathRoutines() {
    // RoutineProc entries read every argument by the C++ parameter type of the math function and
    // return its result; MakeMachineProc entries use the handlers above for left-out or
    // by-reference arguments. The three tkNone entries return nothing and write through their
    // by-reference positions. Where the left-out count is 1, the argument count still includes the
    // optional argument, so CompareValue takes two or three arguments and IsZero one or two.
    return {
        {"ArcCos", 1, 0, tkVariant, RoutineProc<&math::ArcCos>(), "X: Extended"},
        {"ArcSin", 1, 0, tkVariant, RoutineProc<&math::ArcSin>(), "X: Extended"},
        {"ArcTan2", 2, 0, tkVariant, RoutineProc<&math::ArcTan2>(), "Y: Extended; X: Extended"},
        {"SinCos", 3, 0, tkNone, MakeMachineProc<&SinCosProc>(), "Theta: Single; Sin: Single; Cos: Single", {1, 2}},
        {"Tan", 1, 0, tkVariant, RoutineProc<&math::Tan>(), kSingleX},
        {"Cotan", 1, 0, tkVariant, RoutineProc<&math::Cotan>(), kSingleX},
        {"Secant", 1, 0, tkVariant, RoutineProc<&math::Secant>(), kSingleX},
        {"Cosecant", 1, 0, tkVariant, RoutineProc<&math::Cosecant>(), kSingleX},
        {"Hypot", 2, 0, tkVariant, RoutineProc<&math::Hypot>(), "X: Single; Y: Single"},
        {"RadToDeg", 1, 0, tkVariant, RoutineProc<&math::RadToDeg>(), "Radians: Single"},
        {"RadToGrad", 1, 0, tkVariant, RoutineProc<&math::RadToGrad>(), "Radians: Single"},
        {"RadToCycle", 1, 0, tkVariant, RoutineProc<&math::RadToCycle>(), "Radians: Single"},
        {"DegToRad", 1, 0, tkVariant, RoutineProc<&math::DegToRad>(), "Degrees: Single"},
        {"DegToGrad", 1, 0, tkVariant, RoutineProc<&math::DegToGrad>(), "Degrees: Single"},
        {"DegToCycle", 1, 0, tkVariant, RoutineProc<&math::DegToCycle>(), "Degrees: Single"},
        {"GradToRad", 1, 0, tkVariant, RoutineProc<&math::GradToRad>(), "Grads: Single"},
        {"GradToDeg", 1, 0, tkVariant, RoutineProc<&math::GradToDeg>(), "Grads: Single"},
        {"GradToCycle", 1, 0, tkVariant, RoutineProc<&math::GradToCycle>(), "Grads: Single"},
        {"CycleToRad", 1, 0, tkVariant, RoutineProc<&math::CycleToRad>(), "Cycles: Single"},
        {"CycleToDeg", 1, 0, tkVariant, RoutineProc<&math::CycleToDeg>(), "Cycles: Single"},
        {"CycleToGrad", 1, 0, tkVariant, RoutineProc<&math::CycleToGrad>(), "Cycles: Single"},
        // Second names that compute exactly what Cotan, Secant and Cosecant compute.
        {"Cot", 1, 0, tkVariant, RoutineProc<&math::Cotan>(), kSingleX},
        {"Sec", 1, 0, tkVariant, RoutineProc<&math::Secant>(), kSingleX},
        {"Csc", 1, 0, tkVariant, RoutineProc<&math::Cosecant>(), kSingleX},
        {"Cosh", 1, 0, tkVariant, RoutineProc<&math::Cosh>(), kSingleX},
        {"Sinh", 1, 0, tkVariant, RoutineProc<&math::Sinh>(), kSingleX},
        {"Tanh", 1, 0, tkVariant, RoutineProc<&math::Tanh>(), kSingleX},
        {"CotH", 1, 0, tkVariant, RoutineProc<&math::CotH>(), kSingleX},
        {"SecH", 1, 0, tkVariant, RoutineProc<&math::SecH>(), kSingleX},
        {"CscH", 1, 0, tkVariant, RoutineProc<&math::CscH>(), kSingleX},
        {"ArcCot", 1, 0, tkVariant, RoutineProc<&math::ArcCot>(), kSingleX},
        {"ArcSec", 1, 0, tkVariant, RoutineProc<&math::ArcSec>(), kSingleX},
        {"ArcCsc", 1, 0, tkVariant, RoutineProc<&math::ArcCsc>(), kSingleX},
        {"ArcCosh", 1, 0, tkVariant, RoutineProc<&math::ArcCosh>(), kSingleX},
        {"ArcSinh", 1, 0, tkVariant, RoutineProc<&math::ArcSinh>(), kSingleX},
        {"ArcTanh", 1, 0, tkVariant, RoutineProc<&math::ArcTanh>(), kSingleX},
        {"ArcCotH", 1, 0, tkVariant, RoutineProc<&math::ArcCotH>(), kSingleX},
        {"ArcSecH", 1, 0, tkVariant, RoutineProc<&math::ArcSecH>(), kSingleX},
        {"ArcCscH", 1, 0, tkVariant, RoutineProc<&math::ArcCscH>(), kSingleX},
        {"LnXP1", 1, 0, tkVariant, RoutineProc<&math::LnXP1>(), kSingleX},
        {"Log10", 1, 0, tkVariant, RoutineProc<&math::Log10>(), kSingleX},
        {"Log2", 1, 0, tkVariant, RoutineProc<&math::Log2>(), kSingleX},
        {"LogN", 2, 0, tkVariant, RoutineProc<&math::LogN>(), "Base: Single; X: Single"},
        {"IntPower", 2, 0, tkVariant, RoutineProc<&math::IntPower>(), "Base: Single; Exponent: Integer"},
        {"Power", 2, 0, tkVariant, RoutineProc<&math::Power>(), "Base: Extended; Exponent: Extended"},
        {"Frexp", 3, 0, tkNone, MakeMachineProc<&FrexpProc>(),
            "X: Extended; Mantissa: Extended; Exponent: Integer", {1, 2}},
        {"Ldexp", 2, 0, tkVariant, RoutineProc<&math::Ldexp>(), "X: Single; P: Integer"},
        {"Ceil", 1, 0, tkInteger, RoutineProc<&math::Ceil>(), kSingleX},
        {"Floor", 1, 0, tkInteger, RoutineProc<&math::Floor>(), kSingleX},
        {"Min", 2, 0, tkInteger, RoutineProc<&math::Min>(), "A: Integer; B: Integer"},
        {"Max", 2, 0, tkInteger, RoutineProc<&math::Max>(), "A: Integer; B: Integer"},
        {"RandG", 2, 0, tkVariant, RoutineProc<&math::RandG>(), "Mean: Single; StdDev: Single"},
        {"IsNan", 1, 0, tkVariant, RoutineProc<&math::IsNan>(), "AValue: Double"},
        {"IsInfinite", 1, 0, tkVariant, RoutineProc<&math::IsInfinite>(), "AValue: Single"},
        {"Sign", 1, 0, tkEnumeration, RoutineProc<&math::Sign>(), "AValue: Integer"},
        {"CompareValue", 3, 1, tkEnumeration, MakeMachineProc<&CompareValueProc>(),
            "A: Extended; B: Extended; Epsilon: Extended = 0"},
        {"SameValue", 3, 1, tkVariant, MakeMachineProc<&SameValueProc>(),
            "A: Extended; B: Extended; Epsilon: Extended = 0"},
        {"IsZero", 2, 1, tkVariant, MakeMachineProc<&IsZeroProc>(), "A: Extended; Epsilon: Extended = 0"},
        {"IfThen", 3, 1, tkInteger, MakeMachineProc<&IfThenProc>(),
            "AValue: Boolean; ATrue: Integer; AFalse: Integer = 0"},
        {"IfThen2", 3, 0, tkVariant, MakeMachineProc<&IfThen2Proc>(),
            "AValue: Boolean; ATrue: Variant; AFalse: Variant"},
        {"RandomRange", 2, 0, tkInteger, RoutineProc<&math::RandomRange>(), "AFrom: Integer; ATo: Integer"},
        {"InRange", 3, 0, tkVariant, RoutineProc<&math::InRange>(), "AValue: Integer; AMin: Integer; AMax: Integer"},
        {"EnsureRange", 3, 0, tkInteger, RoutineProc<&math::EnsureRange>(),
            "AValue: Integer; AMin: Integer; AMax: Integer"},
        {"DivMod", 4, 0, tkNone, MakeMachineProc<&DivModProc>(),
            "Dividend: Cardinal; Divisor: Word; Result: Word; Remainder: Word", {2, 3}},
        {"RoundTo", 2, 0, tkVariant, RoutineProc<&math::RoundTo>(),
            "AValue: Extended; ADigit: TRoundToEXRangeExtended"},
        {"SimpleRoundTo", 2, 1, tkVariant, MakeMachineProc<&SimpleRoundToProc>(),
            "AValue: Single; ADigit: TRoundToRange = -2"},
        {"DoubleDecliningBalance", 4, 0, tkVariant, RoutineProc<&math::DoubleDecliningBalance>(),
            "Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer"},
        {"FutureValue", 5, 0, tkVariant, RoutineProc<&math::FutureValue>(),
            "Rate: Extended; NPeriods: Integer; Payment: Extended; PresentValue: Extended; PaymentTime: TPaymentTime"},
        {"InterestPayment", 6, 0, tkVariant, RoutineProc<&math::InterestPayment>(),
            "Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
            "PaymentTime: TPaymentTime"},
        {"InterestRate", 5, 0, tkVariant, RoutineProc<&math::InterestRate>(),
            "NPeriods: Integer; Payment: Extended; PresentValue: Extended; FutureValue: Extended; "
            "PaymentTime: TPaymentTime"},
        {"NumberOfPeriods", 5, 0, tkVariant, RoutineProc<&math::NumberOfPeriods>(),
            "Rate: Extended; Payment: Extended; PresentValue: Extended; FutureValue: Extended; "
            "PaymentTime: TPaymentTime"},
        {"Payment", 5, 0, tkVariant, RoutineProc<&math::Payment>(),
            "Rate: Extended; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
            "PaymentTime: TPaymentTime"},
        {"PeriodPayment", 6, 0, tkVariant, RoutineProc<&math::PeriodPayment>(),
            "Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
            "PaymentTime: TPaymentTime"},
        {"PresentValue", 5, 0, tkVariant, RoutineProc<&math::PresentValue>(),
            "Rate: Extended; NPeriods: Integer; Payment: Extended; FutureValue: Extended; PaymentTime: TPaymentTime"},
        {"SLNDepreciation", 3, 0, tkVariant, RoutineProc<&math::SLNDepreciation>(),
            "Cost: Extended; Salvage: Extended; Life: Integer"},
        {"SYDDepreciation", 4, 0, tkVariant, RoutineProc<&math::SYDDepreciation>(),
            "Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer"},
        {"VarIsEmpty", 1, 0, tkVariant, RoutineProc<&math::VarIsEmpty>(), "V: Variant"},
        {"VarIsClear", 1, 0, tkVariant, RoutineProc<&math::VarIsClear>(), "V: Variant"},
        {"VarIsOrdinal", 1, 0, tkVariant, RoutineProc<&math::VarIsOrdinal>(), "V: Variant"},
        {"VarIsFloat", 1, 0, tkVariant, RoutineProc<&math::VarIsFloat>(), "V: Variant"},
        {"VarIsNumeric", 1, 0, tkVariant, RoutineProc<&math::VarIsNumeric>(), "V: Variant"},
        {"VarIsStr", 1, 0, tkVariant, RoutineProc<&math::VarIsStr>(), "V: Variant"},
        {"VarIsArray", 1, 0, tkVariant, RoutineProc<&math::VarIsArray>(), "A: Variant"},
    };
}

// Adds the named constants to the class, each wrapped in the smallest script kind that holds it:
// Byte for small ordinals, ShortInt for -1, Double for the floating values.
void DefineMathConstants(TdiClass& cls) {
    // The payment-time values come from the math core, wrapped as Byte constants.
    cls.AddConstant("ptEndOfPeriod", ScriptValue::Byte(math::ptEndOfPeriod));
    cls.AddConstant("ptStartOfPeriod", ScriptValue::Byte(math::ptStartOfPeriod));
    // Rounding modes and floating-point exception kinds by their ordinals.
    cls.AddConstant("rmNearest", ScriptValue::Byte(0));
    // The rounding modes run 0 to 3 and are set as literals here, not read from the math core.
    cls.AddConstant("rmDown", ScriptValue::Byte(1));
    cls.AddConstant("rmUp", ScriptValue::Byte(2));
    cls.AddConstant("rmTruncate", ScriptValue::Byte(3));
    // The exception kinds restart at 0, so exInvalidOp shares its ordinal with rmNearest and a
    // script cannot tell the two apart by value.
    cls.AddConstant("exInvalidOp", ScriptValue::Byte(0));
    cls.AddConstant("exDenormalized", ScriptValue::Byte(1));
    cls.AddConstant("exZeroDivide", ScriptValue::Byte(2));
    cls.AddConstant("exOverflow", ScriptValue::Byte(3));
    cls.AddConstant("exUnderflow", ScriptValue::Byte(4));
    cls.AddConstant("exPrecision", ScriptValue::Byte(5));
    // Every limit and special value is stored as a Double, MinSingle and MaxSingle included, so a
    // script reads the single-precision limits widened to double.
    cls.AddConstant("MinSingle", ScriptValue::Double(math::MinSingle));
    cls.AddConstant("MaxSingle", ScriptValue::Double(math::MaxSingle));
    cls.AddConstant("MinDouble", ScriptValue::Double(math::MinDouble));
    cls.AddConstant("MaxDouble", ScriptValue::Double(math::MaxDouble));
    // NaN, Infinity and NegInfinity are taken from the math core as doubles; IsNan and IsInfinite
    // in the table test for them.
    cls.AddConstant("NaN", ScriptValue::Double(math::NaN));
    cls.AddConstant("Infinity", ScriptValue::Double(math::Infinity));
    cls.AddConstant("NegInfinity", ScriptValue::Double(math::NegInfinity));
    // The three results of Sign and CompareValue.
    cls.AddConstant("NegativeValue", ScriptValue::ShortInt(-1));
    // ZeroValue is a Byte while the other two are ShortInt, since only -1 needs a signed kind.
    cls.AddConstant("ZeroValue", ScriptValue::Byte(0));
    cls.AddConstant("PositiveValue", ScriptValue::ShortInt(1));
}

}  // namespace

void DefineMathLibraryMembers(TdiClass& cls) {
    // The vector is held in a local because DefineLibraryRoutines takes it as a span, which must
    // point at storage that lives through the call.
    const std::vector<LibraryRoutine> routines = MathRoutines();
    // The routines are defined before the constants, both on the class that TdiMathLibrary::Init
    // passes in.
    DefineLibraryRoutines(cls, routines);
    DefineMathConstants(cls);
}

}  // namespace dral
