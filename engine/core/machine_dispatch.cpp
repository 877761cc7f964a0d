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

inline const ScriptValue& Deref(const ScriptValue& v) { return v.IsReference() ? *v.ReferenceTarget() : v; }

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

inline void TdiVirtualMachine::_OperNE(TSimplifiedCode*) {
    DRAL_BINARY(target.SetBoolean(!ScriptValueEqual(a, b)));
}
inline void TdiVirtualMachine::_OperGE(TSimplifiedCode*) {
    DRAL_BINARY(target.SetBoolean(ScriptValueGreaterOrEqual(a, b)));
}
inline void TdiVirtualMachine::_OperLE(TSimplifiedCode*) {
    DRAL_BINARY(target.SetBoolean(ScriptValueLessOrEqual(a, b)));
}
inline void TdiVirtualMachine::_OperEqual(TSimplifiedCode*) {
    DRAL_BINARY(target.SetBoolean(ScriptValueEqual(a, b)));
}
inline void TdiVirtualMachine::_OperGreater(TSimplifiedCode*) {
    DRAL_BINARY(target.SetBoolean(ScriptValueGreater(a, b)));
}
inline void TdiVirtualMachine::_OperLess(TSimplifiedCode*) {
    DRAL_BINARY(target.SetBoolean(ScriptValueLess(a, b)));
}
inline void TdiVirtualMachine::_OperAdd(TSimplifiedCode*) { DRAL_BINARY(target = ScriptValueAdd(a, b)); }
inline void TdiVirtualMachine::_OperConcat(TSimplifiedCode*) {
    DRAL_BINARY(target = ScriptValueConcat(a, b));
}
inline void TdiVirtualMachine::_OperSub(TSimplifiedCode*) {
    DRAL_BINARY(target = ScriptValueSubtract(a, b));
}
inline void TdiVirtualMachine::_OperOr(TSimplifiedCode*) { DRAL_BINARY(target.SetInteger(ScriptValueOr(a, b))); }
inline void TdiVirtualMachine::_OperXor(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ScriptValueXor(a, b)));
}
inline void TdiVirtualMachine::_OperMul(TSimplifiedCode*) {
    DRAL_BINARY(target = ScriptValueMultiply(a, b));
}
inline void TdiVirtualMachine::_OperSlash(TSimplifiedCode*) {
    DRAL_BINARY(target = ScriptValueDivide(a, b));
}
inline void TdiVirtualMachine::_OperDiv(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ScriptValueDiv(a, b)));
}
inline void TdiVirtualMachine::_OperMod(TSimplifiedCode*) {
    DRAL_BINARY(target.SetInteger(ScriptValueMod(a, b)));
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

inline void TdiVirtualMachine::_JumpIfFalse(TSimplifiedCode* code) {
    bool condition = ConditionOnTop();
    --FStackTop;
    if (!condition) Jump(code);
}
inline void TdiVirtualMachine::_JumpIfTrue(TSimplifiedCode* code) {
    bool condition = ConditionOnTop();
    --FStackTop;
    if (condition) Jump(code);
}
inline void TdiVirtualMachine::_Jump(TSimplifiedCode* code) { Jump(code); }
inline void TdiVirtualMachine::_TestIfFalse(TSimplifiedCode* code) {
    if (!ConditionOnTop()) Jump(code);
}
inline void TdiVirtualMachine::_TestIfTrue(TSimplifiedCode* code) {
    if (ConditionOnTop()) Jump(code);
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

inline void TdiVirtualMachine::_VarTest(TSimplifiedCode* code) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    NeedValues(1);
    bool equal = ScriptValueEqual(variable, Deref(TopValue(1)));
    --FStackTop;
    if (equal == (code->vByte != 0)) Jump(code);
}
inline void TdiVirtualMachine::_VarTestInteger(TSimplifiedCode* code) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) Jump(code);
}
inline void TdiVirtualMachine::_VarTestDouble(TSimplifiedCode* code) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger1));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) Jump(code);
}
inline void TdiVirtualMachine::_VarTestString(TSimplifiedCode* code) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    if (ScriptValueEqual(variable, code->Literal) == (code->vByte != 0)) Jump(code);
}
inline void TdiVirtualMachine::_VarTestVar(TSimplifiedCode* code) {
    const ScriptValue& variable = Deref(Slot(FFrame.StackBase + code->vInteger2()));
    const ScriptValue& other = Deref(Slot(FFrame.StackBase + code->vInteger3()));
    if (ScriptValueEqual(variable, other) == (code->vByte != 0)) Jump(code);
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

inline void TdiVirtualMachine::_Ret(TSimplifiedCode*) { FNextInstruction = nullptr; }

// --- the switch ---

[[gnu::always_inline]] inline void TdiVirtualMachine::Step(TSimplifiedCode* code) {
    switch (code->OpCode) {
        case inPrepare: return _Prepare(code);
        case inPushInteger: return _PushInteger(code);
        case inPushDouble: return _PushDouble(code);
        case inPushString: return _PushString(code);
        case inPushConst: return _PushConst(code);
        case inPushOutput: return _PushOutput(code);
        case inPushClass: return _PushClass(code);
        case inDuplicate: return _Duplicate(code);
        case inDuplicate2: return _Duplicate2(code);
        case inDrop: return _Drop(code);
        case inSwap2: return _Swap(code);
        case inOperNE: return _OperNE(code);
        case inOperGE: return _OperGE(code);
        case inOperLE: return _OperLE(code);
        case inOperEqual: return _OperEqual(code);
        case inOperGreater: return _OperGreater(code);
        case inOperLess: return _OperLess(code);
        case inOperAdd: return _OperAdd(code);
        case inOperConcat: return _OperConcat(code);
        case inOperSub: return _OperSub(code);
        case inOperOr: return _OperOr(code);
        case inOperXor: return _OperXor(code);
        case inOperMul: return _OperMul(code);
        case inOperSlash: return _OperSlash(code);
        case inOperDiv: return _OperDiv(code);
        case inOperMod: return _OperMod(code);
        case inOperAnd: return _OperAnd(code);
        case inOperShl: return _OperShl(code);
        case inOperShr: return _OperShr(code);
        case inOperExp: return _OperExp(code);
        case inOperIs: return _OperIs(code);
        case inOperNeg: return _OperNeg(code);
        case inOperNot: return _OperNot(code);
        case inJumpIfFalse: return _JumpIfFalse(code);
        case inJumpIfTrue: return _JumpIfTrue(code);
        case inJump: return _Jump(code);
        case inStoreVar: return _StoreVar(code);
        case inStoreVarRef: return _StoreVarRef(code);
        case inStoreIdxVar: return _StoreIdxVar(code);
        case inStoreIdxVarRef: return _StoreIdxVarRef(code);
        case inStoreVarInteger: return _StoreVarInteger(code);
        case inStoreVarRefInteger: return _StoreVarRefInteger(code);
        case inStoreVarDouble: return _StoreVarDouble(code);
        case inStoreVarRefDouble: return _StoreVarRefDouble(code);
        case inStoreVarString: return _StoreVarString(code);
        case inStoreVarRefString: return _StoreVarRefString(code);
        case inStoreVarConst: return _StoreVarConst(code);
        case inStoreVarRefConst: return _StoreVarRefConst(code);
        case inCopyVar: return _CopyVar(code);
        case inCopyVarRef: return _CopyVarRef(code);
        case inStoreInput: return _StoreInput(code);
        case inPushVar: return _PushVar(code);
        case inPushIdxVar: return _PushIdxVar(code);
        case inPushVarByRef: return _PushVarByRef(code);
        case inVarTest: return _VarTest(code);
        case inVarTestInteger: return _VarTestInteger(code);
        case inVarTestDouble: return _VarTestDouble(code);
        case inVarTestString: return _VarTestString(code);
        case inVarTestVar: return _VarTestVar(code);
        case inStoreGlobalVar: return _StoreGlobalVar(code);
        case inStoreGlobalIdxVar: return _StoreGlobalIdxVar(code);
        case inPushGlobalVar: return _PushGlobalVar(code);
        case inPushGlobalIdxVar: return _PushGlobalIdxVar(code);
        case inPushGlobalVarByRef: return _PushGlobalVarByRef(code);
        case inCall: return _Call(code);
        case inRet: return _Ret(code);
        case inExecFun: return _ExecFun(code);
        case inCallProc: return _CallProc(code);
        case inTryFinally: return _TryFinally(code);
        case inTryExcept: return _TryExcept(code);
        case inCallClassProc: return _CallClassProc(code);
        case inBreakPoint: return _BreakPoint(code);
        case inAbort: return _Abort(code);
        case inArrayOf: return _ArrayOf(code);
        case inCastClass: return _CastClass(code);
        case inWithObject: return _WithObject(code);
        case inGlobalPrepare: return _GlobalPrepare(code);
        case inTestIfFalse: return _TestIfFalse(code);
        case inTestIfTrue: return _TestIfTrue(code);
        case inSaveStackValue: return _SaveStackValue(code);
        case inLoadStackValue: return _LoadStackValue(code);
        case inInitArray: return _InitArray(code);
        case inCopyGlobalVar: return _CopyGlobalVar(code);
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
        FNextInstruction = code->Next;
        DRAL_TRACE_STEP(code);
        Step(code);
        if (FAttention) [[unlikely]] Attend();
        code = FCurrentInstruction = FNextInstruction;
    }
}

void TdiVirtualMachine::RunGlobalCode() {
    TSimplifiedCode* code = FScript.FirstInstruction();
    FCurrentInstruction = code;
    while (code && code->OpCode != inPrepare) {
        FNextInstruction = code->Next;
        Step(code);
        code = FCurrentInstruction = FNextInstruction;
    }
}

}  // namespace dral
