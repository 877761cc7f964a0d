// The link step: turns the jump, call and try operands of a unit's code into instruction
// pointers, prepares every literal value, and builds the unit's entry-point map.
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/virtual_machine.h"

namespace dral {

namespace {

ScriptValue ConstantLiteral(std::uint8_t index) {
    // Indexes past the five constants do not occur in compiled code; Null keeps such code safe.
    return index < 5 ? CoreConst[index] : NullValue;
}

UString Prefix(const UString& text, std::int32_t length) {
    if (length < 0) length = 0;
    return text.Substring(0, length);
}

void PrepareLiteral(TSimplifiedCode* code) {
    switch (code->OpCode) {
        case inPushInteger:
        case inStoreVarInteger:
        case inStoreVarRefInteger:
            code->Literal = BigIntToScriptValue(code->valueInt64(), code->vByte != 0);
            break;
        case inPushDouble:
        case inStoreVarDouble:
        case inStoreVarRefDouble:
        case inVarTestDouble:
            code->Literal = DoubleToScriptValue(code->vDouble());
            break;
        case inPushString:
            code->Literal = StringToScriptValue(code->vString);
            break;
        case inStoreVarString:
        case inStoreVarRefString:
        case inVarTestString:
            code->Literal = StringToScriptValue(Prefix(code->vString, code->vInteger3()));
            break;
        case inPushConst:
        case inStoreVarConst:
        case inStoreVarRefConst:
            code->Literal = ConstantLiteral(code->vByte);
            break;
        case inVarTestInteger:
            code->Literal = IntToScriptValue(code->vInteger3());
            break;
        default:
            break;
    }
}

ScriptValue ClassHandle(TdiClasses* classes, std::int32_t index) {
    TdiClass* entry = classes && index >= 0 ? classes->GetItem(index) : nullptr;
    return entry ? ObjectToVar(static_cast<rt::Object*>(entry)) : ScriptValue();
}

// Binds the host callback of a member reference made by index; late-bound references and
// references without a registry keep whatever callback the instruction already holds.
void BindMember(TSimplifiedCode* code, TdiClasses* classes) {
    const TMemberRefKind kind = MemberRefKind(code->vSave2);
    if (kind == mrNone || !classes) return;
    if (MemberRefIsLateBound(code->vSave2)) {
        // FIXME: late-bound members get the machine's name-lookup procedures here.
        return;
    }
    TdiClass* entry = classes->GetItem(MemberRefClass(code->vSave2));
    if (!entry) return;
    const std::int32_t index = MemberRefIndex(code->vSave2);
    if (kind == mrMethodCall) {
        if (const TdiMethod* method = entry->Methods().GetItem(index)) code->vProc = ToMachineProc(method->Proc());
    } else if (const TdiProperty* property = entry->Properties().GetItem(index)) {
        code->vProc = ToMachineProc(kind == mrPropertyRead ? property->Getter() : property->Setter());
    }
}

}  // namespace

void TdiVirtualMachine::SolveAbsoluteAddressing() {
    if (FScript.SolvedAddressing()) return;
    if (!FScript.Compiled()) FScript.Compile();
    std::vector<TSimplifiedCode*> list;
    list.reserve(static_cast<std::size_t>(FScript.CodeLine() + 1));
    for (TSimplifiedCode* code = FScript.FirstInstruction(); code; code = code->Next) {
        list.push_back(code);
        if (code == FScript.LastInstruction()) break;
    }
    const auto count = static_cast<std::int64_t>(list.size());
    auto target = [&](std::int32_t index) -> TSimplifiedCode* {
        return index >= 0 && index < count ? list[static_cast<std::size_t>(index)] : nullptr;
    };
    for (TSimplifiedCode* code : list) {
        PrepareLiteral(code);
        switch (code->OpCode) {
            case inJumpIfFalse:
            case inJumpIfTrue:
            case inJump:
            case inVarTest:
            case inVarTestInteger:
            case inVarTestDouble:
            case inVarTestString:
            case inVarTestVar:
            case inTestIfFalse:
            case inTestIfTrue:
                code->vPointer = target(code->vInteger);
                break;
            case inCall:
                // A debug unit's call into the paused unit's code was resolved to a prologue there.
                code->vPointer = code->RoutineTarget ? code->RoutineTarget : target(code->vInteger);
                break;
            case inTryFinally:
            case inTryExcept:
                code->vPointer = target(code->vInteger);
                code->vPointer2 = target(code->vInteger2());
                break;
            case inPushClass:
            case inCastClass:
                code->vPointer = nullptr;
                code->Literal = ClassHandle(FScript.Classes(), code->vInteger);
                break;
            case inCallClassProc:
                code->vPointer = nullptr;
                code->Literal = ClassHandle(FScript.Classes(), code->vInteger);
                BindMember(code, FScript.Classes());
                break;
            case inCallProc: {
                code->vPointer = nullptr;
                rt::Object* fixed = code->vInteger == -1 ? nullptr : FScript.DefaultInstanceObject(code->vInteger);
                code->Literal = fixed ? ObjectToVar(fixed) : ScriptValue();
                BindMember(code, FScript.Classes());
                break;
            }
            default:
                code->vPointer = nullptr;
                break;
        }
    }
    FScript.RebuildEntryPoints();
    FScript.SetSolvedAddressing(true);
}

}  // namespace dral
