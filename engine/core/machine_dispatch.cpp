// The dispatch loop: one switch over the operation code, with the handlers of the stack,
// operator, variable and jump instructions defined here so that the loop inlines them (in every
// build but a sanitized one, which keeps them out of line: sanitized_build.h), and the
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
#include "engine/core/sanitized_build.h"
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

DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::PushLiteral(TSimplifiedCode* code, TSimplifiedCode* next) {
    Push() = code->Literal;
    return next;
}

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::PushOutput(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& result = CheckSlotRead(Slot(FFrame.OutputBase + code->vInteger));
    Push() = result;
    return next;
}

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::Duplicate(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(1);
    ScriptValue& copy = Push();
    copy = FProcStack[FStackTop - 2];
    return next;
}

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::Duplicate2(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(2);
    const std::int32_t top = FStackTop;
    Push() = FProcStack[top - 2];
    Push() = FProcStack[top - 1];
    return next;
}

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::Drop(TSimplifiedCode* code, TSimplifiedCode* next) {
    if (code->vInteger < 0) StackUnderflow();
    NeedValues(code->vInteger);
    FStackTop -= code->vInteger;
    return next;
}

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::Swap2(TSimplifiedCode*, TSimplifiedCode* next) {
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
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::Comparison(TSimplifiedCode*, TSimplifiedCode* next) {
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
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::OperAdd(TSimplifiedCode* code, TSimplifiedCode* next) {
    if constexpr (kFuse) return AddOrAppend(code, next);
    DRAL_BINARY(if (code->vInteger != kForLoopStep || !ForStepPastRange(target, a, b))
                    Arithmetic<IntegerOp::Add>(target, a, b));
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperConcat(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target = ScriptValueConcat(a, b));
    return next;
}
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::OperSub(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(Arithmetic<IntegerOp::Subtract>(target, a, b));
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperOr(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::Or>(a, b)));
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperXor(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::Xor>(a, b)));
    return next;
}
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::OperMul(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(Arithmetic<IntegerOp::Multiply>(target, a, b));
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperSlash(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target = ScriptValueDivide(a, b));
    return next;
}
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::OperDiv(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(QuotientOf(a, b)));
    return next;
}
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::OperMod(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(ModuloOf(a, b)));
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperAnd(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::And>(a, b)));
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperShl(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(ScriptValueShl(a, b)));
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperShr(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target.SetInteger(ScriptValueShr(a, b)));
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperExp(TSimplifiedCode*, TSimplifiedCode* next) {
    DRAL_BINARY(target = ScriptValueExp(a, b));
    return next;
}

#undef DRAL_BINARY

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperNeg(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(1);
    ScriptValue& target = TopValue(1);
    target = ScriptValueNeg(Deref(target));
    return next;
}

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::OperNot(TSimplifiedCode*, TSimplifiedCode* next) {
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
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::AddOrAppend(TSimplifiedCode* code,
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
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::JumpIfFalse(TSimplifiedCode* code, TSimplifiedCode* next) {
    bool condition = ConditionOnTop();
    --FStackTop;
    return condition ? next : code->Target();
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::JumpIfTrue(TSimplifiedCode* code, TSimplifiedCode* next) {
    bool condition = ConditionOnTop();
    --FStackTop;
    return condition ? code->Target() : next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::Jump(TSimplifiedCode* code, TSimplifiedCode*) {
    if (code->vByte != 0) [[unlikely]] return BeginLeave(code);
    return code->Target();
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::TestIfFalse(TSimplifiedCode* code, TSimplifiedCode* next) {
    return ConditionOnTop() ? next : code->Target();
}
// Short-circuit `or` jumps past its right operand only when the left one already decides the
// result: Boolean True, or an integer with every bit set. Any other value falls through so the
// operator computes the result (integer `6 or 1` gives 7, not 6).
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::TestIfTrue(TSimplifiedCode* code, TSimplifiedCode* next) {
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

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::StoreVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    NeedValues(1);
    cell = TopValue(1);
    --FStackTop;
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::StoreVarRef(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    NeedValues(1);
    WriteThrough(cell, Deref(TopValue(1)));
    --FStackTop;
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::StoreGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next) {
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
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::StoreIdxVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    StoreElement(Local(code), code->vByte);
    return FNextInstruction;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::StoreGlobalIdxVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    StoreElement(Slot(code->vInteger), code->vByte);
    return FNextInstruction;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::StoreInput(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    cell = Deref(Slot(FFrame.InputBase + FFrame.InputOffset));
    ++FFrame.InputOffset;
    return next;
}

// inStoreVarInteger, inStoreVarDouble, inStoreVarString, inStoreVarConst.
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::StoreLiteral(TSimplifiedCode* code, TSimplifiedCode* next) {
    Local(code) = code->Literal;
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::StoreVarRefInteger(TSimplifiedCode* code, TSimplifiedCode* next) {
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
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::StoreLiteralThrough(TSimplifiedCode* code, TSimplifiedCode* next) {
    WriteThrough(Local(code), code->Literal);
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::CopyVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Local(code));
    Slot(FFrame.StackBase + code->vInteger2()) = source;
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::CopyVarRef(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Local(code));
    WriteThrough(Slot(FFrame.StackBase + code->vInteger2()), source);
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::CopyGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Slot(code->vInteger));
    Slot(code->vInteger2()) = source;
    return next;
}

// --- variable loads ---

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::PushVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Local(code));
    Push() = source;
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::PushGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& source = Deref(Slot(code->vInteger));
    Push() = source;
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::PushVarByRef(TSimplifiedCode* code, TSimplifiedCode* next) {
    ScriptValue& cell = Local(code);
    Push() = CreateReferenceValue(&cell);
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::PushGlobalVarByRef(TSimplifiedCode* code, TSimplifiedCode* next) {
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
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::PushIdxVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    PushElement(Deref(Local(code)), code->vByte);
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::PushGlobalIdxVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    PushElement(Deref(Slot(code->vInteger)), code->vByte);
    return next;
}

// --- variable tests: jump when the comparison gives vByte ---

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::VarTest(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    NeedValues(1);
    bool equal = ScriptValueEqual(variable, Deref(TopValue(1)));
    --FStackTop;
    return equal == (code->vByte != 0) ? code->Target() : next;
}
// inVarTestInteger, inVarTestString.
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::VarTestLiteral(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) return code->Target();
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::VarTestDouble(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger1));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) return code->Target();
    return next;
}
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::VarTestVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    const ScriptValue& other = Deref(Slot(FFrame.StackBase + code->vInteger3()));
    if (ScriptValueEqual(variable, other) == (code->vByte != 0)) return code->Target();
    return next;
}

// --- temporary stack ---

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::SaveStackValue(TSimplifiedCode* code, TSimplifiedCode* next) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || n > kTempStackSize - FTempStackTop) StackOverflow();
    NeedValues(n);
    for (std::int32_t i = 0; i < n; ++i) FTempStack[FTempStackTop++] = FProcStack[--FStackTop];
    return next;
}

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::LoadStackValue(TSimplifiedCode* code, TSimplifiedCode* next) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || FTempStackTop < n) StackUnderflow();
    if (n > kStackSize - FStackTop) StackOverflow();
    ReserveSlots(FStackTop + n);
    for (std::int32_t i = 0; i < n; ++i) FProcStack[FStackTop++] = FTempStack[--FTempStackTop];
    return next;
}

