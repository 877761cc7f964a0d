// Operators on script values: comparison, arithmetic, concatenation and the 32-bit integer
// operators. Operands arrive dereferenced. Two 32-bit integers (and two doubles with a finite
// result) take an inline fast path; every other pairing goes to the out-of-line rules listed
// in engine/core/README.md.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/value.h"

namespace dral {

namespace value_detail {

enum class Comparison : std::uint8_t { Equal, Greater, GreaterOrEqual, Less, LessOrEqual };
enum class Arithmetic : std::uint8_t { Add, Subtract, Multiply };

bool CompareSlow(const ScriptValue& a, const ScriptValue& b, Comparison op);
ScriptValue ArithmeticSlow(const ScriptValue& a, const ScriptValue& b, Arithmetic op);
std::int64_t IntegerOperandSlow(const ScriptValue& v);

inline bool BothIntegers(const ScriptValue& a, const ScriptValue& b) {
    return a.Kind() == varInteger && b.Kind() == varInteger;
}

inline bool BothDoubles(const ScriptValue& a, const ScriptValue& b) {
    return a.Kind() == varDouble && b.Kind() == varDouble;
}

// The operand of an integer operator: the value as a float, rounded ties-to-even, as 64 bits.
inline std::int64_t IntegerOperand(const ScriptValue& v) {
    if (v.Kind() == varInteger) return v.IntegerPayload();
    return IntegerOperandSlow(v);
}

inline std::int32_t Low32(std::int64_t x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x)));
}

}  // namespace value_detail

// --- comparisons: Boolean answers ---
inline bool ScriptValueEqual(const ScriptValue& a, const ScriptValue& b) {
    if (value_detail::BothIntegers(a, b)) return a.IntegerPayload() == b.IntegerPayload();
    return value_detail::CompareSlow(a, b, value_detail::Comparison::Equal);
}
inline bool ScriptValueGreater(const ScriptValue& a, const ScriptValue& b) {
    if (value_detail::BothIntegers(a, b)) return a.IntegerPayload() > b.IntegerPayload();
    return value_detail::CompareSlow(a, b, value_detail::Comparison::Greater);
}
inline bool ScriptValueGreaterOrEqual(const ScriptValue& a, const ScriptValue& b) {
    if (value_detail::BothIntegers(a, b)) return a.IntegerPayload() >= b.IntegerPayload();
    return value_detail::CompareSlow(a, b, value_detail::Comparison::GreaterOrEqual);
}
inline bool ScriptValueLess(const ScriptValue& a, const ScriptValue& b) {
    if (value_detail::BothIntegers(a, b)) return a.IntegerPayload() < b.IntegerPayload();
    return value_detail::CompareSlow(a, b, value_detail::Comparison::Less);
}
inline bool ScriptValueLessOrEqual(const ScriptValue& a, const ScriptValue& b) {
    if (value_detail::BothIntegers(a, b)) return a.IntegerPayload() <= b.IntegerPayload();
    return value_detail::CompareSlow(a, b, value_detail::Comparison::LessOrEqual);
}

