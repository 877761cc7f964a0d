// The dispatch loop: one switch over the operation code, with the handlers of the stack,
// operator, variable and jump instructions defined here so that the loop inlines them, and the
// script routine call with its activation. The host-call, object, array and exception handlers
// live in machine_calls.cpp.
#include <cstdint>
#include <cstdio>
#include <exception>

#include "engine/core/breakpoints.h"
#include "engine/core/class_members.h"
#include "engine/core/code_dump.h"

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/value_operations.h"
#include "engine/core/virtual_machine.h"

namespace dral {

enum class CompareOp : std::uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

namespace {

// Integer operands of the operators, read in the loop itself. Every integer kind but UInt64
// holds its value exactly in 64 bits: 32-bit signed payloads (Smallint, Integer, Error, Boolean
// as -1/0, ShortInt), 32-bit unsigned ones (Byte, Word, Longword) and Int64. Loops compute
// mostly on Integer and Int64 (integer literals are 64-bit): those are read inline, the other
// kinds out of line. `narrow` tells whether both are 32-bit kinds.
bool ReadInteger(const ScriptValue& v, std::int64_t& out, bool& wide) {
    if (!ReadSigned64(v, out)) return false;
    if (v.Kind() == varInt64) wide = true;
    return true;
}

// One operand at a time, each kind test leading straight to its read: the compiler then tests
// every kind once instead of once for the check and again for the read.
[[gnu::always_inline]] inline bool CommonInteger(const ScriptValue& v, std::int64_t& out, bool& narrow) {
    if (v.Kind() == varInteger) {
        out = v.IntegerPayload();
        return true;
    }
    if (v.Kind() == varInt64) {
        out = v.Int64Payload();
        narrow = false;
        return true;
    }
    return false;
}

[[gnu::always_inline]] inline bool CommonIntegers(const ScriptValue& a, const ScriptValue& b, std::int64_t& x,
                                                  std::int64_t& y, bool& narrow) {
    narrow = true;
    return CommonInteger(a, x, narrow) && CommonInteger(b, y, narrow);
}

bool OtherIntegers(const ScriptValue& a, const ScriptValue& b, std::int64_t& x, std::int64_t& y, bool& narrow) {
    bool wide = false;
    if (!ReadInteger(a, x, wide) || !ReadInteger(b, y, wide)) return false;
    narrow = !wide;
    return true;
}

enum class IntegerOp { Add, Subtract, Multiply };

// The value rules for two such integers: the exact result, an Integer when both are narrow and
// it fits 32 bits, else an Int64. A result beyond 64 bits (UInt64 or Double by the rules) goes
// to the value operations.
template <IntegerOp op>
[[gnu::always_inline]] inline bool IntegerArithmetic(ScriptValue& target, std::int64_t x, std::int64_t y,
                                                     bool narrow) {
    std::int64_t r;
    const bool overflow = op == IntegerOp::Add        ? __builtin_add_overflow(x, y, &r)
                          : op == IntegerOp::Subtract ? __builtin_sub_overflow(x, y, &r)
                                                      : __builtin_mul_overflow(x, y, &r);
    if (overflow) [[unlikely]] return false;
    if (narrow && r == static_cast<std::int32_t>(r)) {
        target.SetInteger(static_cast<std::int32_t>(r));
    } else {
        target.SetInt64(r);
    }
    return true;
}

// The step of a for loop whose sum leaves the 64-bit range: the counter was the largest (or
// smallest) value there is, so the loop has run its last pass. The sum becomes the first Double
// beyond the range, which fails the loop's test whatever its end value, instead of the rounded
// Double that equals the end and would go round for ever. False for every other sum.
bool ForStepPastRange(ScriptValue& target, const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y, sum;
    bool narrow;
    if (!OtherIntegers(a, b, x, y, narrow) || !__builtin_add_overflow(x, y, &sum)) return false;
    constexpr double kPastRange = 0x1.0000000000001p63;
    target.SetDouble(x < 0 ? -kPastRange : kPastRange);
    return true;
}

// The other integer kinds and every other pairing, out of line so that the inline part stays
// small.
template <IntegerOp op>
[[gnu::noinline]] void ArithmeticByRules(ScriptValue& target, const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (OtherIntegers(a, b, x, y, narrow) && IntegerArithmetic<op>(target, x, y, narrow)) return;
    target = op == IntegerOp::Add        ? ScriptValueAdd(a, b)
             : op == IntegerOp::Subtract ? ScriptValueSubtract(a, b)
                                         : ScriptValueMultiply(a, b);
}

template <IntegerOp op>
[[gnu::always_inline]] inline void Arithmetic(ScriptValue& target, const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (CommonIntegers(a, b, x, y, narrow) && IntegerArithmetic<op>(target, x, y, narrow)) [[likely]] return;
    ArithmeticByRules<op>(target, a, b);
}

template <CompareOp op>
[[gnu::always_inline]] inline bool CompareIntegers(std::int64_t x, std::int64_t y) {
    switch (op) {
        case CompareOp::Equal: return x == y;
        case CompareOp::NotEqual: return x != y;
        case CompareOp::Less: return x < y;
        case CompareOp::LessOrEqual: return x <= y;
        case CompareOp::Greater: return x > y;
        case CompareOp::GreaterOrEqual: return x >= y;
    }
    return false;
}

template <CompareOp op>
[[gnu::noinline]] bool CompareByRules(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (OtherIntegers(a, b, x, y, narrow)) return CompareIntegers<op>(x, y);
    switch (op) {
        case CompareOp::Equal: return ScriptValueEqual(a, b);
        case CompareOp::NotEqual: return !ScriptValueEqual(a, b);
        case CompareOp::Less: return ScriptValueLess(a, b);
        case CompareOp::LessOrEqual: return ScriptValueLessOrEqual(a, b);
        case CompareOp::Greater: return ScriptValueGreater(a, b);
        case CompareOp::GreaterOrEqual: return ScriptValueGreaterOrEqual(a, b);
    }
    return false;
}

template <CompareOp op>
[[gnu::always_inline]] inline bool Compare(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (CommonIntegers(a, b, x, y, narrow)) [[likely]] return CompareIntegers<op>(x, y);
    return CompareByRules<op>(a, b);
}

// The 32-bit integer operators read both sides as 64-bit integers and keep the low 32 bits of
// the result; for the integer kinds above the reading is the value itself. `div` and `mod` by
// 0 (the error) and -1 (no 64-bit quotient for the lowest value) stay with the value operations.
inline std::int32_t Low32(std::int64_t r) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(r)));
}

[[gnu::noinline]] std::int32_t ModuloByRules(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (OtherIntegers(a, b, x, y, narrow) && y != 0 && y != -1) return Low32(x % y);
    return ScriptValueMod(a, b);
}

inline std::int32_t ModuloOf(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (CommonIntegers(a, b, x, y, narrow) && y != 0 && y != -1) [[likely]] return Low32(x % y);
    return ModuloByRules(a, b);
}

[[gnu::noinline]] std::int32_t QuotientByRules(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (OtherIntegers(a, b, x, y, narrow) && y != 0 && y != -1) return Low32(x / y);
    return ScriptValueDiv(a, b);
}

inline std::int32_t QuotientOf(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (CommonIntegers(a, b, x, y, narrow) && y != 0 && y != -1) [[likely]] return Low32(x / y);
    return QuotientByRules(a, b);
}

enum class BitOp { And, Or, Xor };

template <BitOp op>
inline std::int32_t BitwiseOf(const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y;
    bool narrow;
    if (CommonIntegers(a, b, x, y, narrow) || OtherIntegers(a, b, x, y, narrow)) {
        return Low32(op == BitOp::And ? (x & y) : op == BitOp::Or ? (x | y) : (x ^ y));
    }
    return op == BitOp::And ? ScriptValueAnd(a, b) : op == BitOp::Or ? ScriptValueOr(a, b) : ScriptValueXor(a, b);
}

}  // namespace

// --- pushes and stack shuffles ---