// --- routine entry ---

// The checks are written so that they cannot overflow, whatever count the code holds.
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::Prepare(TSimplifiedCode* code, TSimplifiedCode* next) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || n > kStackSize - FStackTop) StackOverflow();
    ReserveSlots(FStackTop + n);
    for (std::int32_t i = 0; i < n; ++i) FProcStack[FStackTop + i].SetNull();
    FStackTop += n;
    FFrame.PrepareInstruction = code;
    return next;
}

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::GlobalPrepare(TSimplifiedCode* code, TSimplifiedCode* next) {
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
DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::Call(TSimplifiedCode* code, TSimplifiedCode* next) {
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

// The same call in a routine loop with same-frame calls on: the activation's registers are saved
// as RunActivation saves them (after the output base is set) and the loop goes on at the
// callee's entry; ReturnFromCall and UnwindCalls do what RunActivation and Call do after the
// callee's loop. The per-step work of the call step waits for its return, as with a nested loop.
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::EnterCall(TSimplifiedCode* code,
                                                                     TSimplifiedCode* next) {
    if (!FSameFrameCalls) [[unlikely]] return Call(code, next);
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

void TdiVirtualMachine::MakeInlineCalls() {
    FInlineCalls = std::make_unique<TInlineCall[]>(kMaxNesting);
    FQuickCallsReady = FSameFrameCalls;
}

// EndActivation with the callee's loop ended on nil, then the rest of Call.
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::ReturnFromCall() {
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
    if (next && next->OpCode == inPushOutput && next->Quick->Shape == TQuickShape::None &&
        (FAttention & ~kAttendYield) == 0) {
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
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::ReadConstant(TSimplifiedCode* code,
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
    const ScriptValue& value = static_cast<const TdiProperty*>(code->vProc().target)->Value();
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

DRAL_LOOP_INLINE TSimplifiedCode* TdiVirtualMachine::Ret(TSimplifiedCode*, TSimplifiedCode*) { return nullptr; }

// --- the quick form ---

// Included here once, so that the quick run and its steps are inlined into the routine loop and
// compiled with this file's options (see CMakeLists.txt).
#include "engine/core/machine_quick_run.inc"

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
DRAL_LOOP_FORCE_INLINE TSimplifiedCode* TdiVirtualMachine::Step(TSimplifiedCode* code, TSimplifiedCode* next) {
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
            return code->vProc().code == &TdiProperty::ReadConstantProc ? ReadConstant<kFuse>(code, next)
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
        if (kQuick && code->Quick->Shape != TQuickShape::None && QuickAllowed()) {
            // The quick form runs with no per-step work due but the yield hook's count (which a
            // quiet run does not keep), and nothing in the run can change that but the hook.
            // The counting run is out of line: a second copy inlined here cost every operation
            // more than the test it saves.
            code = FAttention != 0 && FQuietRuns == 0 ? QuickRunCounting(code, base)
                   : code->Quick->Lean                ? QuickRun<false, true>(code, base)
                                                     : QuickRunFull(code, base);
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
                // Without the quick form the loop keeps the quick run's code (and its stack frame)
                // out; calls nested in it without same-frame calls do the same.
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
