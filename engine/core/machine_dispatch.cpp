// The dispatch loop: one switch over the operation code, with the handlers of the stack,
// operator, variable and jump instructions defined here so that the loop inlines them, and the
// script routine call with its activation. The host-call, object, array and exception handlers
// live in machine_calls.cpp.
#include <cstdint>
#include <cstdio>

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

inline const ScriptValue& Deref(const ScriptValue& v) { return v.IsReference() ? *v.ReferenceTarget() : v; }

// Integer operands of the operators, read in the loop itself. Every integer kind but UInt64
// holds its value exactly in 64 bits: 32-bit signed payloads (Smallint, Integer, Error, Boolean
// as -1/0, ShortInt), 32-bit unsigned ones (Byte, Word, Longword) and Int64. Loops compute
// mostly on Integer and Int64 (integer literals are 64-bit): those are read inline, the other
// kinds out of line. `narrow` tells whether both are 32-bit kinds.
bool ReadInteger(const ScriptValue& v, std::int64_t& out, bool& wide) {
    switch (v.Kind()) {
        case varSmallint:
        case varInteger:
        case varError:
        case varBoolean:
        case varShortInt: out = v.IntegerPayload(); return true;
        case varByte:
        case varWord:
        case varLongWord: out = v.UnsignedPayload(); return true;
        case varInt64: out = v.Int64Payload(); wide = true; return true;
        default: return false;
    }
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

inline void TdiVirtualMachine::_PushInteger(TSimplifiedCode* code) { Push() = code->Literal; }
inline void TdiVirtualMachine::_PushDouble(TSimplifiedCode* code) { Push() = code->Literal; }
inline void TdiVirtualMachine::_PushString(TSimplifiedCode* code) { Push() = code->Literal; }
inline void TdiVirtualMachine::_PushConst(TSimplifiedCode* code) { Push() = code->Literal; }

inline void TdiVirtualMachine::_PushOutput(TSimplifiedCode* code) {
    const ScriptValue& result = Slot(FFrame.OutputBase + code->vInteger);
    Push() = result;
}

inline void TdiVirtualMachine::_Duplicate(TSimplifiedCode*) {
    NeedValues(1);
    ScriptValue& copy = Push();
    copy = FProcStack[FStackTop - 2];
}

inline void TdiVirtualMachine::_Duplicate2(TSimplifiedCode*) {
    NeedValues(2);
    const std::int32_t top = FStackTop;
    Push() = FProcStack[top - 2];
    Push() = FProcStack[top - 1];
}

inline void TdiVirtualMachine::_Drop(TSimplifiedCode* code) {
    if (code->vInteger < 0) StackUnderflow();
    NeedValues(code->vInteger);
    FStackTop -= code->vInteger;
}

inline void TdiVirtualMachine::_Swap(TSimplifiedCode*) {
    NeedValues(2);
    FProcStack[FStackTop - 1].swap(FProcStack[FStackTop - 2]);
}

// --- operators: ( a b -- r ), the result replaces a ---

#define DRAL_BINARY(expression)                        \
    NeedValues(2);                                     \
    ScriptValue& target = TopValue(2);                 \
    const ScriptValue& a = Deref(target);              \
    const ScriptValue& b = Deref(TopValue(1));         \
    expression;                                        \
    --FStackTop

#define DRAL_COMPARE(op) DRAL_BINARY(target.SetBoolean(Compare<CompareOp::op>(a, b)))

inline void TdiVirtualMachine::_OperNE(TSimplifiedCode*) { DRAL_COMPARE(NotEqual); }
inline void TdiVirtualMachine::_OperGE(TSimplifiedCode*) { DRAL_COMPARE(GreaterOrEqual); }
inline void TdiVirtualMachine::_OperLE(TSimplifiedCode*) { DRAL_COMPARE(LessOrEqual); }
inline void TdiVirtualMachine::_OperEqual(TSimplifiedCode*) { DRAL_COMPARE(Equal); }
inline void TdiVirtualMachine::_OperGreater(TSimplifiedCode*) { DRAL_COMPARE(Greater); }
inline void TdiVirtualMachine::_OperLess(TSimplifiedCode*) { DRAL_COMPARE(Less); }

// A comparison followed by a conditional jump (the test of every loop and if statement): in a
// run without per-step work the jump takes the result at once, without a step and a Boolean of
// its own. Pausing, stepping and the exec hook see both instructions; the yield hook counts the
// pair as one step. A breakpoint on the jump has replaced its operation code, so it stops there.
// Callgrind on bench/scripts/loop.pas: 2.20 to 2.10 billion instructions.
template <CompareOp op>
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::CompareAndJump(TSimplifiedCode* next) {
    NeedValues(2);
    ScriptValue& target = TopValue(2);
    const bool result = Compare<op>(Deref(target), Deref(TopValue(1)));
    if (next && (FAttention & ~kAttendYield) == 0) {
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

#undef DRAL_COMPARE

[[gnu::always_inline]] inline void TdiVirtualMachine::_OperAdd(TSimplifiedCode* code) {
    DRAL_BINARY(if (code->vInteger != kForLoopStep || !ForStepPastRange(target, a, b))
                    Arithmetic<IntegerOp::Add>(target, a, b));
}
inline void TdiVirtualMachine::_OperConcat(TSimplifiedCode*) {
    DRAL_BINARY(target = ScriptValueConcat(a, b));
}
[[gnu::always_inline]] inline void TdiVirtualMachine::_OperSub(TSimplifiedCode*) {
    DRAL_BINARY(Arithmetic<IntegerOp::Subtract>(target, a, b));
}
inline void TdiVirtualMachine::_OperOr(TSimplifiedCode*) { DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::Or>(a, b))); }
inline void TdiVirtualMachine::_OperXor(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::Xor>(a, b)));
}
[[gnu::always_inline]] inline void TdiVirtualMachine::_OperMul(TSimplifiedCode*) {
    DRAL_BINARY(Arithmetic<IntegerOp::Multiply>(target, a, b));
}
inline void TdiVirtualMachine::_OperSlash(TSimplifiedCode*) {
    DRAL_BINARY(target = ScriptValueDivide(a, b));
}
[[gnu::always_inline]] inline void TdiVirtualMachine::_OperDiv(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(QuotientOf(a, b)));
}
[[gnu::always_inline]] inline void TdiVirtualMachine::_OperMod(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ModuloOf(a, b)));
}
inline void TdiVirtualMachine::_OperAnd(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(BitwiseOf<BitOp::And>(a, b)));
}
inline void TdiVirtualMachine::_OperShl(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ScriptValueShl(a, b)));
}
inline void TdiVirtualMachine::_OperShr(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ScriptValueShr(a, b)));
}
inline void TdiVirtualMachine::_OperExp(TSimplifiedCode*) { DRAL_BINARY(target = ScriptValueExp(a, b)); }