[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::PushLiteral(TSimplifiedCode* code, TSimplifiedCode* next) {
    Push() = code->Literal;
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::PushOutput(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& result = Slot(FFrame.OutputBase + code->vInteger);
    Push() = result;
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::Duplicate(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(1);
    ScriptValue& copy = Push();
    copy = FProcStack[FStackTop - 2];
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::Duplicate2(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(2);
    const std::int32_t top = FStackTop;
    Push() = FProcStack[top - 2];
    Push() = FProcStack[top - 1];
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::Drop(TSimplifiedCode* code, TSimplifiedCode* next) {
    if (code->vInteger < 0) StackUnderflow();
    NeedValues(code->vInteger);
    FStackTop -= code->vInteger;
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::Swap2(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(2);
    FProcStack[FStackTop - 1].swap(FProcStack[FStackTop - 2]);
    return next;
}

// --- operators: ( a b -- r ), the result replaces a ---

#define DRAL_BINARY(expression)                        \
    NeedValues(2);                                     \
    ScriptValue& target = TopValue(2);                 \
    const ScriptValue& a = Deref(target);              \
    const ScriptValue& b = Deref(TopValue(1));         \
    expression;                                        \
    --FStackTop

// The six comparisons. kFuse (the run loops): a comparison followed by a conditional jump (the
// test of every loop and if statement) in a run without per-step work takes the jump at once,
// without a step and a Boolean of its own. Pausing, stepping and the exec hook see both
// instructions; the yield hook counts the pair as one step. A breakpoint on the jump has
// replaced its operation code, so it stops there.
// Callgrind on bench/scripts/loop.pas: 2.20 to 2.10 billion instructions.
template <CompareOp op, bool kFuse>
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::Comparison(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(2);
    ScriptValue& target = TopValue(2);
    const bool result = Compare<op>(Deref(target), Deref(TopValue(1)));
    if (kFuse && next && (FAttention & ~kAttendYield) == 0) {
        if (next->OpCode == inJumpIfFalse) {
            FStackTop -= 2;
            return result ? next->Next : next->Target();
        }
        if (next->OpCode == inJumpIfTrue) {
            FStackTop -= 2;
            return result ? next->Target() : next->Next;
        }
    }
    target.SetBoolean(result);
    --FStackTop;
    return next;
}

// In the run loops (kFuse) a text left operand first tries the in-place append (AddOrAppend).
template <bool kFuse>
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::OperAdd(TSimplifiedCode* code, TSimplifiedCode* next) {
    if constexpr (kFuse) return AddOrAppend(code, next);
    DRAL_BINARY(if (code->vInteger != kForLoopStep || !ForStepPastRange(target, a, b))
                    Arithmetic<IntegerOp::Add>(target, a, b));
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::OperConcat(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target = ScriptValueConcat(a, b));
    return next;
}
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::OperSub(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(Arithmetic<IntegerOp::Subtract>(target, a, b));
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::OperOr(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::Or>(a, b)));
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::OperXor(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::Xor>(a, b)));
    return next;
}
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::OperMul(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(Arithmetic<IntegerOp::Multiply>(target, a, b));
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::OperSlash(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target = ScriptValueDivide(a, b));
    return next;
}
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::OperDiv(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(QuotientOf(a, b)));
    return next;
}
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::OperMod(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(ModuloOf(a, b)));
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::OperAnd(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::And>(a, b)));
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::OperShl(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(ScriptValueShl(a, b)));
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::OperShr(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(ScriptValueShr(a, b)));
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::OperExp(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target = ScriptValueExp(a, b));
    return next;
}

#undef DRAL_BINARY

inline TSimplifiedCode* TdiVirtualMachine::OperNeg(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(1);
    ScriptValue& target = TopValue(1);
    target = ScriptValueNeg(Deref(target));
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::OperNot(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(1);
    ScriptValue& target = TopValue(1);
    target.SetBoolean(ScriptValueNot(Deref(target)));
    return next;
}

// s := s + x as one step: an addition whose text result the next instruction stores into the
// variable that the left operand was copied from. When the variable and that copy are the text's
// only holders, the text grows in place in the variable instead of being copied whole, and the
// store is done here too, so nothing ever sees the variable changed before its store. Returns the
// instruction after the store, or nullptr when both are to run as usual: also while stepping,
// paused or reporting every instruction to the host, which all expect the store as a step (the
// yield hook counts the pair as one step).
[[gnu::noinline]] TSimplifiedCode* TdiVirtualMachine::AppendAndStore(TSimplifiedCode* code) {
    TSimplifiedCode* store = code->Next;
    if (!store || (FAttention & ~kAttendYield) != 0) return nullptr;
    std::int32_t index;
    switch (store->OpCode) {
        case inStoreVar:
        case inStoreVarRef: index = FFrame.StackBase + store->vInteger; break;
        case inStoreGlobalVar: index = store->vInteger; break;
        default: return nullptr;
    }
    // A slot the store would first have to make usable (or refuse) is left to the store.
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(FStackMark)) return nullptr;
    ScriptValue* variable = &FProcStack[index];
    if (store->OpCode == inStoreVarRef && variable->IsReference()) variable = variable->ReferenceTarget();
    if (!ScriptValueAppendToVariable(*variable, TopValue(2), Deref(TopValue(1)))) return nullptr;
    FStackTop -= 2;
    return store->Next;
}

// The addition in the run loops: integers as OperAdd, inline; every other pairing out of line,
// where a text left operand first tries the in-place append.
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::AddOrAppend(TSimplifiedCode* code,
                                                                              TSimplifiedCode* next) {
    NeedValues(2);
    ScriptValue& target = TopValue(2);
    std::int64_t x, y;
    bool narrow;
    if (CommonIntegers(Deref(target), Deref(TopValue(1)), x, y, narrow) &&
        IntegerArithmetic<IntegerOp::Add>(target, x, y, narrow)) [[likely]] {
        --FStackTop;
        return next;
    }
    return AddOtherKinds(code, next);
}

[[gnu::noinline]] TSimplifiedCode* TdiVirtualMachine::AddOtherKinds(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& target = TopValue(2);
    if (target.HoldsRep()) {
        if (TSimplifiedCode* after = AppendAndStore(code)) return after;
    }
    if (code->vInteger != kForLoopStep || !ForStepPastRange(target, Deref(target), Deref(TopValue(1))))
        ArithmeticByRules<IntegerOp::Add>(target, Deref(target), Deref(TopValue(1)));
    --FStackTop;
    return next;
}

// --- jumps and tests ---

inline bool TdiVirtualMachine::ConditionOnTop() {
    NeedValues(1);
    return ScriptValueAsBool(Deref(TopValue(1)));
}

// A missing target (an index past the end of the code) ends the routine, as inRet does.
inline TSimplifiedCode* TdiVirtualMachine::JumpIfFalse(TSimplifiedCode* code, TSimplifiedCode* next) {
    bool condition = ConditionOnTop();
    --FStackTop;
    return condition ? next : code->Target();
}
inline TSimplifiedCode* TdiVirtualMachine::JumpIfTrue(TSimplifiedCode* code, TSimplifiedCode* next) {
    bool condition = ConditionOnTop();
    --FStackTop;
    return condition ? code->Target() : next;
}
inline TSimplifiedCode* TdiVirtualMachine::Jump(TSimplifiedCode* code, TSimplifiedCode*) {
    if (code->vByte != 0) [[unlikely]] return BeginLeave(code);
    return code->Target();
}
inline TSimplifiedCode* TdiVirtualMachine::TestIfFalse(TSimplifiedCode* code, TSimplifiedCode* next) {
    return ConditionOnTop() ? next : code->Target();
}
// Short-circuit `or` jumps past its right operand only when the left one already decides the
// result: Boolean True, or an integer with every bit set. Any other value falls through so the
// operator computes the result (integer `6 or 1` gives 7, not 6).
inline TSimplifiedCode* TdiVirtualMachine::TestIfTrue(TSimplifiedCode* code, TSimplifiedCode* next) {
    NeedValues(1);
    const ScriptValue& v = Deref(TopValue(1));
    bool decided = false;
    switch (v.Kind()) {
        case varBoolean: decided = v.BooleanPayload(); break;
        case varSmallint:
        case varInteger:
        case varShortInt: decided = v.IntegerPayload() == -1; break;
        case varInt64: decided = v.Int64Payload() == -1; break;
        default: break;
    }
    return decided ? code->Target() : next;
}

// --- variable stores ---

inline void TdiVirtualMachine::WriteThrough(ScriptValue& cell, const ScriptValue& value) {
    if (cell.IsReference()) {
        *cell.ReferenceTarget() = value;
    } else {
        cell = value;
    }
}

inline TSimplifiedCode* TdiVirtualMachine::StoreVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    NeedValues(1);
    cell = TopValue(1);
    --FStackTop;
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::StoreVarRef(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    NeedValues(1);
    WriteThrough(cell, Deref(TopValue(1)));
    --FStackTop;
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::StoreGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Slot(code->vInteger);
    NeedValues(1);
    cell = TopValue(1);
    --FStackTop;
    return next;
}
// ( value index... -- ): one integer index into a one-dimensional array writes the element
// directly; every other shape goes through the general element write.
[[gnu::noinline]] void TdiVirtualMachine::StoreElement(ScriptValue& cell, std::int32_t count) {
    NeedValues(count + 1);
    FStackTop -= count + 1;
    ScriptValue& variable = Deref(cell);
    if (count == 1) {
        if (ScriptValue* element = ScriptArrayElementForWrite(variable, Deref(FProcStack[FStackTop + 1]))) {
            *element = FProcStack[FStackTop];
            return;
        }
    }
    SetScriptArrayElement(variable, FStackTop, count);
}
// The element store may call a default property's setter, so these see FNextInstruction.
// inStoreIdxVarRef too: the element store follows a reference in the variable either way.
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::StoreIdxVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    StoreElement(Local(code), code->vByte);
    return FNextInstruction;
}
inline TSimplifiedCode* TdiVirtualMachine::StoreGlobalIdxVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    StoreElement(Slot(code->vInteger), code->vByte);
    return FNextInstruction;
}
inline TSimplifiedCode* TdiVirtualMachine::StoreInput(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    cell = Deref(Slot(FFrame.InputBase + FFrame.InputOffset));
    ++FFrame.InputOffset;
    return next;
}

// inStoreVarInteger, inStoreVarDouble, inStoreVarString, inStoreVarConst.
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::StoreLiteral(TSimplifiedCode* code, TSimplifiedCode* next) {
    Local(code) = code->Literal;
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::StoreVarRefInteger(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    if (cell.IsReference()) {
        // Through a reference the literal is always a signed 64-bit integer.
        cell.ReferenceTarget()->SetInt64(code->valueInt64());
    } else {
        cell = code->Literal;
    }
    return next;
}
// inStoreVarRefDouble, inStoreVarRefString, inStoreVarRefConst.
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::StoreLiteralThrough(TSimplifiedCode* code, TSimplifiedCode* next) {
    WriteThrough(Local(code), code->Literal);
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::CopyVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Local(code));
    Slot(FFrame.StackBase + code->vInteger2()) = source;
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::CopyVarRef(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Local(code));
    WriteThrough(Slot(FFrame.StackBase + code->vInteger2()), source);
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::CopyGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Slot(code->vInteger));
    Slot(code->vInteger2()) = source;
    return next;
}

