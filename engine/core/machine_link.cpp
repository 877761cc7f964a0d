// The link step: turns the jump, call and try operands of a unit's code into instruction
// pointers, binds host members (late-bound ones to the machine's name-lookup callbacks),
// prepares every literal value, and builds the unit's entry-point map.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/line_breaks.h"
#include "platform/case_mapping.h"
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

ScriptValue ClassHandle(TdiClass* entry) {
    return entry ? ObjectToVar(static_cast<rt::Object*>(entry)) : ScriptValue();
}

// The item named `name` at `index`, else the nearest one around it (the upper one first when
// both sides are equally near), else -1. An index far outside the items (saved code may hold any)
// starts at the distance where the first item lies, so the search takes at most `count` steps.
template <class NameAt>
std::int32_t FindNear(std::int32_t count, std::int32_t index, std::string_view name, NameAt nameAt) {
    if (index >= 0 && index < count && AnsiSameText(nameAt(index), name)) return index;
    std::int64_t distance = 1;
    if (index >= count) distance = std::max<std::int64_t>(1, std::int64_t{index} - count + 1);
    else if (index < 0) distance = -std::int64_t{index};
    for (std::int64_t lower = std::int64_t{index} - distance, upper = std::int64_t{index} + distance;
         lower >= 0 || upper < count; --lower, ++upper) {
        if (upper >= 0 && upper < count && AnsiSameText(nameAt(static_cast<std::int32_t>(upper)), name))
            return static_cast<std::int32_t>(upper);
        if (lower >= 0 && lower < count && AnsiSameText(nameAt(static_cast<std::int32_t>(lower)), name))
            return static_cast<std::int32_t>(lower);
    }
    return -1;
}

// The class of the unit's own internal object, whatever index the code recorded.
bool NamesInternalClass(const UString& className) {
    static constexpr std::string_view kPrefix = "TDIINTERNALOBJECT";
    const std::string name = className.ToUtf8();
    return name.size() > kPrefix.size() && AnsiSameText(std::string_view(name).substr(0, kPrefix.size()), kPrefix);
}

}  // namespace

TdiClass* ScriptCode::FindClassNear(std::int32_t index, const UString& name) {
    TdiClasses* classes = Classes();
    const std::string wanted = name.ToUtf8();
    const std::int32_t count = classes ? classes->Count() : 0;
    const std::int32_t found =
        FindNear(count, index, wanted, [&](std::int32_t i) -> const std::string& { return classes->GetItem(i)->Name(); });
    if (found >= 0) return classes->GetItem(found);
    RuntimeError(UString::FromUtf8(FillPlaceholders(error_text::LoadedClassNotRegistered, {wanted})));
    return nullptr;
}

TdiMethod* ScriptCode::FindMethodNear(TdiClass* owner, std::int32_t index, const UString& name) {
    const std::string wanted = name.ToUtf8();
    if (owner) {
        const TdiMethods& methods = owner->Methods();
        const std::int32_t found = FindNear(methods.Count(), index, wanted,
                                            [&](std::int32_t i) -> const std::string& { return methods.GetItem(i)->Name(); });
        if (found >= 0) return methods.GetItem(found);
    }
    const std::string className = owner ? owner->Name() : std::string();
    RuntimeError(UString::FromUtf8(FillPlaceholders(error_text::LoadedMethodNotRegistered, {className, wanted})));
    return nullptr;
}

TdiProperty* ScriptCode::FindPropertyNear(TdiClass* owner, std::int32_t index, const UString& name) {
    const std::string wanted = name.ToUtf8();
    if (owner) {
        const TdiProperties& properties = owner->Properties();
        const std::int32_t found = FindNear(properties.Count(), index, wanted,
                                            [&](std::int32_t i) -> const std::string& { return properties.GetItem(i)->Name(); });
        if (found >= 0) return properties.GetItem(found);
    }
    const std::string className = owner ? owner->Name() : std::string();
    RuntimeError(UString::FromUtf8(FillPlaceholders(error_text::LoadedPropertyNotRegistered, {className, wanted})));
    return nullptr;
}

TdiClass* TdiVirtualMachine::LinkClass(std::int32_t index, const UString& name) {
    TdiClasses* classes = FScript.Classes();
    if (index == -1 || !classes) return nullptr;
    return FFastSolving ? classes->GetItem(index) : FScript.FindClassNear(index, name);
}