#undef DRAL_BINARY

inline void TdiVirtualMachine::_OperNeg(TSimplifiedCode*) {
    NeedValues(1);
    ScriptValue& target = TopValue(1);
    target = ScriptValueNeg(Deref(target));
}

inline void TdiVirtualMachine::_OperNot(TSimplifiedCode*) {
    NeedValues(1);
    ScriptValue& target = TopValue(1);
    target.SetBoolean(ScriptValueNot(Deref(target)));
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

// The addition in the run loops: integers as _OperAdd, inline; every other pairing out of line,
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
inline TSimplifiedCode* TdiVirtualMachine::_JumpIfFalse(TSimplifiedCode* code, TSimplifiedCode* next) {
    bool condition = ConditionOnTop();
    --FStackTop;
    return condition ? next : code->Target();
}
inline TSimplifiedCode* TdiVirtualMachine::_JumpIfTrue(TSimplifiedCode* code, TSimplifiedCode* next) {
    bool condition = ConditionOnTop();
    --FStackTop;
    return condition ? code->Target() : next;
}
inline TSimplifiedCode* TdiVirtualMachine::_Jump(TSimplifiedCode* code, TSimplifiedCode*) {
    if (code->vByte != 0) [[unlikely]] return BeginLeave(code);
    return code->Target();
}
inline TSimplifiedCode* TdiVirtualMachine::_TestIfFalse(TSimplifiedCode* code, TSimplifiedCode* next) {
    return ConditionOnTop() ? next : code->Target();
}
// Short-circuit `or` jumps past its right operand only when the left one already decides the
// result: Boolean True, or an integer with every bit set. Any other value falls through so the
// operator computes the result (integer `6 or 1` gives 7, not 6).
inline TSimplifiedCode* TdiVirtualMachine::_TestIfTrue(TSimplifiedCode* code, TSimplifiedCode* next) {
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

inline void TdiVirtualMachine::_StoreVar(TSimplifiedCode* code) {
    ScriptValue& cell = Local(code);
    NeedValues(1);
    cell = TopValue(1);
    --FStackTop;
}
inline void TdiVirtualMachine::_StoreVarRef(TSimplifiedCode* code) {
    ScriptValue& cell = Local(code);
    NeedValues(1);
    WriteThrough(cell, Deref(TopValue(1)));
    --FStackTop;
}
inline void TdiVirtualMachine::_StoreGlobalVar(TSimplifiedCode* code) {
    ScriptValue& cell = Slot(code->vInteger);
    NeedValues(1);
    cell = TopValue(1);
    --FStackTop;
}
// ( value index... -- ): one integer index into a one-dimensional array writes the element
// directly; every other shape goes through the general element write.
[[gnu::noinline]] void TdiVirtualMachine::StoreElement(ScriptValue& cell, std::int32_t count) {
    NeedValues(count + 1);
    FStackTop -= count + 1;
    ScriptValue& variable = *DerefPValue(&cell);
    if (count == 1) {
        if (ScriptValue* element = ScriptArrayElementForWrite(variable, Deref(FProcStack[FStackTop + 1]))) {
            *element = FProcStack[FStackTop];
            return;
        }
    }
    SetScriptArrayElement(variable, FStackTop, count);
}
inline void TdiVirtualMachine::_StoreIdxVar(TSimplifiedCode* code) { StoreElement(Local(code), code->vByte); }
inline void TdiVirtualMachine::_StoreIdxVarRef(TSimplifiedCode* code) { _StoreIdxVar(code); }
inline void TdiVirtualMachine::_StoreGlobalIdxVar(TSimplifiedCode* code) {
    StoreElement(Slot(code->vInteger), code->vByte);
}
inline void TdiVirtualMachine::_StoreInput(TSimplifiedCode* code) {
    ScriptValue& cell = Local(code);
    cell = Deref(Slot(FFrame.InputBase + FFrame.InputOffset));
    ++FFrame.InputOffset;
}

inline void TdiVirtualMachine::_StoreVarInteger(TSimplifiedCode* code) { Local(code) = code->Literal; }
inline void TdiVirtualMachine::_StoreVarRefInteger(TSimplifiedCode* code) {
    ScriptValue& cell = Local(code);
    if (cell.IsReference()) {
        // Through a reference the literal is always a signed 64-bit integer.
        cell.ReferenceTarget()->SetInt64(code->valueInt64());
    } else {
        cell = code->Literal;
    }
}
inline void TdiVirtualMachine::_StoreVarDouble(TSimplifiedCode* code) { Local(code) = code->Literal; }
inline void TdiVirtualMachine::_StoreVarRefDouble(TSimplifiedCode* code) {
    WriteThrough(Local(code), code->Literal);
}
inline void TdiVirtualMachine::_StoreVarString(TSimplifiedCode* code) { Local(code) = code->Literal; }
inline void TdiVirtualMachine::_StoreVarRefString(TSimplifiedCode* code) {
    WriteThrough(Local(code), code->Literal);
}
inline void TdiVirtualMachine::_StoreVarConst(TSimplifiedCode* code) { Local(code) = code->Literal; }
inline void TdiVirtualMachine::_StoreVarRefConst(TSimplifiedCode* code) {
    WriteThrough(Local(code), code->Literal);
}
inline void TdiVirtualMachine::_CopyVar(TSimplifiedCode* code) {
    const ScriptValue& source = Deref(Local(code));
    Slot(FFrame.StackBase + code->vInteger2()) = source;
}
inline void TdiVirtualMachine::_CopyVarRef(TSimplifiedCode* code) {
    const ScriptValue& source = Deref(Local(code));
    WriteThrough(Slot(FFrame.StackBase + code->vInteger2()), source);
}
inline void TdiVirtualMachine::_CopyGlobalVar(TSimplifiedCode* code) {
    const ScriptValue& source = Deref(Slot(code->vInteger));
    Slot(code->vInteger2()) = source;
}

// --- variable loads ---

inline void TdiVirtualMachine::_PushVar(TSimplifiedCode* code) {
    const ScriptValue& source = Deref(Local(code));
    Push() = source;
}
inline void TdiVirtualMachine::_PushGlobalVar(TSimplifiedCode* code) {
    const ScriptValue& source = Deref(Slot(code->vInteger));
    Push() = source;
}
inline void TdiVirtualMachine::_PushVarByRef(TSimplifiedCode* code) {
    ScriptValue& cell = Local(code);
    Push() = CreateReferenceValue(&cell);
}
inline void TdiVirtualMachine::_PushGlobalVarByRef(TSimplifiedCode* code) {
    ScriptValue& cell = Slot(code->vInteger);
    Push() = CreateReferenceValue(&cell);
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
inline void TdiVirtualMachine::_PushIdxVar(TSimplifiedCode* code) { PushElement(Deref(Local(code)), code->vByte); }
inline void TdiVirtualMachine::_PushGlobalIdxVar(TSimplifiedCode* code) {
    PushElement(Deref(Slot(code->vInteger)), code->vByte);
}

// --- variable tests: jump when the comparison gives vByte ---

inline TSimplifiedCode* TdiVirtualMachine::_VarTest(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    NeedValues(1);
    bool equal = ScriptValueEqual(variable, Deref(TopValue(1)));
    --FStackTop;
    return equal == (code->vByte != 0) ? code->Target() : next;
}
inline TSimplifiedCode* TdiVirtualMachine::_VarTestInteger(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) return code->Target();
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::_VarTestDouble(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger1));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) return code->Target();
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::_VarTestString(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) return code->Target();
    return next;
}
inline TSimplifiedCode* TdiVirtualMachine::_VarTestVar(TSimplifiedCode* code, TSimplifiedCode* next) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    const ScriptValue& other = Deref(Slot(FFrame.StackBase + code->vInteger3()));
    if (ScriptValueEqual(variable, other) == (code->vByte != 0)) return code->Target();
    return next;
}