// --- variable loads ---

inline TSimplifiedCode* TdiVirtualMachine::PushVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Local(code));
    Push() = source;
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::PushGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Slot(code->vInteger));
    Push() = source;
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::PushVarByRef(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    Push() = CreateReferenceValue(&cell);
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::PushGlobalVarByRef(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Slot(code->vInteger);
    Push() = CreateReferenceValue(&cell);
    return next;
}
// ( index... -- element ): one integer index into a one-dimensional array reads the element
// directly; every other shape goes through the general element read.
[[gnu::noinline]] void TdiVirtualMachine::PushElement(const ScriptValue& source, std::int32_t count) {
    NeedValues(count);
    FStackTop -= count;
    if (count == 1) {
        // The variable holds the array, so the element outlives the slot it replaces.
        if (const ScriptValue* element = ScriptArrayElementAt(source, Deref(FProcStack[FStackTop]))) {
            Push() = *element;
            return;
        }
    }
    ScriptValue element = GetScriptArrayElement(source, FStackTop, count);
    Push() = std::move(element);
}
inline TSimplifiedCode* TdiVirtualMachine::PushIdxVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    PushElement(Deref(Local(code)), code->vByte);
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::PushGlobalIdxVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    PushElement(Deref(Slot(code->vInteger)), code->vByte);
    return next;
}

// --- variable tests: jump when the comparison gives vByte ---

inline TSimplifiedCode* TdiVirtualMachine::VarTest(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    NeedValues(1);
    bool equal = ScriptValueEqual(variable, Deref(TopValue(1)));
    --FStackTop;
    return equal == (code->vByte != 0) ? code->Target() : next;
}
// inVarTestInteger, inVarTestString.
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::VarTestLiteral(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) return code->Target();
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::VarTestDouble(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger1));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) return code->Target();
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::VarTestVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    const ScriptValue& other = Deref(Slot(FFrame.StackBase + code->vInteger3()));
    if (ScriptValueEqual(variable, other) == (code->vByte != 0)) return code->Target();
    return next;
}

// --- temporary stack ---

inline TSimplifiedCode* TdiVirtualMachine::SaveStackValue(TSimplifiedCode* code, TSimplifiedCode* next) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || n > kTempStackSize - FTempStackTop) StackOverflow();
    NeedValues(n);
    for (std::int32_t i = 0; i < n; ++i) FTempStack[FTempStackTop++] = FProcStack[--FStackTop];
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::LoadStackValue(TSimplifiedCode* code, TSimplifiedCode* next) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || FTempStackTop < n) StackUnderflow();
    if (n > kStackSize - FStackTop) StackOverflow();
    ReserveSlots(FStackTop + n);
    for (std::int32_t i = 0; i < n; ++i) FProcStack[FStackTop++] = FTempStack[--FTempStackTop];
    return next;
}

// --- routine entry ---

// The checks are written so that they cannot overflow, whatever count the code holds.
inline TSimplifiedCode* TdiVirtualMachine::Prepare(TSimplifiedCode* code, TSimplifiedCode* next) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || n > kStackSize - FStackTop) StackOverflow();
    ReserveSlots(FStackTop + n);
    for (std::int32_t i = 0; i < n; ++i) FProcStack[FStackTop + i].SetNull();
    FStackTop += n;
    FFrame.PrepareInstruction = code;
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::GlobalPrepare(TSimplifiedCode* code, TSimplifiedCode* next) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || n > kStackSize - FStackTop) StackOverflow();
    ReserveSlots(FStackTop + n);
    FStackTop += n;
    return next;
}

// --- activations ---

namespace {

// The callee's output base: the stack top plus the prologue's count of locals. That count is
// checked only when the prologue runs (and refuses it), so the sum wraps rather than overflows;
// nothing reads the output base before the prologue has run.
[[gnu::always_inline]] inline std::int32_t OutputBaseOf(std::int32_t top, const TSimplifiedCode* entry) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(top) + static_cast<std::uint32_t>(entry->vInteger));
}

}  // namespace

inline void TdiVirtualMachine::EndActivation(const TMachineFrame& saved, TSimplifiedCode* savedNext, std::int32_t top) {
    // A jump told to leave more try statements than enclose it ends the routine here.
    FLeaveCount = 0;
    FLeaveTarget = nullptr;
    if (!FHalted) FNextInstruction = savedNext;
    --FDebugStackLevel;
    --FNesting;
    FFrame = saved;
    FStackTop = top;
}

// Called from the activation's handler, so the error in flight can be rethrown here; out of
// line, it keeps the handling code out of every call's set-up.
std::int32_t TdiVirtualMachine::ActivationFailed(const TMachineFrame& saved, TSimplifiedCode* savedNext,
                                                 std::int32_t top) {
    EndActivation(saved, savedNext, top);
    FWithObjectSet = false;
    try {
        RethrowAsEngineError();
    } catch (const Exception& e) {
        if (!HandleScriptRunException(e)) throw;
    }
    return 0;
}

[[gnu::noinline]] std::int32_t TdiVirtualMachine::RunActivation(std::int32_t argCount) {
    const TMachineFrame saved = FFrame;
    TSimplifiedCode* const savedNext = FNextInstruction;
    const std::int32_t top = FStackTop;
    FFrame.InputBase = top - argCount;
    FFrame.InputOffset = 0;
    FFrame.StackBase = top;
    ++FDebugStackLevel;
    ++FNesting;
    try {
        Loop<false>(nullptr, nullptr);
    } catch (...) {
        return ActivationFailed(saved, savedNext, top);
    }
    const std::int32_t result = FStackTop - top;
    EndActivation(saved, savedNext, top);
    return result;
}

// A script routine call, in the loop itself: the caller's loop already holds the registers the
// set-up needs.
inline TSimplifiedCode* TdiVirtualMachine::Call(TSimplifiedCode* code, TSimplifiedCode* next) {
    TSimplifiedCode* entry = code->Target();
    if (!entry) [[unlikely]] InvalidSubroutineCall();
    NeedValues(code->vByte);
    // Checked before the callee becomes current, so the error names this call.
    if (FNesting >= kMaxNesting) StackOverflow();
    FNextInstruction = next;
    FCurrentInstruction = entry;
    FFrame.OutputBase = OutputBaseOf(FStackTop, entry);
    RunActivation(code->vByte);
    FStackTop -= code->vByte;
    return FNextInstruction;
}

// The same call in a routine loop with the quick form on: the activation's registers are saved
// as RunActivation saves them (after the output base is set) and the loop goes on at the
// callee's entry; ReturnFromCall and UnwindCalls do what RunActivation and Call do after the
// callee's loop. The per-step work of the call step waits for its return, as with a nested loop.
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::EnterCall(TSimplifiedCode* code,
                                                                            TSimplifiedCode* next) {
    if (!FQuickForm) [[unlikely]] return Call(code, next);
    TSimplifiedCode* entry = code->Target();
    if (!entry) [[unlikely]] InvalidSubroutineCall();
    NeedValues(code->vByte);
    // The depth never passes the nesting (each call counts in both); checked all the same, as it
    // indexes the records.
    if (FNesting >= kMaxNesting || FInlineDepth >= kMaxNesting) StackOverflow();
    if (!FInlineCalls) [[unlikely]] MakeInlineCalls();
    const std::int32_t top = FStackTop;
    const std::int32_t argCount = code->vByte;
    FFrame.OutputBase = OutputBaseOf(top, entry);
    TInlineCall& call = FInlineCalls[FInlineDepth++];
    call.Saved = FFrame;
    call.SavedNext = next;
    call.Top = top;
    call.ArgCount = argCount;
    FFrame.InputBase = top - argCount;
    FFrame.InputOffset = 0;
    FFrame.StackBase = top;
    ++FDebugStackLevel;
    ++FNesting;
    if (FAttention) FSkipAttend = true;
    // With no per-step work due but the yield count, the callee's prologue runs in the call's
    // step (the pair counts as one step). A prologue that would fail runs as its own step, so
    // the error names it; a breakpoint on it has replaced its operation code.
    if (entry->OpCode == inPrepare && (FAttention & ~kAttendYield) == 0 && entry->vInteger >= 0 &&
        entry->vInteger <= kStackSize - top) [[likely]] {
        FCurrentInstruction = entry;
        return Prepare(entry, entry->Next);
    }
    return entry;
}

void TdiVirtualMachine::MakeInlineCalls() { FInlineCalls = std::make_unique<TInlineCall[]>(kMaxNesting); }

// EndActivation with the callee's loop ended on nil, then the rest of Call.
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::ReturnFromCall() {
    const TInlineCall& call = FInlineCalls[--FInlineDepth];
    FLeaveCount = 0;
    FLeaveTarget = nullptr;
    FNextInstruction = FHalted ? nullptr : call.SavedNext;
    --FDebugStackLevel;
    --FNesting;
    FFrame = call.Saved;
    FStackTop = call.Top - call.ArgCount;
    TSimplifiedCode* next = FAttention ? AttendAfterReturn() : FNextInstruction;
    // The caller's push of the result runs in the same step when no per-step work is due but
    // the yield count and no fused operation starts there (a breakpoint on it has replaced its
    // operation code).
    if (next && next->OpCode == inPushOutput && !next->Quick.Shape && (FAttention & ~kAttendYield) == 0) {
        FCurrentInstruction = next;
        return PushOutput(next, next->Next);
    }
    return next;
}

TSimplifiedCode* TdiVirtualMachine::AttendAfterReturn() {
    FCurrentInstruction = nullptr;
    Attend();
    return FNextInstruction;
}

