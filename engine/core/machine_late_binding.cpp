// Late binding: the machine's callbacks for members the compiler could not bind to a class. They
// find the member by name on the object at hand when the instruction runs, or pass the call on
// to an automation object.
#include <string>
#include <vector>

#include "engine/core/automation.h"
#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/host_binding.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_arrays.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/object.h"

namespace dral {

namespace {

// Method call and property read at once: late binding cannot tell the two apart.
constexpr std::int32_t kInvokeMethodOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// The indexes the member was given (the count is negative when there are none).
std::int32_t GivenIndexes(const TSimplifiedCode* code) { return code->vInteger1 < 0 ? 0 : code->vInteger1; }

// Both interface kinds can carry a payload that LateBoundTarget probes, either an automation
// dispatch or a wrapped script object.
bool IsInterfaceKind(const ScriptValue& v) {
    return v.Kind() == varDispatch || v.Kind() == varUnknown;
}

}  // namespace

// Builds the message with the member's name as the first placeholder and the extra texts after it,
// then adds the location text taken from the instruction's debug info.
void TdiVirtualMachine::LateBindingError(std::string_view text, const TSimplifiedCode* code,
                                         std::initializer_list<std::string_view> extra) {
    const std::string name = code->vString.ToUtf8();
    std::vector<std::string_view> args{name};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string message;
    // FillPlaceholders takes a fixed list, so the count picks the call; any text beyond the third
    // is left out.
    switch (args.size()) {
        case 1: message = FillPlaceholders(text, {args[0]}); break;
        case 2: message = FillPlaceholders(text, {args[0], args[1]}); break;
        default: message = FillPlaceholders(text, {args[0], args[1], args[2]}); break;
    }
    UString full = UString::FromUtf8(message);
    full += FScript.ErrorComplement(code->vDebugInfo);
    RuntimeError(full);
    // A unit without a scripter reports nothing; the member then has no effect.
}

// Answers a dispatch to call through, or null with `found` true when FCurrentObject is set and the
// caller should look the member up by class. Null with `found` false means the error has already
// been raised.
IAutomationDispatch* TdiVirtualMachine::LateBoundTarget(const TSimplifiedCode* code, bool method, bool& found) {
    found = true;
    // A script object already at hand wins over the automation holder.
    if (FCurrentObject) return nullptr;
    const ScriptValue& holder = Deref(FCurrentOleObject);
    // A holder without an interface payload falls through to the object-required error.
    if (IsInterfaceKind(holder) && holder.InterfacePayload()) {
        ScriptInterface* payload = holder.InterfacePayload();
        // Only a varDispatch holder is used as a dispatch; a varUnknown payload can still be an
        // interfaced script object.
        if (holder.Kind() == varDispatch) {
            if (auto* dispatch = dynamic_cast<IAutomationDispatch*>(payload)) return dispatch;
        }
        // A wrapped script object becomes the current object, and the class is cleared so
        // LateBoundClass works it out again.
        if (auto* interfaced = dynamic_cast<IdiInterfacedObject*>(payload)) {
            FCurrentObject = interfaced->GetObject();
            FCurrentClass = nullptr;
            if (FCurrentObject) return nullptr;
        }
    }
    found = false;
    LateBindingError(method ? error_text::ObjectRequiredForMethod : error_text::ObjectRequiredForProperty, code);
    return nullptr;
}

// Finds the registry entry for the current object's class, or null without a class registry or a
// current object.
TdiClass* TdiVirtualMachine::LateBoundClass(LateBoundMember member) {
    TdiClasses* classes = FScript.Classes();
    auto* object = static_cast<rt::Object*>(FCurrentObject);
    if (!classes || !object) return nullptr;
    std::string name;
    // For a property, a record wrapper is looked up under its record's name rather than the
    // wrapper's own class name.
    if (member == LateBoundMember::PropertyAccess)
        if (const auto* wrapper = dynamic_cast<const TGenericRecordWrapper*>(object)) name = wrapper->RecordName();
    if (name.empty()) name = GetScriptObjectClassName(FCurrentObject).ToUtf8();
    TdiClass* entry = nullptr;
    // TestCheckLoaded fills `entry` from the object's runtime class and the name.
    classes->TestCheckLoaded(&object->rtClass(), entry, name);
    return entry;
}

// A late-bound property given other than its own number of indexes. The indexes beyond its own
// go to the default property of the object it holds, as the compiler links them for a member of
// a known class: `o.Child[2]` reads or writes item 2 of the child, never the child itself.
void TdiVirtualMachine::LateBoundIndexedAccess(const TSimplifiedCode* code, const TdiProperty& property,
                                               bool write) {
    // For example, `o.Child[2]` with Child taking no index gives own 0 and given 1, so the child's
    // default property must take exactly 1 index.
    const std::int32_t own = property.IndexCount();
    const std::int32_t given = GivenIndexes(code);
    const std::string expected = std::to_string(own);
    // Fewer indexes than the property's own cannot be passed on to the child, so the count is
    // reported with the expected number.
    if (own > given) return LateBindingError(error_text::InvalidPropertyIndexing, code, {expected});
    // A write also needs the getter, because the child object must be read before its default
    // property is written.
    if (!ProcAssigned(property.Getter())) return LateBindingError(error_text::PropertyCannotBeRead, code);
    ToMachineProc(property.Getter())(*this);
    try {
        // The getter leaves the child in the output slot; a value that is not an object leaves no
        // current object and ends in the indexing error below.
        FCurrentObject = VarToObject(Deref(StackSlot(FFrame.OutputBase)));
    } catch (const Exception&) {
        FCurrentObject = nullptr;
    }
    FCurrentClass = nullptr;
    TdiClass* entry = FCurrentObject ? LateBoundClass(LateBoundMember::PropertyAccess) : nullptr;
    const TdiProperty* item = entry ? entry->DefaultProperty() : nullptr;
    // The remaining indexes must match the default property's count exactly, or the access is an
    // indexing error.
    if (!item || item->IndexCount() != given - own) {
        return LateBindingError(error_text::InvalidPropertyIndexing, code, {expected});
    }
    const TGenericProc& proc = write ? item->Setter() : item->Getter();
    if (!ProcAssigned(proc)) {
        return LateBindingError(write ? error_text::PropertyCannotBeWritten : error_text::PropertyCannotBeRead, code);
    }
    // Moves the index base past the property's own indexes, so the default property reads its
    // indexes starting from the first one left over.
    FFrame.CurrentArrayIndexBase += own;
    // The default property's name is set only while its proc runs and is cleared on both the
    // normal and the exception path.
    FTempCurrentPropertyName = UString::FromUtf8(item->Name());
    try {
        ToMachineProc(proc)(*this);
    } catch (...) {
        FTempCurrentPropertyName = UString();
        throw;
    }
    FTempCurrentPropertyName = UString();
}

// Packs the current instruction's indexes into one script array; a negative index count makes the
// loop run zero times.
ScriptValue TdiVirtualMachine::ArrayIndexes(std::int32_t extra) const {
    std::vector<ScriptValue> items;
    for (std::int32_t d = 0; d < FCurrentInstruction->vInteger1; ++d) items.push_back(GetArrayIndex(d));
    // For a write, input argument 0 is the assigned value, added after the indexes as the last
    // argument.
    if (extra) items.push_back(GetInputArg(0));
    return MakeScriptArray(std::span<const ScriptValue>(items));
}

// Resolves a late-bound read: through automation, through a property of the object's class, or
// through a method of the same name.
void TdiVirtualMachine::UndefinedGetterProc(TdiMachineCall&) {
    const TSimplifiedCode* code = FCurrentInstruction;
    bool found = false;
    if (IAutomationDispatch* dispatch = LateBoundTarget(code, false, found)) {
        const std::int32_t count = GivenIndexes(code);
        // With no indexes the dispatch gets Null rather than an empty array.
        ScriptValue arguments = count == 0 ? ScriptValue::Null() : ArrayIndexes(0);
        ReturnOutputArg(DispatchInvoke(*dispatch, code->vString, kInvokeMethodOrGet, count, arguments));
        return;
    }
    // LateBoundTarget has already reported the missing object.
    if (!found) return;
    const std::string name = code->vString.ToUtf8();
    TdiClass* entry = LateBoundClass(LateBoundMember::PropertyAccess);
    if (TdiProperty* property = entry ? entry->PropertyByName(name) : nullptr) {
        // A property named with call syntax (vSmallInt 1) is an error, even when it could be read.
        if (code->vSmallInt == 1) return LateBindingError(error_text::PropertyCalledAsMethod, code);
        if (property->IndexCount() != GivenIndexes(code)) {
            return LateBoundIndexedAccess(code, *property, false);
        }
        if (!ProcAssigned(property->Getter())) return LateBindingError(error_text::PropertyCannotBeRead, code);
        ToMachineProc(property->Getter())(*this);
        return;
    }
    // A bare name that is not a property can be a method of the class, whose proc is run directly.
    if (TdiMethod* method = entry ? entry->MethodByName(name) : nullptr) {
        if (!ProcAssigned(method->Proc())) return LateBindingError(error_text::MethodNotDefined, code);
        ToMachineProc(method->Proc())(*this);
        return;
    }
    LateBindingError(error_text::UnknownPropertyOrMethod, code);
}

// Resolves a late-bound write the same way as a read, except that a method of that name cannot be
// assigned.
void TdiVirtualMachine::UndefinedSetterProc(TdiMachineCall&) {
    const TSimplifiedCode* code = FCurrentInstruction;
    bool found = false;
    if (IAutomationDispatch* dispatch = LateBoundTarget(code, false, found)) {
        // The count is the indexes plus one for the value that ArrayIndexes(1) appends.
        const std::int32_t count = GivenIndexes(code) + 1;
        DispatchInvoke(*dispatch, code->vString, DISPATCH_PROPERTYPUT, count, ArrayIndexes(1));
        return;
    }
    if (!found) return;
    const std::string name = code->vString.ToUtf8();
    TdiClass* entry = LateBoundClass(LateBoundMember::PropertyAccess);
    if (TdiProperty* property = entry ? entry->PropertyByName(name) : nullptr) {
        if (property->IndexCount() != GivenIndexes(code)) {
            return LateBoundIndexedAccess(code, *property, true);
        }
        if (!ProcAssigned(property->Setter())) return LateBindingError(error_text::PropertyCannotBeWritten, code);
        ToMachineProc(property->Setter())(*this);
        return;
    }
    // A method name found here is reported as an assignment to a method, not as an unknown
    // property.
    if (entry && entry->MethodByName(name)) return LateBindingError(error_text::AssignToMethodNotAllowed, code);
    LateBindingError(error_text::UnknownProperty, code);
}

// Resolves a late-bound call, checking the argument count against the method's required and
// optional arguments before its proc runs.
void TdiVirtualMachine::UndefinedMethodProc(TdiMachineCall&) {
    const TSimplifiedCode* code = FCurrentInstruction;
    bool found = false;
    if (IAutomationDispatch* dispatch = LateBoundTarget(code, true, found)) {
        std::vector<ScriptValue> items;
        // vByte holds the number of arguments given, and they are read in order from the input
        // slots.
        for (std::int32_t i = 0; i < code->vByte; ++i) items.push_back(GetInputArg(i));
        ScriptValue arguments = MakeScriptArray(std::span<const ScriptValue>(items));
        ReturnOutputArg(DispatchInvoke(*dispatch, code->vString, kInvokeMethodOrGet, code->vByte, arguments));
        return;
    }
    if (!found) return;
    // MethodCall skips the record-wrapper name, so a method is looked up under the object's own
    // class name.
    TdiClass* entry = LateBoundClass(LateBoundMember::MethodCall);
    TdiMethod* method = entry ? entry->MethodByName(code->vString.ToUtf8()) : nullptr;
    if (!method) return LateBindingError(error_text::UnknownMethod, code);
    if (!ProcAssigned(method->Proc())) return LateBindingError(error_text::MethodNotDefined, code);
    const std::int32_t given = code->vByte;
    const std::int32_t all = method->ArgCount();
    const std::int32_t optional = method->DefArgCount();
    const std::string allText = std::to_string(all);
    // For example, with 3 arguments of which 1 is optional, 2 to 3 are accepted, and giving 1
    // reports the range "2" to "3".
    if (given < all - optional) {
        if (optional > 0) {
            return LateBindingError(error_text::NotEnoughParametersRange, code,
                                    {std::to_string(all - optional), allText});
        }
        return LateBindingError(error_text::NotEnoughParameters, code, {allText});
    }
    // Any arguments beyond all of the method's own are an error, optional ones included.
    if (given > all) return LateBindingError(error_text::TooManyParameters, code, {allText});
    ToMachineProc(method->Proc())(*this);
}

}  // namespace dral