// --- temporary stack ---

inline void TdiVirtualMachine::_SaveStackValue(TSimplifiedCode* code) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || FTempStackTop + n > kTempStackSize) StackOverflow();
    NeedValues(n);
    for (std::int32_t i = 0; i < n; ++i) FTempStack[FTempStackTop++] = FProcStack[--FStackTop];
}

inline void TdiVirtualMachine::_LoadStackValue(TSimplifiedCode* code) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || FTempStackTop < n) StackUnderflow();
    if (FStackTop + n > kStackSize) StackOverflow();
    ReserveSlots(FStackTop + n);
    for (std::int32_t i = 0; i < n; ++i) FProcStack[FStackTop++] = FTempStack[--FTempStackTop];
}

// --- routine entry ---

inline void TdiVirtualMachine::_Prepare(TSimplifiedCode* code) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || FStackTop + n > kStackSize) StackOverflow();
    ReserveSlots(FStackTop + n);
    for (std::int32_t i = 0; i < n; ++i) FProcStack[FStackTop + i].SetNull();
    FStackTop += n;
    FFrame.PrepareInstruction = code;
}

inline void TdiVirtualMachine::_GlobalPrepare(TSimplifiedCode* code) {
    const std::int32_t n = code->vInteger;
    if (n < 0 || FStackTop + n > kStackSize) StackOverflow();
    ReserveSlots(FStackTop + n);
    FStackTop += n;
}

