// The out-of-line rules of the value operators: mixed kinds, texts, Null, overflow widening and
// floating-point error checks. engine/core/README.md lists the rules as one table.
#include "engine/core/value_operations.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/error_texts.h"
#include "engine/core/value_conversions.h"
#include "platform/exception.h"

namespace dral {

namespace value_detail {

namespace {

using Int128 = __int128;

// The operand classes the slow rules dispatch on. Empty acts as integer 0 in arithmetic and as the
// empty text beside a text. Invalid covers every kind not listed, and those raise in arithmetic
// and comparison.
enum class Category : std::uint8_t { Empty, Null, Integer, Float, Currency, Date, Text, Invalid };

// Kinds with an integer storage are classed as Integer before the switch, so the switch only
// decides the remaining kinds.
Category CategoryOf(TVarType kind) {
    if (IntegerStorageOf(kind) != IntegerStorage::None) return Category::Integer;
    switch (kind) {
        case varEmpty: return Category::Empty;
        case varNull: return Category::Null;
        case varSingle:
        case varDouble: return Category::Float;
        case varCurrency: return Category::Currency;
        case varDate: return Category::Date;
        case varOleStr:
        case varString:
        case varUString: return Category::Text;
        default: return Category::Invalid;
    }
}

// Kinds whose integer results stay 32-bit when they fit.
bool IsNarrowInteger(TVarType kind) { return kind != varInt64 && kind != varUInt64; }

// Widens to 128 bits so that sums and differences of any two 64-bit operands, signed or unsigned,
// are exact. Byte, Word and LongWord read the unsigned payload, Empty gives 0, and any other kind
// reads the signed 32-bit payload.
Int128 IntegerOf(const ScriptValue& v) {
    switch (v.Kind()) {
        case varByte:
        case varWord:
        case varLongWord: return v.UnsignedPayload();
        case varInt64: return v.Int64Payload();
        case varUInt64: return v.UInt64Payload();
        case varEmpty: return 0;
        default: return v.IntegerPayload();
    }
}

[[noreturn]] void InvalidOp() { throw EVariantInvalidOpError(std::string_view(error_text::VariantInvalidOp)); }

// The platform reports float results that leave the finite range instead of returning them.
double CheckedFloat(double result, double a, double b) {
    // Only a non-finite result from finite operands raises: NaN raises EInvalidOp and infinity
    // raises EOverflow. For example, 1e308 * 10 raises, but an infinite operand minus 1 returns
    // infinity unchanged.
    if (std::isfinite(result) || !std::isfinite(a) || !std::isfinite(b)) return result;
    if (std::isnan(result)) throw EInvalidOp(std::string_view(error_text::FloatInvalidOp));
    throw EOverflow(std::string_view(error_text::FloatOverflow));
}

double FloatArithmetic(double a, double b, Arithmetic op) {
    double r = op == Arithmetic::Add ? a + b : op == Arithmetic::Subtract ? a - b : a * b;
    return CheckedFloat(r, a, b);
}

// Computes in 128 bits, then returns the narrowest fitting kind. Integer is used only when neither
// operand is Int64 or UInt64. Int64 comes next, then UInt64 only if an operand is UInt64 and the
// result is non-negative, and otherwise Double. Example: Integer 2147483647 + 1 gives Int64
// 2147483648. Int64 max + Int64 max gives a Double.
ScriptValue IntegerArithmetic(const ScriptValue& a, const ScriptValue& b, Arithmetic op) {
    Int128 x = IntegerOf(a);
    Int128 y = IntegerOf(b);
    Int128 r;
    bool overflow = op == Arithmetic::Add        ? __builtin_add_overflow(x, y, &r)
                    : op == Arithmetic::Subtract ? __builtin_sub_overflow(x, y, &r)
                                                 : __builtin_mul_overflow(x, y, &r);
    // Only a product can overflow 128 bits, such as two UInt64 values near 2^64. It is then
    // recomputed as a float.
    if (overflow) return ScriptValue::Double(FloatArithmetic(static_cast<double>(x), static_cast<double>(y), op));
    // Empty counts as narrow, so Empty + Integer stays 32-bit.
    bool narrow = IsNarrowInteger(a.Kind()) && IsNarrowInteger(b.Kind());
    if (narrow && r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
        return ScriptValue::Integer(static_cast<std::int32_t>(r));
    if (r >= std::numeric_limits<std::int64_t>::min() && r <= std::numeric_limits<std::int64_t>::max())
        return ScriptValue::Int64(static_cast<std::int64_t>(r));
    bool unsigned_operand = a.Kind() == varUInt64 || b.Kind() == varUInt64;
    if (unsigned_operand && r >= 0 && r <= std::numeric_limits<std::uint64_t>::max())
        return ScriptValue::UInt64(static_cast<std::uint64_t>(r));
    return ScriptValue::Double(static_cast<double>(r));
}

// The currency payload is the value times 10,000. Integers and Empty are scaled the same way so
// both sides share that scale: integer 3 becomes 30000.
Int128 ScaledCurrency(const ScriptValue& v) {
    if (v.Kind() == varCurrency) return v.Int64Payload();
    return IntegerOf(v) * 10000;
}

// A currency result that leaves 64 bits raises EOverflow instead of widening to a float.
ScriptValue CurrencyResult(Int128 scaled) {
    if (scaled < std::numeric_limits<std::int64_t>::min() || scaled > std::numeric_limits<std::int64_t>::max())
        throw EOverflow(std::string_view(error_text::FloatOverflow));
    return ScriptValue::CurrencyScaled(static_cast<std::int64_t>(scaled));
}

// Divides by 10,000 rounding ties to even (currency times currency).
Int128 Unscale(Int128 product) {
    Int128 quotient = product / 10000;
    Int128 rest = product % 10000;
    if (rest > 5000 || (rest == 5000 && (quotient & 1))) ++quotient;
    if (rest < -5000 || (rest == -5000 && (quotient & 1))) --quotient;
    return quotient;
}

// Sums and differences stay at one scale. Currency times currency carries the scale twice, so
// Unscale removes one. Currency times integer multiplies the scaled side by the unscaled integer:
// 1.5 (15000) times 3 gives 45000, which is 4.5.
ScriptValue CurrencyArithmetic(const ScriptValue& a, const ScriptValue& b, Arithmetic op) {
    Int128 x = ScaledCurrency(a);
    Int128 y = ScaledCurrency(b);
    switch (op) {
        case Arithmetic::Add: return CurrencyResult(x + y);
        case Arithmetic::Subtract: return CurrencyResult(x - y);
        case Arithmetic::Multiply:
            if (a.Kind() == varCurrency && b.Kind() == varCurrency) return CurrencyResult(Unscale(x * y));
            return CurrencyResult(a.Kind() == varCurrency ? x * IntegerOf(b) : IntegerOf(a) * y);
    }
    return {};
}

// Text in arithmetic with anything but text reads as a number.
double NumberOf(const ScriptValue& v) { return ScriptValueAsDouble(v); }

}  // namespace

// The order of checks decides the result. Null wins first, even beside an invalid kind. Then
// invalid kinds raise, text concatenation is tried for Add, and text is read as a number. The
// integer, currency and float rules follow.
ScriptValue ArithmeticSlow(const ScriptValue& a_in, const ScriptValue& b_in, Arithmetic op) {
    const ScriptValue& a = Deref(a_in);
    const ScriptValue& b = Deref(b_in);
    Category ca = CategoryOf(a.Kind());
    Category cb = CategoryOf(b.Kind());
    if (ca == Category::Null || cb == Category::Null) return ScriptValue::Null();
    if (ca == Category::Invalid || cb == Category::Invalid) InvalidOp();
    // Concatenation needs one text and the other side text or Empty. "1" + "2" gives "12", but "1"
    // + 2 takes the numeric rule and gives Double 3.
    if (op == Arithmetic::Add && (ca == Category::Text || cb == Category::Text) &&
        (ca == Category::Text || ca == Category::Empty) && (cb == Category::Text || cb == Category::Empty)) {
        // Text + text concatenates; Empty counts as the empty text here.
        TVarType kind = (a.Kind() == varString || ca == Category::Empty) && (b.Kind() == varString || cb == Category::Empty)
                            ? varString
                            : varUString;
        UString text = VarToStr(a);
        text.Append(VarToStr(b));
        return ScriptValue::Text(std::move(text), kind);
    }
    // Mixing text with a number always gives a Double, even when both read as whole numbers.
    if (ca == Category::Text || cb == Category::Text) {
        double x = NumberOf(a);
        double y = NumberOf(b);
        return ScriptValue::Double(FloatArithmetic(x, y, op));
    }
    bool integer_a = ca == Category::Integer || ca == Category::Empty;
    bool integer_b = cb == Category::Integer || cb == Category::Empty;
    if (integer_a && integer_b) return IntegerArithmetic(a, b, op);
    // Currency mixed with Integer or Empty, or currency with currency, stays exact in scaled
    // integers.
    if ((ca == Category::Currency || integer_a) && (cb == Category::Currency || integer_b))
        return CurrencyArithmetic(a, b, op);
    // At least one side is Float or Date here. A date plus anything, or a date minus a non-date,
    // is a Date. Date minus date and every product are Doubles.
    double r = FloatArithmetic(NumberOf(a), NumberOf(b), op);
    if (ca == Category::Date || cb == Category::Date) {
        bool both_dates = ca == Category::Date && cb == Category::Date;
        if (op == Arithmetic::Add || (op == Arithmetic::Subtract && !both_dates)) return ScriptValue::Date(r);
    }
    return ScriptValue::Double(r);
}

// Reduces both operands to an order of -1, 0 or 1, then maps that to the requested test. Text
// beside a number is not compared as text: it falls to the float branch and is read as a number.
// Two Empty values compare as equal empty texts.
bool CompareSlow(const ScriptValue& a_in, const ScriptValue& b_in, Comparison op) {
    const ScriptValue& a = Deref(a_in);
    const ScriptValue& b = Deref(b_in);
    Category ca = CategoryOf(a.Kind());
    Category cb = CategoryOf(b.Kind());
    int order = 0;
    if (ca == Category::Null || cb == Category::Null) {
        // Null equals Null and nothing else, and orders below every other value.
        if (op == Comparison::Equal) return ca == cb;
        // So Null < 5 is true, Null >= Null is true, and Null > Null is false.
        order = ca == cb ? 0 : (ca == Category::Null ? -1 : 1);
    } else if (ca == Category::Invalid || cb == Category::Invalid) {
        InvalidOp();
    } else if ((ca == Category::Text || ca == Category::Empty) && (cb == Category::Text || cb == Category::Empty)) {
        std::u16string_view x = ca == Category::Text ? a.TextView() : std::u16string_view();
        std::u16string_view y = cb == Category::Text ? b.TextView() : std::u16string_view();
        order = UString::CompareUnits(x, y);
    } else if ((ca == Category::Integer || ca == Category::Empty) && (cb == Category::Integer || cb == Category::Empty)) {
        Int128 x = IntegerOf(a);
        Int128 y = IntegerOf(b);
        order = x < y ? -1 : x > y ? 1 : 0;
    } else if ((ca == Category::Currency || ca == Category::Integer || ca == Category::Empty) &&
               (cb == Category::Currency || cb == Category::Integer || cb == Category::Empty)) {
        Int128 x = ScaledCurrency(a);
        Int128 y = ScaledCurrency(b);
        order = x < y ? -1 : x > y ? 1 : 0;
    } else {
        double x = NumberOf(a);
        double y = NumberOf(b);
        // A NaN on either side makes every test false, Equal included.
        if (std::isnan(x) || std::isnan(y)) return false;
        order = x < y ? -1 : x > y ? 1 : 0;
    }
    switch (op) {
        case Comparison::Equal: return order == 0;
        case Comparison::Greater: return order > 0;
        case Comparison::GreaterOrEqual: return order >= 0;
        case Comparison::Less: return order < 0;
        case Comparison::LessOrEqual: return order <= 0;
    }
    return false;
}

// Integer kinds and Empty are taken exactly, cut to 64 bits. Every other kind is read as a double
// and rounded ties-to-even, so 2.5 gives 2 and 3.5 gives 4. Null and unreadable text raise.
std::int64_t IntegerOperandSlow(const ScriptValue& v_in) {
    const ScriptValue& v = Deref(v_in);
    if (CategoryOf(v.Kind()) == Category::Integer || v.Kind() == varEmpty)
        return static_cast<std::int64_t>(IntegerOf(v));
    return RoundToInt64(ScriptValueAsDouble(v));
}

}  // namespace value_detail

using namespace value_detail;

ScriptValue ScriptValueDivide(const ScriptValue& a_in, const ScriptValue& b_in) {
    const ScriptValue& a = Deref(a_in);
    const ScriptValue& b = Deref(b_in);
    if (a.IsNull() || b.IsNull()) return ScriptValue::Null();
    double x = ScriptValueAsDouble(a);
    double y = ScriptValueAsDouble(b);
    // Only a finite dividend over zero raises: 0/0 raises EInvalidOp and 5/0 raises EZeroDivide.
    // An infinite dividend divides normally.
    if (y == 0 && std::isfinite(x)) {
        if (x == 0) throw EInvalidOp(std::string_view(error_text::FloatInvalidOp));
        throw EZeroDivide(std::string_view(error_text::FloatZeroDivide));
    }
    double r = x / y;
    // Overflow from finite operands raises, for example 1e308 / 1e-10.
    if (!std::isfinite(r) && std::isfinite(x) && std::isfinite(y)) throw EOverflow(std::string_view(error_text::FloatOverflow));
    return ScriptValue::Double(r);
}

// Single widens to a Double when negated, and text is read as a number. Currency negates through
// unsigned arithmetic, so its lowest value wraps to itself. Integers go through 0 - v and widen:
// Integer -2147483648 gives Int64 2147483648. Invalid kinds raise inside ArithmeticSlow.
ScriptValue ScriptValueNeg(const ScriptValue& v_in) {
    const ScriptValue& v = Deref(v_in);
    switch (v.Kind()) {
        case varNull: return ScriptValue::Null();
        case varSingle:
        case varDouble: return ScriptValue::Double(-ScriptValueAsDouble(v));
        case varDate: return ScriptValue::Date(-v.DoublePayload());
        case varCurrency: return ScriptValue::CurrencyScaled(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v.Int64Payload())));
        case varOleStr:
        case varString:
        case varUString: return ScriptValue::Double(-ScriptValueAsDouble(v));
        default: break;
    }
    static const ScriptValue zero = ScriptValue::Integer(0);
    // Integers (Empty as 0, True as -1) negate as 0 - v, widening like subtraction.
    if (v.IsEmpty()) return ScriptValue::Integer(0);
    return ArithmeticSlow(zero, v, Arithmetic::Subtract);
}