TSimplifiedCode* TdiVirtualMachine::UnwindCalls(std::int32_t base) {
    std::exception_ptr error = std::current_exception();
    while (FInlineDepth > base) {
        const TInlineCall call = FInlineCalls[--FInlineDepth];
        try {
            std::rethrow_exception(error);
        } catch (...) {
            try {
                ActivationFailed(call.Saved, call.SavedNext, call.Top);
            } catch (...) {
                error = std::current_exception();
                continue;
            }
        }
        // Handled: the caller goes on after its call.
        FStackTop -= call.ArgCount;
        if (FAttention) Attend();
        return FNextInstruction;
    }
    std::rethrow_exception(error);
}

// A host call whose getter is the registry's constant getter, on the fixed default instance with
// neither indexes nor arguments (registered constants such as True): the registers are set as
// for any host call, the object is not resolved (the getter does not use it) and the value is
// read here. In a run without per-step work the inPushOutput after it, which moves the value
// onto the stack, runs in the same step. Other shapes take the general call.
template <bool kFuse>
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::ReadConstant(TSimplifiedCode* code,
                                                                                 TSimplifiedCode* next) {
    if (code->vInteger1 != 0 || code->vByte != 0 || code->Literal.IsEmpty() || FWithObjectSet) [[unlikely]] {
        return CallProc(code, next);
    }
    const std::int32_t top = FStackTop;
    FFrame.CurrentOutputArgIndex = top;
    FFrame.OutputBase = top;
    FFrame.CurrentArrayIndexBase = top;
    FFrame.CurrentInputArgBase = top;
    FCurrentClass = nullptr;
    const ScriptValue& value = static_cast<const TdiProperty*>(code->vProc.target)->Value();
    if constexpr (kFuse) {
        if (next && next->OpCode == inPushOutput && next->vInteger == 0 &&
            (FAttention & ~kAttendYield) == 0) {
            Push() = value;
            return next->Next;
        }
    }
    Slot(top) = value;
    return next;
}

inline TSimplifiedCode* TdiVirtualMachine::Ret(TSimplifiedCode*, TSimplifiedCode*) { return nullptr; }

// --- the quick form ---

inline bool TdiVirtualMachine::QuickAllowed() const {
#ifdef DRAL_TRACE_MACHINE
    return false;  // a trace shows every plain step
#else
    return FQuickForm && (FAttention & ~kAttendYield) == 0 && TdiScriptBreakPoints::NonePatched();
#endif
}

namespace {

// An integer operand's value and whether it is an Integer (else an Int64); False for any other
// kind.
[[gnu::always_inline]] inline bool QuickInteger(const ScriptValue& v, std::int64_t& out, bool& integer) {
    // Both kinds are common (integer literals are Int64, `mod` answers an Integer): read
    // without a branch.
    const TVarType kind = v.Kind();
    const std::int64_t payload = v.Int64Payload();
    integer = kind == varInteger;
    out = integer ? static_cast<std::int32_t>(payload) : payload;
    return integer || kind == varInt64;
}

// An integer operator on operands read as 64-bit integers: the result and whether it is an
// Integer (`narrow` in: both operands are). False where the plain step takes another path (an
// overflow into another kind, `div` and `mod` by 0 or -1).
[[gnu::always_inline]] inline bool QuickArithmetic(TQuickOperator oper, std::int64_t x, std::int64_t y,
                                                   std::int64_t& r, bool& narrow) {
    switch (oper) {
        case TQuickOperator::Add:
            if (__builtin_add_overflow(x, y, &r)) [[unlikely]] return false;
            break;
        case TQuickOperator::Subtract:
            if (__builtin_sub_overflow(x, y, &r)) [[unlikely]] return false;
            break;
        case TQuickOperator::Multiply:
            if (__builtin_mul_overflow(x, y, &r)) [[unlikely]] return false;
            break;
        case TQuickOperator::Div:
        case TQuickOperator::Mod:
            if (y == 0 || y == -1) [[unlikely]] return false;
            r = Low32(oper == TQuickOperator::Div ? x / y : x % y);
            narrow = true;
            return true;
        default: return false;
    }
    narrow = narrow && r == static_cast<std::int32_t>(r);
    return true;
}


// The operator of a fused operation: a comparison's 0 or 1, else QuickArithmetic's result.
template <TQuickOperator kOperator>
[[gnu::always_inline]] inline bool QuickApply(std::int64_t x, std::int64_t y, std::int64_t& r, bool& narrow) {
    if constexpr (kOperator >= TQuickOperator::Equal) {
        r = CompareIntegers<static_cast<CompareOp>(static_cast<int>(kOperator) -
                                                   static_cast<int>(TQuickOperator::Equal))>(x, y);
        return true;
    } else {
        return QuickArithmetic(kOperator, x, y, r, narrow);
    }
}

// An operation's result into a slot that holds no rep: a comparison's Boolean, else the number.
template <bool kComparison>
[[gnu::always_inline]] inline void SetQuickResult(ScriptValue& slot, std::int64_t r, bool narrow) {
    if constexpr (kComparison) {
        slot.SetBoolean(r != 0);
    } else {
        slot.SetWholeNumber(r, narrow);
    }
}

}  // namespace

// What a quick run keeps in registers from one fused operation to the next: none of them runs
// host code or changes the frame, so the stack's usable end and the frame's bases are read once,
// and the stack top is written back when the run ends.
struct TdiVirtualMachine::TQuickRegs {
    std::int32_t Top;
    std::uint32_t Mark;
    // Indexed by TQuickBase: a global's offset is its slot, a local's is from the frame base, an
    // output's from the output base.
    std::int32_t Bases[3];
};

// A pushed operand's value and whether it is an Integer; False when it is of another kind, or
// its slot lies outside the usable stack or is one that an earlier push of the same operation
// (`pushedBefore` of them, from the top) has written, which the plain steps would read with the
// pushed value.
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickLoad(const TQuickRegs& regs, TQuickBase base,
                                                                std::int64_t operand, std::int32_t pushedBefore,
                                                                std::int64_t& value, bool& integer) const {
    if (base == TQuickBase::Literal) {
        value = operand;
        integer = false;
        return true;
    }
    const std::int32_t index = static_cast<std::int32_t>(operand) + regs.Bases[static_cast<int>(base)];
    if (static_cast<std::uint32_t>(index) >= regs.Mark ||
        static_cast<std::uint32_t>(index - regs.Top) < static_cast<std::uint32_t>(pushedBefore)) [[unlikely]] {
        return false;
    }
    return QuickInteger(FProcStack[index], value, integer);
}

// The slot a store tail writes, or nil when the plain store is due: a value held there is
// released by the store, which may run host code, and a reference is stored through.
template <bool kGlobal>
[[gnu::always_inline]] inline ScriptValue* TdiVirtualMachine::QuickStoreCell(const TQuickRegs& regs,
                                                                             const TQuickOp& op) {
    const auto index = static_cast<std::uint32_t>(op.Store + (kGlobal ? 0 : FFrame.StackBase));
    if (index >= regs.Mark) [[unlikely]] return nullptr;
    ScriptValue* cell = &FProcStack[index];
    if (cell->HoldsRep() || (!kGlobal && op.Tail == TQuickTail::StoreLocalRef && cell->IsReference())) [[unlikely]] {
        return nullptr;
    }
    return cell;
}

// The plain steps' effect exactly: the pushed operands land in the slots they would (the slots
// above the top are read again, by inPushOutput for one), the result replaces operand a, a
// comparison whose jump follows leaves no Boolean (as the run loop's fused comparison), and the
// store or jump pops it. Everything is checked before the first write. kTail: 0 the result stays
// on the stack, 1 a local's store takes it, 2 a conditional jump takes it (comparisons only), 3 a
// global's store takes it.
template <TQuickOperator kOperator, int kPushes, int kTail>
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickStep(TQuickRegs& regs, const TQuickOp& op,
                                                                 TSimplifiedCode*& next) {
    constexpr bool kComparison = kOperator >= TQuickOperator::Equal;
    const std::int32_t top = regs.Top;
    const std::int32_t result = top + kPushes - 2;
    // (The top is never below 0.)
    if ((kPushes < 2 && result < 0) || static_cast<std::uint32_t>(top + kPushes) > regs.Mark) [[unlikely]] {
        return false;
    }
    // Operands not pushed by the operation are on the stack already, below the top.
    std::int64_t x, y;
    bool integerA, integerB;
    const bool loaded = (kPushes == 2 ? QuickLoad(regs, op.BaseA, op.A, 0, x, integerA)
                                      : QuickInteger(FProcStack[result], x, integerA)) &&
                        (kPushes >= 1 ? QuickLoad(regs, op.BaseB, op.B, 0, y, integerB)
                                      : QuickInteger(FProcStack[top - 1], y, integerB));
    if (!loaded) return false;
    // Slots the pushes overwrite: a value held there is released by the plain push, which may
    // run host code, so such a push runs the plain way.
    if constexpr (kPushes >= 1) {
        if (FProcStack[top].HoldsRep()) [[unlikely]] return false;
    }
    if constexpr (kPushes == 2) {
        if (FProcStack[top + 1].HoldsRep()) [[unlikely]] return false;
    }
    ScriptValue* cell = nullptr;
    if constexpr (kTail == 1 || kTail == 3) {
        cell = QuickStoreCell<kTail == 3>(regs, op);
        if (!cell) [[unlikely]] return false;
    }
    std::int64_t r = 0;
    bool narrow = integerA && integerB;
    if (!QuickApply<kOperator>(x, y, r, narrow)) [[unlikely]] return false;
    // Committed from here on; the operands are read, so a pushed slot may be an operand's cell.
    if constexpr (kPushes >= 1) FProcStack[top + kPushes - 1].SetWholeNumber(y, integerB);
    ScriptValue& target = FProcStack[result];
    if constexpr (kTail == 2) {
        // Operand a stays where its push put it.
        if constexpr (kPushes == 2) target.SetWholeNumber(x, integerA);
        regs.Top = result;
        next = (r != 0) == (op.Tail == TQuickTail::JumpIfTrue) ? op.Target : op.After;
        return true;
    }
    SetQuickResult<kComparison>(target, r, narrow);
    if constexpr (kTail == 1 || kTail == 3) {
        // Both slots hold no rep: the copy is the same write again.
        SetQuickResult<kComparison>(*cell, r, narrow);
        regs.Top = result;
    } else {
        regs.Top = result + 1;
    }
    next = op.After;
    return true;
}