// --- arithmetic: integer results widen (32 -> 64 bits -> float) instead of overflowing ---
inline ScriptValue ScriptValueAdd(const ScriptValue& a, const ScriptValue& b) {
    std::int32_t r;
    if (value_detail::BothIntegers(a, b) && !__builtin_add_overflow(a.IntegerPayload(), b.IntegerPayload(), &r))
        return ScriptValue::Integer(r);
    if (value_detail::BothDoubles(a, b)) {
        double d = a.DoublePayload() + b.DoublePayload();
        if (std::isfinite(d)) return ScriptValue::Double(d);
    }
    return value_detail::ArithmeticSlow(a, b, value_detail::Arithmetic::Add);
}
inline ScriptValue ScriptValueSubtract(const ScriptValue& a, const ScriptValue& b) {
    std::int32_t r;
    if (value_detail::BothIntegers(a, b) && !__builtin_sub_overflow(a.IntegerPayload(), b.IntegerPayload(), &r))
        return ScriptValue::Integer(r);
    if (value_detail::BothDoubles(a, b)) {
        double d = a.DoublePayload() - b.DoublePayload();
        if (std::isfinite(d)) return ScriptValue::Double(d);
    }
    return value_detail::ArithmeticSlow(a, b, value_detail::Arithmetic::Subtract);
}
inline ScriptValue ScriptValueMultiply(const ScriptValue& a, const ScriptValue& b) {
    std::int32_t r;
    if (value_detail::BothIntegers(a, b) && !__builtin_mul_overflow(a.IntegerPayload(), b.IntegerPayload(), &r))
        return ScriptValue::Integer(r);
    if (value_detail::BothDoubles(a, b)) {
        double d = a.DoublePayload() * b.DoublePayload();
        if (std::isfinite(d)) return ScriptValue::Double(d);
    }
    return value_detail::ArithmeticSlow(a, b, value_detail::Arithmetic::Multiply);
}
// Real division: always a Double.
ScriptValue ScriptValueDivide(const ScriptValue& a, const ScriptValue& b);
ScriptValue ScriptValueNeg(const ScriptValue& v);
// Double: a to the power b, both read as floats.
ScriptValue ScriptValueExp(const ScriptValue& a, const ScriptValue& b);
// UTF-16 text of VarToStr(a) followed by VarToStr(b) (Null counts as the empty text).
ScriptValue ScriptValueConcat(const ScriptValue& a, const ScriptValue& b);

// target := target + b, appending in place when target is a text that no other value holds
// and b is a text, so a loop of s := s + x stays linear.
void ScriptValueAddInPlace(ScriptValue& target, const ScriptValue& b);
// target := ScriptValueConcat(target, b), in place under the same condition.
void ScriptValueConcatInPlace(ScriptValue& target, const ScriptValue& b);
// variable := copy + b, where `copy` is a copy of the text in `variable` (the script's
// s := s + x, with s copied onto the stack): when the two are that text's only holders, `copy`
// lets go and the text grows in place in `variable`, amortised O(1) per appended unit instead of
// a copy of the whole text. Only pairings whose sum is a text of the variable's own kind take
// this path (UnicodeString + any text, String + String); false, with nothing changed, otherwise.
bool ScriptValueAppendToVariable(ScriptValue& variable, ScriptValue& copy, const ScriptValue& b);

// --- 32-bit integer operators (operands rounded from floats; True is -1) ---
inline std::int32_t ScriptValueOr(const ScriptValue& a, const ScriptValue& b) {
    return value_detail::Low32(value_detail::IntegerOperand(a) | value_detail::IntegerOperand(b));
}
inline std::int32_t ScriptValueXor(const ScriptValue& a, const ScriptValue& b) {
    return value_detail::Low32(value_detail::IntegerOperand(a) ^ value_detail::IntegerOperand(b));
}
inline std::int32_t ScriptValueAnd(const ScriptValue& a, const ScriptValue& b) {
    return value_detail::Low32(value_detail::IntegerOperand(a) & value_detail::IntegerOperand(b));
}
inline std::int32_t ScriptValueShl(const ScriptValue& a, const ScriptValue& b) {
    auto x = static_cast<std::uint64_t>(value_detail::IntegerOperand(a));
    auto n = static_cast<std::uint64_t>(value_detail::IntegerOperand(b)) & 63;
    return value_detail::Low32(static_cast<std::int64_t>(x << n));
}
// Logical shift of the 64-bit a.
inline std::int32_t ScriptValueShr(const ScriptValue& a, const ScriptValue& b) {
    auto x = static_cast<std::uint64_t>(value_detail::IntegerOperand(a));
    auto n = static_cast<std::uint64_t>(value_detail::IntegerOperand(b)) & 63;
    return value_detail::Low32(static_cast<std::int64_t>(x >> n));
}
// Quotient truncated toward zero; a zero divisor raises EDivByZero.
std::int32_t ScriptValueDiv(const ScriptValue& a, const ScriptValue& b);
// Remainder with the sign of a; a zero divisor raises EDivByZero.
std::int32_t ScriptValueMod(const ScriptValue& a, const ScriptValue& b);
// True when the value rounds to 0.
inline bool ScriptValueNot(const ScriptValue& v) { return value_detail::IntegerOperand(v) == 0; }

}  // namespace dral