ScriptValue ScriptValueExp(const ScriptValue& a, const ScriptValue& b) {
    double x = ScriptValueAsDouble(a);
    double y = ScriptValueAsDouble(b);
    double r = std::pow(x, y);
    if (!std::isfinite(r) && std::isfinite(x) && std::isfinite(y)) {
        if (std::isnan(r)) throw EInvalidOp(std::string_view(error_text::FloatInvalidOp));
        if (x == 0) throw EZeroDivide(std::string_view(error_text::FloatZeroDivide));
        throw EOverflow(std::string_view(error_text::FloatOverflow));
    }
    return ScriptValue::Double(r);
}

ScriptValue ScriptValueConcat(const ScriptValue& a, const ScriptValue& b) {
    UString text = VarToStr(a);
    text.Append(VarToStr(b));
    return ScriptValue::Text(std::move(text));
}

void ScriptValueAddInPlace(ScriptValue& target, const ScriptValue& b) {
    // The in-place path needs a UnicodeString target and a text of any kind. Every other pairing
    // takes the full addition rules.
    if (target.Kind() == varUString && b.IsText()) {
        target.AppendText(b.TextView());
        return;
    }
    target = ScriptValueAdd(target, b);
}

void ScriptValueConcatInPlace(ScriptValue& target, const ScriptValue& b) {
    // A UnicodeString target takes any b in place, with non-text values turned into text by
    // VarToStr.
    if (target.Kind() == varUString) {
        if (b.IsText()) {
            target.AppendText(b.TextView());
        } else {
            UString text = VarToStr(b);
            target.AppendText(text.View());
        }
        return;
    }
    target = ScriptValueConcat(target, b);
}