// a (b Inner c) Operator with the plain steps' effect exactly, as QuickStep: the three pushes
// land at top, top + 1 and top + 2, Inner's result replaces b, the operator's replaces a (or a
// conditional jump takes it), and nothing is written before everything is checked.
template <TQuickOperator kOperator, int kTail>
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickStepNested(TQuickRegs& regs, const TQuickOp& op,
                                                                       TSimplifiedCode*& next) {
    constexpr bool kComparison = kOperator >= TQuickOperator::Equal;
    const std::int32_t top = regs.Top;
    if (static_cast<std::uint32_t>(top + 3) > regs.Mark) [[unlikely]] return false;
    std::int64_t x, y, z;
    bool integerA, integerB, integerC;
    if (!QuickLoad(regs, op.BaseA, op.A, 0, x, integerA) || !QuickLoad(regs, op.BaseB, op.B, 1, y, integerB) ||
        !QuickLoad(regs, op.BaseC, op.C, 2, z, integerC)) {
        return false;
    }
    ScriptValue* pushed = &FProcStack[top];
    // A value held in a slot the pushes overwrite is released by the plain push, which may run
    // host code.
    if (pushed[0].HoldsRep() || pushed[1].HoldsRep() || pushed[2].HoldsRep()) [[unlikely]] return false;
    ScriptValue* cell = nullptr;
    if constexpr (kTail == 1 || kTail == 3) {
        cell = QuickStoreCell<kTail == 3>(regs, op);
        if (!cell) [[unlikely]] return false;
    }
    std::int64_t inner;
    bool innerNarrow = integerB && integerC;
    if (!QuickArithmetic(op.Inner, y, z, inner, innerNarrow)) [[unlikely]] return false;
    std::int64_t r = 0;
    bool narrow = integerA && innerNarrow;
    if (!QuickApply<kOperator>(x, inner, r, narrow)) [[unlikely]] return false;
    // Committed from here on.
    pushed[2].SetWholeNumber(z, integerC);
    pushed[1].SetWholeNumber(inner, innerNarrow);
    if constexpr (kTail == 2) {
        // Operand a stays where its push put it.
        pushed[0].SetWholeNumber(x, integerA);
        regs.Top = top;
        next = (r != 0) == (op.Tail == TQuickTail::JumpIfTrue) ? op.Target : op.After;
        return true;
    }
    SetQuickResult<kComparison>(pushed[0], r, narrow);
    if constexpr (kTail == 1 || kTail == 3) {
        SetQuickResult<kComparison>(*cell, r, narrow);
        regs.Top = top;
    } else {
        regs.Top = top + 1;
    }
    next = op.After;
    return true;
}

// A loop's step, then its test in the same step. A test that hands over leaves its instructions
// to its own operation (which the run goes on to) and the pair is parted for good.
template <TQuickOperator kStep, int kTail, TQuickOperator kTest>
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickPair(TQuickRegs& regs, TQuickOp& op,
                                                                 TSimplifiedCode*& next) {
    if (!QuickStep<kStep, 2, kTail>(regs, op, next)) return false;
    if (!QuickStep<kTest, 2, 2>(regs, *op.Then, next)) [[unlikely]] {
        UnpairQuickOp(op);
        next = op.After;
    }
    return true;
}

// A variable's slot that an element access reads after its pushes, or nil when it lies outside
// the usable stack or in [low, high), slots the plain steps would have written (or popped) by
// then and so read with another value.
[[gnu::always_inline]] inline ScriptValue* TdiVirtualMachine::QuickCell(const TQuickRegs& regs, TQuickBase base,
                                                                        std::int64_t operand, std::int32_t low,
                                                                        std::int32_t high) {
    const std::int32_t index = static_cast<std::int32_t>(operand) + regs.Bases[static_cast<int>(base)];
    if (static_cast<std::uint32_t>(index) >= regs.Mark ||
        static_cast<std::uint32_t>(index - low) < static_cast<std::uint32_t>(high - low)) [[unlikely]] {
        return nullptr;
    }
    return &FProcStack[index];
}

namespace {

// The element of a one-dimensional array at a 32-bit index, else nil (the plain step's general
// path raises the errors, or calls a default property).
[[gnu::always_inline]] inline const ScriptValue* QuickElement(const ScriptValue& array, std::int64_t index) {
    if (!array.IsArray() || index != static_cast<std::int32_t>(index)) [[unlikely]] return nullptr;
    const ScriptArrayRep& rep = *array.ArrayPayload();
    const std::int64_t offset = rep.OffsetOf(index);
    return offset < 0 ? nullptr : &rep.Elements()[static_cast<std::size_t>(offset)];
}

}  // namespace

// `a[i]` with the plain steps' effect: the element replaces the index's slot (a conditional jump
// then takes it, a Boolean, and pops it).
template <bool kJump>
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickElementLoad(TQuickRegs& regs, const TQuickOp& op,
                                                                        TSimplifiedCode*& next) {
    const std::int32_t top = regs.Top;
    if (static_cast<std::uint32_t>(top + 1) > regs.Mark) [[unlikely]] return false;
    std::int64_t index;
    bool integer;
    if (!QuickLoad(regs, op.BaseB, op.B, 0, index, integer)) return false;
    const ScriptValue* cell = QuickCell(regs, op.BaseA, op.A, top, top + 1);
    if (!cell) [[unlikely]] return false;
    const ScriptValue* element = QuickElement(Deref(*cell), index);
    ScriptValue& slot = FProcStack[top];
    // A value held in the slot is released by the plain push, which may run host code.
    if (!element || slot.HoldsRep()) [[unlikely]] return false;
    if constexpr (kJump) {
        if (element->Kind() != varBoolean) [[unlikely]] return false;
        slot.SetBoolean(element->BooleanPayload());
        regs.Top = top;
        next = element->BooleanPayload() == (op.Tail == TQuickTail::JumpIfTrue) ? op.Target : op.After;
    } else {
        slot = *element;
        regs.Top = top + 1;
        next = op.After;
    }
    return true;
}

// `a[i] := v` with the plain steps' effect: the value (pushed by the operation, read from a
// constant, or on the stack) and the index stay in their slots above the top, the array is
// unshared and the element set. A constant's read also sets the frame's call bases as its plain
// step does.
template <int kPushes>
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickElementStore(TQuickRegs& regs, const TQuickOp& op,
                                                                         TSimplifiedCode*& next) {
    constexpr std::int32_t kSlots = kPushes == 1 ? 1 : 2;
    const std::int32_t top = regs.Top;
    const std::int32_t valueSlot = top + kSlots - 2;
    if (valueSlot < 0 || static_cast<std::uint32_t>(top + kSlots) > regs.Mark) [[unlikely]] return false;
    const ScriptValue* value = op.Value;
    if constexpr (kPushes == 2) {
        if (!value) {
            const ScriptValue* source = QuickCell(regs, op.BaseC, op.C, top, top);
            // A reference's target is pushed (an output's reference itself): the plain way.
            if (!source || source->IsReference()) [[unlikely]] return false;
            value = source;
        }
    } else if constexpr (kPushes == 3) {
        // The read's own conditions for its direct path.
        if (op.Target->Literal.IsEmpty() || FWithObjectSet) [[unlikely]] return false;
    } else {
        value = &FProcStack[valueSlot];
    }
    std::int64_t index;
    bool integer;
    if (!QuickLoad(regs, op.BaseB, op.B, kSlots - 1, index, integer)) return false;
    ScriptValue* cell = QuickCell(regs, op.BaseA, op.A, valueSlot, top + kSlots);
    if (!cell) [[unlikely]] return false;
    ScriptValue& array = Deref(*cell);
    const ScriptValue* element = QuickElement(array, index);
    // Values held in the element and the slots the pushes overwrite are released by the plain
    // steps, which may run host code.
    if (!element || element->HoldsRep() || FProcStack[top].HoldsRep() ||
        (kSlots == 2 && FProcStack[top + 1].HoldsRep())) [[unlikely]] {
        return false;
    }
    // Committed from here on.
    if constexpr (kPushes == 3) {
        FFrame.CurrentOutputArgIndex = top;
        FFrame.OutputBase = top;
        FFrame.CurrentArrayIndexBase = top;
        FFrame.CurrentInputArgBase = top;
        FCurrentClass = nullptr;
        regs.Bases[static_cast<int>(TQuickBase::Output)] = top;
    }
    if constexpr (kPushes >= 2) FProcStack[valueSlot] = *value;
    FProcStack[top + kSlots - 1].SetWholeNumber(index, integer);
    ScriptArrayRep* rep = array.ArrayPayload();
    const auto offset = static_cast<std::size_t>(element - rep->Elements().data());
    if (rep->IsShared()) rep = &array.MutableArray();
    rep->Elements()[offset] = FProcStack[valueSlot];
    regs.Top = valueSlot;
    next = op.After;
    return true;
}

