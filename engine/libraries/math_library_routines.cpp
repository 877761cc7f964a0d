// The Math library's routine table and constants. Floating-point arguments are read as doubles
// whatever their argument text says (only SinCos works in single precision, inside its core);
// Integer, Cardinal, Word and the enumerated arguments go through VarToInteger.
#include "engine/libraries/math_library_routines.h"

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/libraries/library_routines.h"
#include "engine/libraries/math_routines.h"
#include "engine/libraries/value_tests.h"

namespace dral {

namespace {

using namespace library;

// --- routines whose arguments are not all read by their C++ type ---

// Sine and cosine go back through arguments 1 and 2; nothing is returned.
void SinCosProc(TdiVirtualMachine& m) {
    math::SinCosResult r = math::SinCos(FloatArg(m, 0));
    m.SetInputArg(1, ScriptValue::Double(r.sin));
    m.SetInputArg(2, ScriptValue::Double(r.cos));
}

void FrexpProc(TdiVirtualMachine& m) {
    math::FrexpResult r = math::Frexp(FloatArg(m, 0));
    m.SetInputArg(1, ScriptValue::Double(r.mantissa));
    m.SetInputArg(2, ScriptValue::Integer(r.exponent));
}

// The core raises before anything is written, so a failed division leaves both variables as
// they were.
void DivModProc(TdiVirtualMachine& m) {
    std::int32_t dividend = IntegerArg(m, 0);
    std::int32_t divisor = IntegerArg(m, 1);
    math::DivModResult r = math::DivMod(dividend, divisor);
    m.SetInputArg(2, ScriptValue::Integer(r.quotient));
    m.SetInputArg(3, ScriptValue::Integer(r.remainder));
}

// A left-out tolerance is 0, which picks the default tolerance.
double Epsilon(const TdiVirtualMachine& m, std::int32_t i) { return HasArg(m, i) ? FloatArg(m, i) : 0.0; }

void CompareValueProc(TdiVirtualMachine& m) {
    ReturnInteger(m, math::CompareValue(FloatArg(m, 0), FloatArg(m, 1), Epsilon(m, 2)));
}

void SameValueProc(TdiVirtualMachine& m) {
    ReturnBoolean(m, math::SameValue(FloatArg(m, 0), FloatArg(m, 1), Epsilon(m, 2)));
}

void IsZeroProc(TdiVirtualMachine& m) { ReturnBoolean(m, math::IsZero(FloatArg(m, 0), Epsilon(m, 1))); }

void IfThenProc(TdiVirtualMachine& m) {
    bool condition = BooleanArg(m, 0);
    std::int32_t ifTrue = IntegerArg(m, 1);
    std::int32_t ifFalse = IntegerArgOr(m, 2, 0);
    ReturnInteger(m, math::IfThen(condition, ifTrue, ifFalse));
}

// Either value comes back unchanged, of whatever kind it is.
void IfThen2Proc(TdiVirtualMachine& m) { m.ReturnOutputArg(m.GetInputArg(VarToBoolean(m.GetInputArg(0)) ? 1 : 2)); }

void SimpleRoundToProc(TdiVirtualMachine& m) {
    double value = FloatArg(m, 0);
    std::int32_t digit = IntegerArgOr(m, 1, -2);
    ReturnFloat(m, math::SimpleRoundTo(value, digit));
}

// --- the registration table ---

constexpr const char* kSingleX = "X: Single";

LibraryRoutine Fn(const char* name, TMachineProc proc, const char* hints, std::int32_t args = 1,
                  TdiTypeKind kind = tkVariant, std::int32_t defaults = 0) {
    return LibraryRoutine{name, args, defaults, kind, proc, hints};
}

LibraryRoutine WithRefs(const char* name, TMachineProc proc, const char* hints, std::int32_t args, std::uint8_t first,
                        std::uint8_t second) {
    return LibraryRoutine{name, args, 0, tkNone, proc, hints, {first, second}, 2};
}

std::vector<LibraryRoutine> MathRoutines() {
    return {
        Fn("ArcCos", RoutineProc<&math::ArcCos>(), "X: Extended"),
        Fn("ArcSin", RoutineProc<&math::ArcSin>(), "X: Extended"),
        Fn("ArcTan2", RoutineProc<&math::ArcTan2>(), "Y: Extended; X: Extended", 2),
        WithRefs("SinCos", MakeMachineProc<&SinCosProc>(), "Theta: Single; Sin: Single; Cos: Single", 3, 1, 2),
        Fn("Tan", RoutineProc<&math::Tan>(), kSingleX),
        Fn("Cotan", RoutineProc<&math::Cotan>(), kSingleX),
        Fn("Secant", RoutineProc<&math::Secant>(), kSingleX),
        Fn("Cosecant", RoutineProc<&math::Cosecant>(), kSingleX),
        Fn("Hypot", RoutineProc<&math::Hypot>(), "X: Single; Y: Single", 2),
        Fn("RadToDeg", RoutineProc<&math::RadToDeg>(), "Radians: Single"),
        Fn("RadToGrad", RoutineProc<&math::RadToGrad>(), "Radians: Single"),
        Fn("RadToCycle", RoutineProc<&math::RadToCycle>(), "Radians: Single"),
        Fn("DegToRad", RoutineProc<&math::DegToRad>(), "Degrees: Single"),
        Fn("DegToGrad", RoutineProc<&math::DegToGrad>(), "Degrees: Single"),
        Fn("DegToCycle", RoutineProc<&math::DegToCycle>(), "Degrees: Single"),
        Fn("GradToRad", RoutineProc<&math::GradToRad>(), "Grads: Single"),
        Fn("GradToDeg", RoutineProc<&math::GradToDeg>(), "Grads: Single"),
        Fn("GradToCycle", RoutineProc<&math::GradToCycle>(), "Grads: Single"),
        Fn("CycleToRad", RoutineProc<&math::CycleToRad>(), "Cycles: Single"),
        Fn("CycleToDeg", RoutineProc<&math::CycleToDeg>(), "Cycles: Single"),
        Fn("CycleToGrad", RoutineProc<&math::CycleToGrad>(), "Cycles: Single"),
        // Second names that compute exactly what Cotan, Secant and Cosecant compute.
        Fn("Cot", RoutineProc<&math::Cotan>(), kSingleX),
        Fn("Sec", RoutineProc<&math::Secant>(), kSingleX),
        Fn("Csc", RoutineProc<&math::Cosecant>(), kSingleX),
        Fn("Cosh", RoutineProc<&math::Cosh>(), kSingleX),
        Fn("Sinh", RoutineProc<&math::Sinh>(), kSingleX),
        Fn("Tanh", RoutineProc<&math::Tanh>(), kSingleX),
        Fn("CotH", RoutineProc<&math::CotH>(), kSingleX),
        Fn("SecH", RoutineProc<&math::SecH>(), kSingleX),
        Fn("CscH", RoutineProc<&math::CscH>(), kSingleX),
        Fn("ArcCot", RoutineProc<&math::ArcCot>(), kSingleX),
        Fn("ArcSec", RoutineProc<&math::ArcSec>(), kSingleX),
        Fn("ArcCsc", RoutineProc<&math::ArcCsc>(), kSingleX),
        Fn("ArcCosh", RoutineProc<&math::ArcCosh>(), kSingleX),
        Fn("ArcSinh", RoutineProc<&math::ArcSinh>(), kSingleX),
        Fn("ArcTanh", RoutineProc<&math::ArcTanh>(), kSingleX),
        Fn("ArcCotH", RoutineProc<&math::ArcCotH>(), kSingleX),
        Fn("ArcSecH", RoutineProc<&math::ArcSecH>(), kSingleX),
        Fn("ArcCscH", RoutineProc<&math::ArcCscH>(), kSingleX),
        Fn("LnXP1", RoutineProc<&math::LnXP1>(), kSingleX),
        Fn("Log10", RoutineProc<&math::Log10>(), kSingleX),
        Fn("Log2", RoutineProc<&math::Log2>(), kSingleX),
        Fn("LogN", RoutineProc<&math::LogN>(), "Base: Single; X: Single", 2),
        Fn("IntPower", RoutineProc<&math::IntPower>(), "Base: Single; Exponent: Integer", 2),
        Fn("Power", RoutineProc<&math::Power>(), "Base: Extended; Exponent: Extended", 2),
        WithRefs("Frexp", MakeMachineProc<&FrexpProc>(), "X: Extended; Mantissa: Extended; Exponent: Integer", 3, 1, 2),
        Fn("Ldexp", RoutineProc<&math::Ldexp>(), "X: Single; P: Integer", 2),
        Fn("Ceil", RoutineProc<&math::Ceil>(), kSingleX, 1, tkInteger),
        Fn("Floor", RoutineProc<&math::Floor>(), kSingleX, 1, tkInteger),
        Fn("Min", RoutineProc<&math::Min>(), "A: Integer; B: Integer", 2, tkInteger),
        Fn("Max", RoutineProc<&math::Max>(), "A: Integer; B: Integer", 2, tkInteger),
        Fn("RandG", RoutineProc<&math::RandG>(), "Mean: Single; StdDev: Single", 2),
        Fn("IsNan", RoutineProc<&math::IsNan>(), "AValue: Double"),
        Fn("IsInfinite", RoutineProc<&math::IsInfinite>(), "AValue: Single"),
        Fn("Sign", RoutineProc<&math::Sign>(), "AValue: Integer", 1, tkEnumeration),
        Fn("CompareValue", MakeMachineProc<&CompareValueProc>(), "A: Extended; B: Extended; Epsilon: Extended = 0", 3,
           tkEnumeration, 1),
        Fn("SameValue", MakeMachineProc<&SameValueProc>(), "A: Extended; B: Extended; Epsilon: Extended = 0", 3,
           tkVariant, 1),
        Fn("IsZero", MakeMachineProc<&IsZeroProc>(), "A: Extended; Epsilon: Extended = 0", 2, tkVariant, 1),
        Fn("IfThen", MakeMachineProc<&IfThenProc>(), "AValue: Boolean; ATrue: Integer; AFalse: Integer = 0", 3,
           tkInteger, 1),
        Fn("IfThen2", MakeMachineProc<&IfThen2Proc>(), "AValue: Boolean; ATrue: Variant; AFalse: Variant", 3),
        Fn("RandomRange", RoutineProc<&math::RandomRange>(), "AFrom: Integer; ATo: Integer", 2, tkInteger),
        Fn("InRange", RoutineProc<&math::InRange>(), "AValue: Integer; AMin: Integer; AMax: Integer", 3),
        Fn("EnsureRange", RoutineProc<&math::EnsureRange>(), "AValue: Integer; AMin: Integer; AMax: Integer", 3,
           tkInteger),
        WithRefs("DivMod", MakeMachineProc<&DivModProc>(),
                 "Dividend: Cardinal; Divisor: Word; Result: Word; Remainder: Word", 4, 2, 3),
        Fn("RoundTo", RoutineProc<&math::RoundTo>(), "AValue: Extended; ADigit: TRoundToEXRangeExtended", 2),
        Fn("SimpleRoundTo", MakeMachineProc<&SimpleRoundToProc>(), "AValue: Single; ADigit: TRoundToRange = -2", 2,
           tkVariant, 1),
        Fn("DoubleDecliningBalance", RoutineProc<&math::DoubleDecliningBalance>(),
           "Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer", 4),
        Fn("FutureValue", RoutineProc<&math::FutureValue>(),
           "Rate: Extended; NPeriods: Integer; Payment: Extended; PresentValue: Extended; PaymentTime: TPaymentTime", 5),
        Fn("InterestPayment", RoutineProc<&math::InterestPayment>(),
           "Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
           "PaymentTime: TPaymentTime",
           6),
        Fn("InterestRate", RoutineProc<&math::InterestRate>(),
           "NPeriods: Integer; Payment: Extended; PresentValue: Extended; FutureValue: Extended; PaymentTime: "
           "TPaymentTime",
           5),
        Fn("NumberOfPeriods", RoutineProc<&math::NumberOfPeriods>(),
           "Rate: Extended; Payment: Extended; PresentValue: Extended; FutureValue: Extended; PaymentTime: "
           "TPaymentTime",
           5),
        Fn("Payment", RoutineProc<&math::Payment>(),
           "Rate: Extended; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; PaymentTime: "
           "TPaymentTime",
           5),
        Fn("PeriodPayment", RoutineProc<&math::PeriodPayment>(),
           "Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
           "PaymentTime: TPaymentTime",
           6),
        Fn("PresentValue", RoutineProc<&math::PresentValue>(),
           "Rate: Extended; NPeriods: Integer; Payment: Extended; FutureValue: Extended; PaymentTime: TPaymentTime", 5),
        Fn("SLNDepreciation", RoutineProc<&math::SLNDepreciation>(), "Cost: Extended; Salvage: Extended; Life: Integer",
           3),
        Fn("SYDDepreciation", RoutineProc<&math::SYDDepreciation>(),
           "Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer", 4),
        Fn("VarIsEmpty", RoutineProc<&math::VarIsEmpty>(), "V: Variant"),
        Fn("VarIsClear", RoutineProc<&math::VarIsClear>(), "V: Variant"),
        Fn("VarIsOrdinal", RoutineProc<&math::VarIsOrdinal>(), "V: Variant"),
        Fn("VarIsFloat", RoutineProc<&math::VarIsFloat>(), "V: Variant"),
        Fn("VarIsNumeric", RoutineProc<&math::VarIsNumeric>(), "V: Variant"),
        Fn("VarIsStr", RoutineProc<&math::VarIsStr>(), "V: Variant"),
        Fn("VarIsArray", RoutineProc<&math::VarIsArray>(), "A: Variant"),
    };
}

void DefineMathConstants(TdiClass& cls) {
    cls.AddConstant("ptEndOfPeriod", ScriptValue::Byte(math::ptEndOfPeriod));
    cls.AddConstant("ptStartOfPeriod", ScriptValue::Byte(math::ptStartOfPeriod));
    // Rounding modes and floating-point exception kinds by their ordinals.
    cls.AddConstant("rmNearest", ScriptValue::Byte(0));
    cls.AddConstant("rmDown", ScriptValue::Byte(1));
    cls.AddConstant("rmUp", ScriptValue::Byte(2));
    cls.AddConstant("rmTruncate", ScriptValue::Byte(3));
    cls.AddConstant("exInvalidOp", ScriptValue::Byte(0));
    cls.AddConstant("exDenormalized", ScriptValue::Byte(1));
    cls.AddConstant("exZeroDivide", ScriptValue::Byte(2));
    cls.AddConstant("exOverflow", ScriptValue::Byte(3));
    cls.AddConstant("exUnderflow", ScriptValue::Byte(4));
    cls.AddConstant("exPrecision", ScriptValue::Byte(5));
    cls.AddConstant("MinSingle", ScriptValue::Double(math::MinSingle));
    cls.AddConstant("MaxSingle", ScriptValue::Double(math::MaxSingle));
    cls.AddConstant("MinDouble", ScriptValue::Double(math::MinDouble));
    cls.AddConstant("MaxDouble", ScriptValue::Double(math::MaxDouble));
    cls.AddConstant("NaN", ScriptValue::Double(math::NaN));
    cls.AddConstant("Infinity", ScriptValue::Double(math::Infinity));
    cls.AddConstant("NegInfinity", ScriptValue::Double(math::NegInfinity));
    // The three results of Sign and CompareValue.
    cls.AddConstant("NegativeValue", ScriptValue::ShortInt(-1));
    cls.AddConstant("ZeroValue", ScriptValue::Byte(0));
    cls.AddConstant("PositiveValue", ScriptValue::ShortInt(1));
}

}  // namespace

void DefineMathLibraryMembers(TdiClass& cls) {
    const std::vector<LibraryRoutine> routines = MathRoutines();
    DefineLibraryRoutines(cls, routines);
    DefineMathConstants(cls);
}

}  // namespace dral