bool ScriptValueAppendToVariable(ScriptValue& variable, ScriptValue& copy, const ScriptValue& b) {
    // Each condition must hold: distinct objects, a text b, equal kinds, and a text shared only
    // between the two.
    if (&variable == &copy || !b.IsText() || variable.Kind() != copy.Kind() || !variable.SharesTextOnlyWith(copy))
        return false;
    if (variable.Kind() != varUString && (variable.Kind() != varString || b.Kind() != varString)) return false;
    // Clearing copy first leaves variable as the text's sole holder before it grows.
    copy.Clear();
    variable.AppendText(b.TextView());
    return true;
}

// Operands are rounded to 64 bits, divided with truncation toward zero, and cut to the low 32
// bits. For example, 7.5 div 2 rounds 7.5 to 8 and gives 4, and -7 div 2 gives -3.
std::int32_t ScriptValueDiv(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x = IntegerOperand(a);
    std::int64_t y = IntegerOperand(b);
    if (y == 0) throw EDivByZero(std::string_view(error_text::IntegerDivisionByZero));
    // -2^63 div -1 has no 64-bit quotient; its low 32 bits are those of the negation.
    if (y == -1) return Low32(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(x)));
    return Low32(x / y);
}

std::int32_t ScriptValueMod(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x = IntegerOperand(a);
    std::int64_t y = IntegerOperand(b);
    if (y == 0) throw EDivByZero(std::string_view(error_text::IntegerDivisionByZero));
    // Any value mod -1 is 0, answered directly so the lowest 64-bit value is never divided by -1.
    if (y == -1) return 0;
    return Low32(x % y);
}

}  // namespace dral