// An argument a call's push copies: a variable's value (through a reference in it) or an
// output's slot, or nil when the slot lies outside the usable stack or the value in one of the
// slots the earlier pushes of the call write, [low, high).
[[gnu::always_inline]] inline const ScriptValue* TdiVirtualMachine::QuickArgument(const TQuickRegs& regs,
                                                                                   TQuickBase base,
                                                                                   std::int64_t operand,
                                                                                   std::int32_t low,
                                                                                   std::int32_t high) {
    const ScriptValue* cell = QuickCell(regs, base, operand, low, high);
    if (!cell) [[unlikely]] return nullptr;
    if (base == TQuickBase::Output || !cell->IsReference()) return cell;
    const ScriptValue* target = cell->ReferenceTarget();
    // (A reference may point outside the stack, into an array or another unit's globals.)
    const auto at = reinterpret_cast<std::uintptr_t>(target);
    if (at >= reinterpret_cast<std::uintptr_t>(FProcStack.data() + low) &&
        at < reinterpret_cast<std::uintptr_t>(FProcStack.data() + high)) [[unlikely]] {
        return nullptr;
    }
    return target;
}

// The pushes of a call's last arguments, the call and the callee's prologue with the plain
// steps' effect (EnterCall's with the prologue in the same step): the arguments land in their
// slots, the call is recorded for its return, the callee's locals start Null and the run goes on
// at the callee's first instruction after the prologue. Every check before the first write; a
// check that fails hands the whole over to the plain steps, which raise the errors (the nesting
// limit, a prologue beyond the stack). `handOver` is set where the plain steps are due for
// another reason than the values: the yield hook's count ends here (the plain call attends it
// after its return) or the call records are not made yet.
template <int kPushes>
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickCall(TQuickRegs& regs, const TQuickOp& op,
                                                                 TSimplifiedCode*& next, bool counting,
                                                                 bool& handOver) {
    const std::int32_t top = regs.Top;
    const std::int32_t argTop = top + kPushes;
    const TSimplifiedCode* entry = op.Target;
    const std::int32_t locals = entry->vInteger;
    if ((counting && FYieldCountdown <= 1) || !FInlineCalls) [[unlikely]] {
        handOver = true;
        return false;
    }
    if (argTop < op.Store || FNesting >= kMaxNesting || FInlineDepth >= kMaxNesting || entry->OpCode != inPrepare ||
        locals < 0 || locals > kStackSize - argTop) [[unlikely]] {
        return false;
    }
    // Each push reads its value after the earlier pushes of the call have written their slots.
    const ScriptValue* a = nullptr;
    const ScriptValue* b = nullptr;
    const ScriptValue* c = nullptr;
    if constexpr (kPushes >= 1) {
        if (op.BaseA != TQuickBase::Literal && !(a = QuickArgument(regs, op.BaseA, op.A, top, top))) return false;
    }
    if constexpr (kPushes >= 2) {
        if (op.BaseB != TQuickBase::Literal && !(b = QuickArgument(regs, op.BaseB, op.B, top, top + 1))) return false;
    }
    if constexpr (kPushes >= 3) {
        if (op.BaseC != TQuickBase::Literal && !(c = QuickArgument(regs, op.BaseC, op.C, top, top + 2))) return false;
    }
    // The slots the pushes and the prologue overwrite: a value held there is released by the
    // plain steps, which may run host code. Slots at or above the mark hold none. (One test
    // after the loop: a loop without an exit costs less per slot.)
    const std::int32_t end = argTop + locals;
    const std::int32_t checked = std::min<std::int32_t>(end, static_cast<std::int32_t>(regs.Mark));
    bool held = false;
    for (std::int32_t i = top; i < checked; ++i) held |= FProcStack[i].HoldsRep();
    if (held) [[unlikely]] return false;
    // Committed from here on.
    if (static_cast<std::uint32_t>(end) > regs.Mark) [[unlikely]] {
        ReserveSlots(end);
        regs.Mark = static_cast<std::uint32_t>(FStackMark);
    }
    if constexpr (kPushes >= 1) {
        if (a) FProcStack[top] = *a; else FProcStack[top].SetWholeNumber(op.A, false);
    }
    if constexpr (kPushes >= 2) {
        if (b) FProcStack[top + 1] = *b; else FProcStack[top + 1].SetWholeNumber(op.B, false);
    }
    if constexpr (kPushes >= 3) {
        if (c) FProcStack[top + 2] = *c; else FProcStack[top + 2].SetWholeNumber(op.C, false);
    }
    FFrame.OutputBase = OutputBaseOf(argTop, entry);
    TInlineCall& call = FInlineCalls[FInlineDepth++];
    call.Saved = FFrame;
    call.SavedNext = op.After;
    call.Top = argTop;
    call.ArgCount = op.Store;
    FFrame.InputBase = argTop - op.Store;
    FFrame.InputOffset = 0;
    FFrame.StackBase = argTop;
    ++FDebugStackLevel;
    ++FNesting;
    for (std::int32_t i = argTop; i < end; ++i) FProcStack[i].SetNull();
    FFrame.PrepareInstruction = op.Target;
    regs.Top = end;
    regs.Bases[static_cast<int>(TQuickBase::Frame)] = argTop;
    regs.Bases[static_cast<int>(TQuickBase::Output)] = FFrame.OutputBase;
    next = entry->Next;
    return true;
}

// A routine's return, with the push of its result before it, into a caller this routine loop
// entered in place, with ReturnFromCall's effect: the caller's frame back, its arguments
// dropped, and the caller's push of the callee's output in the same step when no fused
// operation starts there. A return from the loop's own activation (`base` calls under way when
// it started) ends the loop the plain way.
template <int kPushes>
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickReturn(TQuickRegs& regs, const TQuickOp& op,
                                                                   TSimplifiedCode*& next, std::int32_t base,
                                                                   bool counting, bool& handOver) {
    if (FInlineDepth <= base || FHalted || (counting && FYieldCountdown <= 1)) [[unlikely]] {
        handOver = true;
        return false;
    }
    const std::int32_t top = regs.Top;
    const ScriptValue* result = nullptr;
    if constexpr (kPushes == 1) {
        if (static_cast<std::uint32_t>(top + 1) > regs.Mark) [[unlikely]] return false;
        result = QuickArgument(regs, TQuickBase::Frame, op.A, top, top);
        if (!result || FProcStack[top].HoldsRep()) [[unlikely]] return false;
    }
    const TInlineCall& call = FInlineCalls[FInlineDepth - 1];
    TSimplifiedCode* after = call.SavedNext;
    const std::int32_t callerTop = call.Top - call.ArgCount;
    // The caller's push of the output: its slot and the one it writes.
    const TSimplifiedCode* push = after && after->OpCode == inPushOutput && !after->Quick.Shape ? after : nullptr;
    if (push) {
        const std::int32_t source = call.Saved.OutputBase + push->vInteger;
        if (static_cast<std::uint32_t>(source) >= regs.Mark || static_cast<std::uint32_t>(callerTop) >= regs.Mark ||
            FProcStack[callerTop].HoldsRep()) [[unlikely]] {
            return false;
        }
        after = after->Next;
    }
    if (!after || callerTop < 0) [[unlikely]] return false;
    // Committed from here on.
    if constexpr (kPushes == 1) FProcStack[top] = *result;
    FLeaveCount = 0;
    FLeaveTarget = nullptr;
    FNextInstruction = call.SavedNext;
    --FDebugStackLevel;
    --FNesting;
    FFrame = call.Saved;
    --FInlineDepth;
    std::int32_t newTop = callerTop;
    if (push) {
        // The slot after the caller's top lies below the output's, or is it.
        FProcStack[newTop] = FProcStack[FFrame.OutputBase + push->vInteger];
        ++newTop;
    }
    regs.Top = newTop;
    regs.Bases[static_cast<int>(TQuickBase::Frame)] = FFrame.StackBase;
    regs.Bases[static_cast<int>(TQuickBase::Output)] = FFrame.OutputBase;
    next = after;
    return true;
}

// A local copied into another with CopyVar's effect; a value held by the destination is released
// by the plain step, which may run host code.
[[gnu::always_inline]] inline bool TdiVirtualMachine::QuickCopy(const TQuickRegs& regs, const TQuickOp& op,
                                                                 TSimplifiedCode*& next) {
    const ScriptValue* source = QuickArgument(regs, TQuickBase::Frame, op.A, 0, 0);
    ScriptValue* target = QuickCell(regs, TQuickBase::Frame, op.Store, 0, 0);
    if (!source || !target || target->HoldsRep()) [[unlikely]] return false;
    *target = *source;
    next = op.After;
    return true;
}

[[gnu::cold, gnu::noinline]] void TdiVirtualMachine::QuickMissed(TQuickOp& op) {
    if (++op.Misses >= kQuickMissLimit) op.Shape = 0;
}

// One case per shape, each the operation's code inlined: the run goes from one fused operation
// to the next without a call or a return, and the registers stay in registers.
#define DRAL_QUICK_FORM(oper, pushes, tail)                                             \
    case QuickShape(TQuickOperator::oper, QuickFormIndex(pushes, tail)):                     \
        done = QuickStep<TQuickOperator::oper, pushes, tail>(regs, op, next);          \
        break;
#define DRAL_QUICK_NESTED(oper, tail)                                                   \
    case QuickShape(TQuickOperator::oper, QuickFormIndex(3, tail)):                          \
        done = QuickStepNested<TQuickOperator::oper, tail>(regs, op, next);            \
        break;