// --- activations ---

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
inline void TdiVirtualMachine::_Call(TSimplifiedCode* code) {
    TSimplifiedCode* entry = code->Target();
    if (!entry) [[unlikely]] InvalidSubroutineCall();
    NeedValues(code->vByte);
    // Checked before the callee becomes current, so the error names this call.
    if (FNesting >= kMaxNesting) StackOverflow();
    FCurrentInstruction = entry;
    FFrame.OutputBase = FStackTop + entry->vInteger;
    RunActivation(code->vByte);
    FStackTop -= code->vByte;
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
        FNextInstruction = next;
        _CallProc(code);
        return FNextInstruction;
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

inline TSimplifiedCode* TdiVirtualMachine::_Ret(TSimplifiedCode*, TSimplifiedCode*) { return nullptr; }

// --- the switch ---

// Handlers that can run other code (calls, try blocks, host callbacks, breakpoints) see and may
// change FNextInstruction; every other step keeps the next instruction in a register, which
// spares the loop a store-and-reload on its critical path.
template <bool kFuse>
[[gnu::always_inline]] inline TSimplifiedCode* TdiVirtualMachine::Step(TSimplifiedCode* code, TSimplifiedCode* next) {
    switch (code->OpCode) {
        case inPrepare: _Prepare(code); return next;
        case inPushInteger: _PushInteger(code); return next;
        case inPushDouble: _PushDouble(code); return next;
        case inPushString: _PushString(code); return next;
        case inPushConst: _PushConst(code); return next;
        case inPushOutput: _PushOutput(code); return next;
        case inPushClass: _PushClass(code); return next;
        case inDuplicate: _Duplicate(code); return next;
        case inDuplicate2: _Duplicate2(code); return next;
        case inDrop: _Drop(code); return next;
        case inSwap2: _Swap(code); return next;
        case inOperNE:
            if constexpr (kFuse) return CompareAndJump<CompareOp::NotEqual>(next);
            _OperNE(code);
            return next;
        case inOperGE:
            if constexpr (kFuse) return CompareAndJump<CompareOp::GreaterOrEqual>(next);
            _OperGE(code);
            return next;
        case inOperLE:
            if constexpr (kFuse) return CompareAndJump<CompareOp::LessOrEqual>(next);
            _OperLE(code);
            return next;
        case inOperEqual:
            if constexpr (kFuse) return CompareAndJump<CompareOp::Equal>(next);
            _OperEqual(code);
            return next;
        case inOperGreater:
            if constexpr (kFuse) return CompareAndJump<CompareOp::Greater>(next);
            _OperGreater(code);
            return next;
        case inOperLess:
            if constexpr (kFuse) return CompareAndJump<CompareOp::Less>(next);
            _OperLess(code);
            return next;
        case inOperAdd:
            if constexpr (kFuse) return AddOrAppend(code, next);
            _OperAdd(code);
            return next;
        case inOperConcat: _OperConcat(code); return next;
        case inOperSub: _OperSub(code); return next;
        case inOperOr: _OperOr(code); return next;
        case inOperXor: _OperXor(code); return next;
        case inOperMul: _OperMul(code); return next;
        case inOperSlash: _OperSlash(code); return next;
        case inOperDiv: _OperDiv(code); return next;
        case inOperMod: _OperMod(code); return next;
        case inOperAnd: _OperAnd(code); return next;
        case inOperShl: _OperShl(code); return next;
        case inOperShr: _OperShr(code); return next;
        case inOperExp: _OperExp(code); return next;
        case inOperIs: _OperIs(code); return next;
        case inOperNeg: _OperNeg(code); return next;
        case inOperNot: _OperNot(code); return next;
        case inJumpIfFalse: return _JumpIfFalse(code, next);
        case inJumpIfTrue: return _JumpIfTrue(code, next);
        case inJump: return _Jump(code, next);
        case inStoreVar: _StoreVar(code); return next;
        case inStoreVarRef: _StoreVarRef(code); return next;
        case inStoreIdxVar: FNextInstruction = next; _StoreIdxVar(code); return FNextInstruction;
        case inStoreIdxVarRef: FNextInstruction = next; _StoreIdxVarRef(code); return FNextInstruction;
        case inStoreVarInteger: _StoreVarInteger(code); return next;
        case inStoreVarRefInteger: _StoreVarRefInteger(code); return next;
        case inStoreVarDouble: _StoreVarDouble(code); return next;
        case inStoreVarRefDouble: _StoreVarRefDouble(code); return next;
        case inStoreVarString: _StoreVarString(code); return next;
        case inStoreVarRefString: _StoreVarRefString(code); return next;
        case inStoreVarConst: _StoreVarConst(code); return next;
        case inStoreVarRefConst: _StoreVarRefConst(code); return next;
        case inCopyVar: _CopyVar(code); return next;
        case inCopyVarRef: _CopyVarRef(code); return next;
        case inStoreInput: _StoreInput(code); return next;
        case inPushVar: _PushVar(code); return next;
        case inPushIdxVar: _PushIdxVar(code); return next;
        case inPushVarByRef: _PushVarByRef(code); return next;
        case inVarTest: return _VarTest(code, next);
        case inVarTestInteger: return _VarTestInteger(code, next);
        case inVarTestDouble: return _VarTestDouble(code, next);
        case inVarTestString: return _VarTestString(code, next);
        case inVarTestVar: return _VarTestVar(code, next);
        case inStoreGlobalVar: _StoreGlobalVar(code); return next;
        case inStoreGlobalIdxVar: FNextInstruction = next; _StoreGlobalIdxVar(code); return FNextInstruction;
        case inPushGlobalVar: _PushGlobalVar(code); return next;
        case inPushGlobalIdxVar: _PushGlobalIdxVar(code); return next;
        case inPushGlobalVarByRef: _PushGlobalVarByRef(code); return next;
        case inCall: FNextInstruction = next; _Call(code); return FNextInstruction;
        case inRet: return _Ret(code, next);
        case inExecFun: _ExecFun(code); return next;
        case inCallProc:
            if (code->vProc.code == &TdiProperty::ReadConstantProc) return ReadConstant<kFuse>(code, next);
            FNextInstruction = next;
            _CallProc(code);
            return FNextInstruction;
        case inTryFinally: FNextInstruction = next; _TryFinally(code); return FNextInstruction;
        case inTryExcept: FNextInstruction = next; _TryExcept(code); return FNextInstruction;
        case inCallClassProc: FNextInstruction = next; _CallClassProc(code); return FNextInstruction;
        case inBreakPoint: FNextInstruction = next; _BreakPoint(code); return FNextInstruction;
        case inAbort: _Abort(code); return next;
        case inArrayOf: _ArrayOf(code); return next;
        case inCastClass: _CastClass(code); return next;
        case inWithObject: _WithObject(code); return next;
        case inGlobalPrepare: _GlobalPrepare(code); return next;
        case inTestIfFalse: return _TestIfFalse(code, next);
        case inTestIfTrue: return _TestIfTrue(code, next);
        case inSaveStackValue: _SaveStackValue(code); return next;
        case inLoadStackValue: _LoadStackValue(code); return next;
        case inInitArray: _InitArray(code); return next;
        case inCopyGlobalVar: _CopyGlobalVar(code); return next;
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

template <bool kBlock>
void TdiVirtualMachine::Loop(const TSimplifiedCode* stopA, const TSimplifiedCode* stopB) {
    TSimplifiedCode* code = FCurrentInstruction;
    while (code && (!kBlock || (code != stopA && code != stopB))) {
        FCurrentInstruction = code;
        DRAL_TRACE_STEP(code);
        TSimplifiedCode* next = Step<true>(code, code->Next);
        if (FAttention) [[unlikely]] {
            FNextInstruction = next;
            Attend();
            next = FNextInstruction;
        }
        code = next;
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

void TdiVirtualMachine::RunGlobalCode() {
    TSimplifiedCode* code = FScript.FirstInstruction();
    FCurrentInstruction = code;
    while (code && code->OpCode != inPrepare) {
        FCurrentInstruction = code;
        code = Step<false>(code, code->Next);
    }
    FCurrentInstruction = code;
    FNextInstruction = code;
}

}  // namespace dral
