// The dispatch loop: one switch over the operation code, with the handlers of the stack,
// operator, variable and jump instructions defined here so that the loop inlines them. The
// call, object, array and exception handlers live in machine_calls.cpp.
#include <cstdint>
#include <cstdio>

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

namespace {

// `mod` on two integers with a positive divisor is the common case of loops; it skips the
// call and the 64-bit widening. Zero, -1 and other kinds keep the full rules.
inline std::int32_t ModuloOf(const ScriptValue& a, const ScriptValue& b) {
    if (value_detail::BothIntegers(a, b) && b.IntegerPayload() > 0) {
        return a.IntegerPayload() % b.IntegerPayload();
    }
    return ScriptValueMod(a, b);
}

inline const ScriptValue& Deref(const ScriptValue& v) { return v.IsReference() ? *v.ReferenceTarget() : v; }

// Integer literals are 64-bit values, so loops mostly compute on 64-bit and 32-bit integers.
// For those pairs the value rules are plain 64-bit arithmetic (a result that stays in range is
// a 64-bit integer) and exact comparison; the operations below take that path here and leave
// every other pairing, and any overflow, to the value operations. Measured on the counting loop
// of bench_machine: about a quarter of the time per step.
inline bool WideIntegers(const ScriptValue& a, const ScriptValue& b, std::int64_t& x, std::int64_t& y) {
    const TVarType ka = a.Kind();
    const TVarType kb = b.Kind();
    if ((ka != varInt64 && ka != varInteger) || (kb != varInt64 && kb != varInteger)) return false;
    if (ka == varInteger && kb == varInteger) return false;  // the value operations' own fast path
    x = ka == varInt64 ? a.Int64Payload() : a.IntegerPayload();
    y = kb == varInt64 ? b.Int64Payload() : b.IntegerPayload();
    return true;
}

enum class IntegerOp { Add, Subtract, Multiply };

template <IntegerOp op>
inline void Arithmetic(ScriptValue& target, const ScriptValue& a, const ScriptValue& b) {
    std::int64_t x, y, r;
    if (WideIntegers(a, b, x, y)) {
        bool overflow = op == IntegerOp::Add        ? __builtin_add_overflow(x, y, &r)
                        : op == IntegerOp::Subtract ? __builtin_sub_overflow(x, y, &r)
                                                    : __builtin_mul_overflow(x, y, &r);
        if (!overflow) {
            target.SetInt64(r);
            return;
        }
    }
    target = op == IntegerOp::Add        ? ScriptValueAdd(a, b)
             : op == IntegerOp::Subtract ? ScriptValueSubtract(a, b)
                                         : ScriptValueMultiply(a, b);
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

#define DRAL_COMPARE(integers, values)                                          \
    std::int64_t x, y;                                                         \
    DRAL_BINARY(target.SetBoolean(WideIntegers(a, b, x, y) ? (integers) : (values)))

inline void TdiVirtualMachine::_OperNE(TSimplifiedCode*) { DRAL_COMPARE(x != y, !ScriptValueEqual(a, b)); }
inline void TdiVirtualMachine::_OperGE(TSimplifiedCode*) {
    DRAL_COMPARE(x >= y, ScriptValueGreaterOrEqual(a, b));
}
inline void TdiVirtualMachine::_OperLE(TSimplifiedCode*) { DRAL_COMPARE(x <= y, ScriptValueLessOrEqual(a, b)); }
inline void TdiVirtualMachine::_OperEqual(TSimplifiedCode*) { DRAL_COMPARE(x == y, ScriptValueEqual(a, b)); }
inline void TdiVirtualMachine::_OperGreater(TSimplifiedCode*) { DRAL_COMPARE(x > y, ScriptValueGreater(a, b)); }
inline void TdiVirtualMachine::_OperLess(TSimplifiedCode*) { DRAL_COMPARE(x < y, ScriptValueLess(a, b)); }

#undef DRAL_COMPARE

inline void TdiVirtualMachine::_OperAdd(TSimplifiedCode*) { DRAL_BINARY(Arithmetic<IntegerOp::Add>(target, a, b)); }
inline void TdiVirtualMachine::_OperConcat(TSimplifiedCode*) {
    DRAL_BINARY(target = ScriptValueConcat(a, b));
}
inline void TdiVirtualMachine::_OperSub(TSimplifiedCode*) {
    DRAL_BINARY(Arithmetic<IntegerOp::Subtract>(target, a, b));
}
inline void TdiVirtualMachine::_OperOr(TSimplifiedCode*) { DRAL_BINARY(target.SetInteger(ScriptValueOr(a, b))); }
inline void TdiVirtualMachine::_OperXor(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ScriptValueXor(a, b)));
}
inline void TdiVirtualMachine::_OperMul(TSimplifiedCode*) {
    DRAL_BINARY(Arithmetic<IntegerOp::Multiply>(target, a, b));
}
inline void TdiVirtualMachine::_OperSlash(TSimplifiedCode*) {
    DRAL_BINARY(target = ScriptValueDivide(a, b));
}
inline void TdiVirtualMachine::_OperDiv(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ScriptValueDiv(a, b)));
}
inline void TdiVirtualMachine::_OperMod(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ModuloOf(a, b)));
}
inline void TdiVirtualMachine::_OperAnd(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ScriptValueAnd(a, b)));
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
inline void TdiVirtualMachine::_StoreIdxVar(TSimplifiedCode* code) {
    ScriptValue& cell = Local(code);
    NeedValues(code->vByte + 1);
    FStackTop -= code->vByte + 1;
    SetScriptArrayElement(*DerefPValue(&cell), FStackTop, code->vByte);
}
inline void TdiVirtualMachine::_StoreIdxVarRef(TSimplifiedCode* code) { _StoreIdxVar(code); }
inline void TdiVirtualMachine::_StoreGlobalIdxVar(TSimplifiedCode* code) {
    ScriptValue& cell = Slot(code->vInteger);
    NeedValues(code->vByte + 1);
    FStackTop -= code->vByte + 1;
    SetScriptArrayElement(*DerefPValue(&cell), FStackTop, code->vByte);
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
inline void TdiVirtualMachine::_PushIdxVar(TSimplifiedCode* code) {
    const ScriptValue& source = Deref(Local(code));
    NeedValues(code->vByte);
    FStackTop -= code->vByte;
    ScriptValue element = GetScriptArrayElement(source, FStackTop, code->vByte);
    Push() = std::move(element);
}
inline void TdiVirtualMachine::_PushGlobalIdxVar(TSimplifiedCode* code) {
    const ScriptValue& source = Deref(Slot(code->vInteger));
    NeedValues(code->vByte);
    FStackTop -= code->vByte;
    ScriptValue element = GetScriptArrayElement(source, FStackTop, code->vByte);
    Push() = std::move(element);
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

inline TSimplifiedCode* TdiVirtualMachine::_Ret(TSimplifiedCode*, TSimplifiedCode*) { return nullptr; }

// --- the switch ---

// Handlers that can run other code (calls, try blocks, host callbacks, breakpoints) see and may
// change FNextInstruction; every other step keeps the next instruction in a register, which
// spares the loop a store-and-reload on its critical path.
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
        case inOperNE: _OperNE(code); return next;
        case inOperGE: _OperGE(code); return next;
        case inOperLE: _OperLE(code); return next;
        case inOperEqual: _OperEqual(code); return next;
        case inOperGreater: _OperGreater(code); return next;
        case inOperLess: _OperLess(code); return next;
        case inOperAdd: _OperAdd(code); return next;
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
        case inCallProc: FNextInstruction = next; _CallProc(code); return FNextInstruction;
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

void TdiVirtualMachine::RunLoop(const TSimplifiedCode* stopA, const TSimplifiedCode* stopB) {
    TSimplifiedCode* code = FCurrentInstruction;
    // Routine loops pass nil for both stops, so the extra tests of block loops cost a routine
    // loop two register compares that always fail.
    while (code && code != stopA && code != stopB) {
        FCurrentInstruction = code;
        DRAL_TRACE_STEP(code);
        TSimplifiedCode* next = Step(code, code->Next);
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

void TdiVirtualMachine::RunDebugCode(TSimplifiedCode* first) {
    TSimplifiedCode* code = first;
    while (code) {
        FCurrentInstruction = code;
        code = Step(code, code->Next);
    }
}

void TdiVirtualMachine::ExecuteNextInstruction() {
    TSimplifiedCode* code = FNextInstruction;
    FCurrentInstruction = code;
    FNextInstruction = Step(code, code->Next);
}

void TdiVirtualMachine::RunGlobalCode() {
    TSimplifiedCode* code = FScript.FirstInstruction();
    FCurrentInstruction = code;
    while (code && code->OpCode != inPrepare) {
        FCurrentInstruction = code;
        code = Step(code, code->Next);
    }
    FCurrentInstruction = code;
    FNextInstruction = code;
}

}  // namespace dral