#define DRAL_QUICK_PAIR(step, tail, test)                                               \
    case QuickPairShape(TQuickOperator::step, tail, TQuickOperator::test):              \
        done = QuickPair<TQuickOperator::step, tail, TQuickOperator::test>(regs, op, next); \
        break;
#define DRAL_QUICK_PAIRS(step, tail)                                                                      \
    DRAL_QUICK_PAIR(step, tail, Equal) DRAL_QUICK_PAIR(step, tail, NotEqual) DRAL_QUICK_PAIR(step, tail, Less) \
    DRAL_QUICK_PAIR(step, tail, LessOrEqual) DRAL_QUICK_PAIR(step, tail, Greater)                         \
    DRAL_QUICK_PAIR(step, tail, GreaterOrEqual)
#define DRAL_QUICK_ARITHMETIC(oper)                                                                       \
    DRAL_QUICK_FORM(oper, 0, 1) DRAL_QUICK_FORM(oper, 0, 3)                                               \
    DRAL_QUICK_FORM(oper, 1, 0) DRAL_QUICK_FORM(oper, 1, 1) DRAL_QUICK_FORM(oper, 1, 3)                   \
    DRAL_QUICK_FORM(oper, 2, 0) DRAL_QUICK_FORM(oper, 2, 1) DRAL_QUICK_FORM(oper, 2, 3)                   \
    DRAL_QUICK_NESTED(oper, 0) DRAL_QUICK_NESTED(oper, 1) DRAL_QUICK_NESTED(oper, 3)
#define DRAL_QUICK_COMPARISON(oper)                                                                       \
    DRAL_QUICK_ARITHMETIC(oper)                                                                           \
    DRAL_QUICK_FORM(oper, 0, 2) DRAL_QUICK_FORM(oper, 1, 2) DRAL_QUICK_FORM(oper, 2, 2)                   \
    DRAL_QUICK_NESTED(oper, 2)

// Runs fused operations back to back from `code` (which starts one) and answers where a plain
// step is due: the first instruction of an operation that handed over (its miss counted), the
// instruction after the run when no operation starts there, or where the run goes on after the
// per-step work an operation left due (the yield count's end, with the yield hook run).
// Inlined into the routine loop, which saves a call and the saving of registers per entry (a
// recursive routine enters it several times per call). With AddressSanitizer every local of
// every case gets its own guarded stack slot, which would make each nested routine loop tens of
// kilobytes deep; there it stays a function of its own.
#if defined(__SANITIZE_ADDRESS__)
#define DRAL_QUICK_RUN [[gnu::noinline]]
#else
#define DRAL_QUICK_RUN [[gnu::always_inline]] inline
#endif
// kCounting: the yield hook's count is kept (see Steps), a test per operation that a run without
// the hook does without.
template <bool kCounting>
DRAL_QUICK_RUN TSimplifiedCode* TdiVirtualMachine::QuickRun(TSimplifiedCode* code, std::int32_t base) {
    TQuickRegs regs{FStackTop, static_cast<std::uint32_t>(FStackMark), {0, FFrame.StackBase, FFrame.OutputBase}};
    constexpr bool counting = kCounting;
    for (;;) {
        TQuickOp& op = code->Quick;
        TSimplifiedCode* next = nullptr;
        bool done = false;
        bool handOver = false;
        switch (op.Shape) {
            case 0: break;
            DRAL_QUICK_ARITHMETIC(Add)
            DRAL_QUICK_ARITHMETIC(Subtract)
            DRAL_QUICK_ARITHMETIC(Multiply)
            DRAL_QUICK_ARITHMETIC(Div)
            DRAL_QUICK_ARITHMETIC(Mod)
            DRAL_QUICK_COMPARISON(Equal)
            DRAL_QUICK_COMPARISON(NotEqual)
            DRAL_QUICK_COMPARISON(Less)
            DRAL_QUICK_COMPARISON(LessOrEqual)
            DRAL_QUICK_COMPARISON(Greater)
            DRAL_QUICK_COMPARISON(GreaterOrEqual)
            DRAL_QUICK_PAIRS(Add, 1)
            DRAL_QUICK_PAIRS(Add, 3)
            DRAL_QUICK_PAIRS(Subtract, 1)
            DRAL_QUICK_PAIRS(Subtract, 3)
            // A case each, as in Step: two labels on one case made GCC test the shape's range
            // and bits ahead of the jump table, on every fused operation's dispatch.
            case QuickElementLoadShape(false, false): done = QuickElementLoad<false>(regs, op, next); break;
            case QuickElementLoadShape(true, false): done = QuickElementLoad<false>(regs, op, next); break;
            case QuickElementLoadShape(false, true): done = QuickElementLoad<true>(regs, op, next); break;
            case QuickElementLoadShape(true, true): done = QuickElementLoad<true>(regs, op, next); break;
            case QuickElementStoreShape(false, 1): done = QuickElementStore<1>(regs, op, next); break;
            case QuickElementStoreShape(true, 1): done = QuickElementStore<1>(regs, op, next); break;
            case QuickElementStoreShape(false, 2): done = QuickElementStore<2>(regs, op, next); break;
            case QuickElementStoreShape(true, 2): done = QuickElementStore<2>(regs, op, next); break;
            case QuickElementStoreShape(false, 3): done = QuickElementStore<3>(regs, op, next); break;
            case QuickElementStoreShape(true, 3): done = QuickElementStore<3>(regs, op, next); break;
            case QuickCallShape(0): done = QuickCall<0>(regs, op, next, counting, handOver); break;
            case QuickCallShape(1): done = QuickCall<1>(regs, op, next, counting, handOver); break;
            case QuickCallShape(2): done = QuickCall<2>(regs, op, next, counting, handOver); break;
            case QuickCallShape(3): done = QuickCall<3>(regs, op, next, counting, handOver); break;
            case QuickReturnShape(0): done = QuickReturn<0>(regs, op, next, base, counting, handOver); break;
            case QuickReturnShape(1): done = QuickReturn<1>(regs, op, next, base, counting, handOver); break;
            case kQuickCopyShape: done = QuickCopy(regs, op, next); break;
            // Shapes are the machine's own, made when the code is linked.
            default: __builtin_unreachable();
        }
        if (!done) [[unlikely]] {
            if (op.Shape && !handOver) QuickMissed(op);
            FStackTop = regs.Top;
            return code;
        }
        // Each operation is one step: the yield hook's count goes on here; its end is attended
        // as after a plain step.
        if constexpr (kCounting) {
            if (FYieldCountdown <= 1) {
                FStackTop = regs.Top;
                // A loop's step and test ran both unless the test handed over (and parted them).
                FCurrentInstruction = op.Then ? op.Then->Last : op.Last;
                FNextInstruction = next;
                Attend();
                return FNextInstruction;
            }
            --FYieldCountdown;
        }
        code = next;  // never nil (see BuildQuickOp)
    }
}

[[gnu::noinline]] TSimplifiedCode* TdiVirtualMachine::QuickRunCounting(TSimplifiedCode* code, std::int32_t base) {
    return QuickRun<true>(code, base);
}

#undef DRAL_QUICK_RUN
#undef DRAL_QUICK_PAIRS
#undef DRAL_QUICK_PAIR
#undef DRAL_QUICK_COMPARISON
#undef DRAL_QUICK_ARITHMETIC
#undef DRAL_QUICK_NESTED
#undef DRAL_QUICK_FORM

// --- the switch ---