void TdiVirtualMachine::BindMember(TSimplifiedCode* code, bool allowLateBound) {
    const TMemberRefKind kind = MemberRefKind(code->vSave2());
    if (kind == mrkNone) return;
    // Member 0 of class 0 encodes as the kind alone, as a late-bound member does; only the
    // compiler's bound members name their class, so such a member still links to its handler.
    // (The internal class's first member is the constant True: found by name on every read, a
    // loop storing True spent most of its time in the name lookup.)
    if (allowLateBound && MemberRefIsLateBound(code->vSave2()) && code->vString2().IsEmpty()) {
        switch (kind) {
            case mrkPropertyRead: code->SetProc(MakeMachineProc<&TdiVirtualMachine::UndefinedGetterProc>(this)); break;
            case mrkPropertyWrite: code->SetProc(MakeMachineProc<&TdiVirtualMachine::UndefinedSetterProc>(this)); break;
            default: code->SetProc(MakeMachineProc<&TdiVirtualMachine::UndefinedMethodProc>(this)); break;
        }
        return;
    }
    TdiClasses* classes = FScript.Classes();
    if (!classes) return;
    const std::int32_t index = MemberRefIndex(code->vSave2());
    const std::int32_t classIndex = MemberRefClass(code->vSave2());
    bool byIndex = FFastSolving;
    TdiClass* entry = nullptr;
    if (allowLateBound && NamesInternalClass(code->vString2())) {
        // The unit's own internal class, whichever unit compiled the code (a run unit runs its
        // class unit's code); a member only the compiling unit has is taken from that unit's
        // class. Members are confirmed by name: two units' classes need not hold them at the
        // same places.
        const std::string member = code->vString.ToUtf8();
        const auto holds = [&](const TdiClass* cls) {
            return cls && (kind == mrkMethodCall ? cls->MethodByName(member) != nullptr
                                                 : cls->PropertyByName(member) != nullptr);
        };
        entry = FScript.InternalClass();
        if (!holds(entry))
            if (TdiClass* compiling = classes->ClassByName(code->vString2().ToUtf8()); holds(compiling)) entry = compiling;
        byIndex = false;
    } else {
        entry = byIndex ? classes->GetItem(classIndex) : FScript.FindClassNear(classIndex, code->vString2());
    }
    if (!entry) return;
    if (kind == mrkMethodCall) {
        const TdiMethod* method = byIndex ? entry->Methods().GetItem(index) : FScript.FindMethodNear(entry, index, code->vString);
        if (method) code->SetProc(ToMachineProc(method->Proc()));
        return;
    }
    const TdiProperty* property =
        byIndex ? entry->Properties().GetItem(index) : FScript.FindPropertyNear(entry, index, code->vString);
    if (property) code->SetProc(ToMachineProc(kind == mrkPropertyRead ? property->Getter() : property->Setter()));
}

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
                code->vPointer = code->RoutineTarget() ? code->RoutineTarget() : target(code->vInteger);
                break;
            case inTryFinally:
            case inTryExcept:
                code->vPointer = target(code->vInteger);
                code->SetPointer2(target(code->vInteger2()));
                break;
            case inPushClass:
            case inCastClass:
                code->vPointer = nullptr;
                code->Literal = ClassHandle(LinkClass(code->vInteger, code->vString));
                break;
            case inCallClassProc:
                code->vPointer = nullptr;
                code->Literal = ClassHandle(LinkClass(code->vInteger, code->vString2()));
                BindMember(code, false);
                break;
            case inCallProc: {
                code->vPointer = nullptr;
                // A fixed default instance that is gone links as nil rather than as "take the
                // object from the stack", which would consume a value the code did not push.
                code->Literal = code->vInteger == -1 ? ScriptValue()
                                                     : ObjectToVar(FScript.DefaultInstanceObject(code->vInteger));
                BindMember(code, true);
                break;
            }
            default:
                code->vPointer = nullptr;
                break;
        }
    }
    // Every jump and call target is known now, so the fused operations can follow them.
    const bool lean = QuickSlotsAboveTheTopUnread(list);
    for (TSimplifiedCode* code : list) {
        TQuickOp op = BuildQuickOp(code);
        op.Lean = lean;
        FScript.SetQuickOp(code, op);
    }
    for (TSimplifiedCode* code : list) PairQuickOp(code);
    FScript.RebuildEntryPoints();
    FScript.SetSolvedAddressing(true);
    FFastSolving = true;
    // Line breakpoints install in code that is compiled, expanded and linked; whichever of
    // expanding and linking comes last puts them back after a compile.
    if (FScript.ExpandedDebugInfo() && FScript.VirtualMachine() == this) FScript.Breaks().UpdateAll();
}

}  // namespace dral