// Every case ends the same way: the handler answers the instruction to run next. Handlers that
// can run other code (calls, try blocks, host callbacks, breakpoints) hand `next` over in
// FNextInstruction, where that code may change it; every other step keeps the next instruction
// in a register, which spares the loop a store-and-reload on its critical path. Codes that
// share a handler still get a case each, and such handlers are always inlined: grouped case
// labels made GCC lower the switch into range and bit tests ahead of the jump table, and a
// handler with several call sites was called out of line (callgrind on bench/scripts/loop.pas:
// 1.94 to 2.14 billion instructions).
template <bool kFuse, bool kInline>
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::Step(TSimplifiedCode* code, TSimplifiedCode* next) {
    switch (code->OpCode) {
        case inPrepare: return Prepare(code, next);
        case inPushInteger: return PushLiteral(code, next);
        case inPushDouble: return PushLiteral(code, next);
        case inPushString: return PushLiteral(code, next);
        case inPushConst: return PushLiteral(code, next);
        case inPushOutput: return PushOutput(code, next);
        case inPushClass: return PushClass(code, next);
        case inDuplicate: return Duplicate(code, next);
        case inDuplicate2: return Duplicate2(code, next);
        case inDrop: return Drop(code, next);
        case inSwap2: return Swap2(code, next);
        case inOperNE: return Comparison<CompareOp::NotEqual, kFuse>(code, next);
        case inOperGE: return Comparison<CompareOp::GreaterOrEqual, kFuse>(code, next);
        case inOperLE: return Comparison<CompareOp::LessOrEqual, kFuse>(code, next);
        case inOperEqual: return Comparison<CompareOp::Equal, kFuse>(code, next);
        case inOperGreater: return Comparison<CompareOp::Greater, kFuse>(code, next);
        case inOperLess: return Comparison<CompareOp::Less, kFuse>(code, next);
        case inOperAdd: return OperAdd<kFuse>(code, next);
        case inOperConcat: return OperConcat(code, next);
        case inOperSub: return OperSub(code, next);
        case inOperOr: return OperOr(code, next);
        case inOperXor: return OperXor(code, next);
        case inOperMul: return OperMul(code, next);
        case inOperSlash: return OperSlash(code, next);
        case inOperDiv: return OperDiv(code, next);
        case inOperMod: return OperMod(code, next);
        case inOperAnd: return OperAnd(code, next);
        case inOperShl: return OperShl(code, next);
        case inOperShr: return OperShr(code, next);
        case inOperExp: return OperExp(code, next);
        case inOperIs: return OperIs(code, next);
        case inOperNeg: return OperNeg(code, next);
        case inOperNot: return OperNot(code, next);
        case inJumpIfFalse: return JumpIfFalse(code, next);
        case inJumpIfTrue: return JumpIfTrue(code, next);
        case inJump: return Jump(code, next);
        case inStoreVar: return StoreVar(code, next);
        case inStoreVarRef: return StoreVarRef(code, next);
        case inStoreIdxVar: return StoreIdxVar(code, next);
        case inStoreIdxVarRef: return StoreIdxVar(code, next);
        case inStoreVarInteger: return StoreLiteral(code, next);
        case inStoreVarDouble: return StoreLiteral(code, next);
        case inStoreVarString: return StoreLiteral(code, next);
        case inStoreVarConst: return StoreLiteral(code, next);
        case inStoreVarRefInteger: return StoreVarRefInteger(code, next);
        case inStoreVarRefDouble: return StoreLiteralThrough(code, next);
        case inStoreVarRefString: return StoreLiteralThrough(code, next);
        case inStoreVarRefConst: return StoreLiteralThrough(code, next);
        case inCopyVar: return CopyVar(code, next);
        case inCopyVarRef: return CopyVarRef(code, next);
        case inStoreInput: return StoreInput(code, next);
        case inPushVar:
            next = PushVar(code, next);
            // A routine's result pushed for its return: in a routine loop with no per-step work
            // due but the yield count, the return runs in the same step (a breakpoint on it has
            // replaced its operation code).
            if constexpr (kInline) {
                if (next && next->OpCode == inRet && (FAttention & ~kAttendYield) == 0) return Ret(next, nullptr);
            }
            return next;
        case inPushIdxVar: return PushIdxVar(code, next);
        case inPushVarByRef: return PushVarByRef(code, next);
        case inVarTest: return VarTest(code, next);
        case inVarTestInteger: return VarTestLiteral(code, next);
        case inVarTestString: return VarTestLiteral(code, next);
        case inVarTestDouble: return VarTestDouble(code, next);
        case inVarTestVar: return VarTestVar(code, next);
        case inStoreGlobalVar: return StoreGlobalVar(code, next);
        case inStoreGlobalIdxVar: return StoreGlobalIdxVar(code, next);
        case inPushGlobalVar: return PushGlobalVar(code, next);
        case inPushGlobalIdxVar: return PushGlobalIdxVar(code, next);
        case inPushGlobalVarByRef: return PushGlobalVarByRef(code, next);
        case inCall:
            if constexpr (kInline) return EnterCall(code, next);
            return Call(code, next);
        case inRet: return Ret(code, next);
        case inExecFun: return ExecFun(code, next);
        case inCallProc:
            return code->vProc.code == &TdiProperty::ReadConstantProc ? ReadConstant<kFuse>(code, next)
                                                                      : CallProc(code, next);
        case inTryFinally: return TryFinally(code, next);
        case inTryExcept: return TryExcept(code, next);
        case inCallClassProc: return CallClassProc(code, next);
        case inBreakPoint: return BreakPoint(code, next);
        case inAbort: return Abort(code, next);
        case inArrayOf: return ArrayOf(code, next);
        case inCastClass: return CastClass(code, next);
        case inWithObject: return WithObject(code, next);
        case inGlobalPrepare: return GlobalPrepare(code, next);
        case inTestIfFalse: return TestIfFalse(code, next);
        case inTestIfTrue: return TestIfTrue(code, next);
        case inSaveStackValue: return SaveStackValue(code, next);
        case inLoadStackValue: return LoadStackValue(code, next);
        case inInitArray: return InitArray(code, next);
        case inCopyGlobalVar: return CopyGlobalVar(code, next);
    }
    // A code outside the set (damaged code) is reported like any failing instruction.
    InternalError(std::string_view(error_text::UnknownOperationCode));
}

// --- loop ---

// A trace build (compile with -DDRAL_TRACE_MACHINE) prints every step to standard error: the
// nesting level, the stack top, the instruction as the listing shows it and the top of the stack.
#ifdef DRAL_TRACE_MACHINE
void TdiVirtualMachine::TraceStep(const TSimplifiedCode* code) const {
    std::fprintf(stderr, "[%d] top=%d %s | %s\n", FDebugStackLevel, FStackTop,
                 DumpInstruction(*code, FScript.ExpandedDebugInfo()).c_str(),
                 GetStackContentAsString().ToUtf8().c_str());
}
#define DRAL_TRACE_STEP(code) TraceStep(code)
#else
#define DRAL_TRACE_STEP(code) ((void)0)
#endif

template <bool kBlock, bool kQuick>
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::Steps(TSimplifiedCode* code,
                                                                        const TSimplifiedCode* stopA,
                                                                        const TSimplifiedCode* stopB,
                                                                        std::int32_t base) {
    static_assert(!(kBlock && kQuick), "a block loop must stop at its ends, which a fused operation could run past");
    while (code && (!kBlock || (code != stopA && code != stopB))) {
        if (kQuick && code->Quick.Shape && QuickAllowed()) {
            // The quick form runs with no per-step work due but the yield hook's count (which a
            // quiet run does not keep), and nothing in the run can change that but the hook.
            // The counting run is out of line: a second copy inlined here cost every operation
            // more than the test it saves.
            code = FAttention != 0 && FQuietRuns == 0 ? QuickRunCounting(code, base) : QuickRun<false>(code, base);
            if (!code) break;
        }
        FCurrentInstruction = code;
        DRAL_TRACE_STEP(code);
        TSimplifiedCode* next = Step<true, !kBlock>(code, code->Next);
        if (FAttention) [[unlikely]] {
            if (!kBlock && FSkipAttend) {
                FSkipAttend = false;
            } else {
                FNextInstruction = next;
                Attend();
                next = FNextInstruction;
            }
        }
        code = next;
    }
    return code;
}

// A routine loop runs the calls it enters in place until it is back at its own activation
// (`base` calls under way when it started) and that ends.
template <bool kQuick>
TSimplifiedCode* TdiVirtualMachine::RoutineSteps(TSimplifiedCode* code, std::int32_t base) {
    for (;;) {
        code = Steps<false, kQuick>(code, nullptr, nullptr, base);
        if (FInlineDepth == base) return code;
        code = ReturnFromCall();
    }
}

template <bool kBlock>
void TdiVirtualMachine::Loop(const TSimplifiedCode* stopA, const TSimplifiedCode* stopB) {
    TSimplifiedCode* code = FCurrentInstruction;
    if constexpr (kBlock) {
        code = Steps<true, false>(code, stopA, stopB, 0);
    } else {
        const std::int32_t base = FInlineDepth;
        for (;;) {
            try {
                // Without the quick form every call nests a loop in this one, so that loop keeps
                // the quick loop's code (and its stack frame) out.
                code = FQuickForm ? RoutineSteps<true>(code, base) : RoutineSteps<false>(code, base);
                break;
            } catch (...) {
                if (FInlineDepth == base) throw;
                code = UnwindCalls(base);
            }
        }
    }
    FCurrentInstruction = code;
    FNextInstruction = code;
}

// Routine loops pass nil for both stops and get a loop without the two stop tests: about six of
// the loop's own instructions per step (callgrind on bench/scripts/loop.pas: 2.50 to 2.20
// billion instructions).
void TdiVirtualMachine::RunLoop(const TSimplifiedCode* stopA, const TSimplifiedCode* stopB) {
    if (stopA || stopB) {
        Loop<true>(stopA, stopB);
    } else {
        Loop<false>(nullptr, nullptr);
    }
}

std::int32_t TdiVirtualMachine::ExecProcess(std::int32_t argCount) {
    if (FNesting >= kMaxNesting) StackOverflow();
    return RunActivation(argCount);
}

void TdiVirtualMachine::RunDebugCode(TSimplifiedCode* first) {
    TSimplifiedCode* code = first;
    while (code) {
        FCurrentInstruction = code;
        code = Step<false>(code, code->Next);
    }
}

void TdiVirtualMachine::ExecuteNextInstruction() {
    TSimplifiedCode* code = FNextInstruction;
    FCurrentInstruction = code;
    FNextInstruction = Step<false>(code, code->Next);
}

// Global code runs without pauses or the exec hook. Compiled global code runs straight through
// (a jump at most skips the routines), so it takes fewer steps than the code has instructions;
// saved code may hold a loop there instead. Past that many steps every step counts for the yield
// hook as a routine's steps do, so such a loop runs under the hook and ends when the host halts
// the run. Answers False when it was halted before it reached the main block's prologue or the
// end of the code.
bool TdiVirtualMachine::RunGlobalCode() {
    TSimplifiedCode* code = FScript.FirstInstruction();
    FCurrentInstruction = code;
    bool halted = false;
    std::int64_t straightSteps = std::int64_t{FScript.CodeLine()} + 1;
    while (code && code->OpCode != inPrepare) {
        FCurrentInstruction = code;
        TSimplifiedCode* next = Step<false>(code, code->Next);
        if (straightSteps > 0) {
            --straightSteps;
        } else if ((FAttention & kAttendYield) && FQuietRuns == 0) {
            FNextInstruction = next;
            AttendYield();
            // A halt clears the next instruction (and marks a run halted).
            if (next && !FNextInstruction) halted = true;
            next = FNextInstruction;
        }
        if (FHalted) halted = true;
        code = halted ? nullptr : next;
    }
    FCurrentInstruction = code;
    FNextInstruction = code;
    return !halted;
}

}  // namespace dral
