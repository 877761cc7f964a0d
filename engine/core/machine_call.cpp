// The accessors of a host call (the machine's base) and the checked stack slots they share
// with the dispatch loop.
#include "engine/core/machine_call.h"

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_code.h"
#include "engine/core/simplified_code.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"

namespace dral {

// The call object is the base of TdiVirtualMachine, so this downcast is valid only when the object
// really is a machine.
TdiVirtualMachine& TdiMachineCall::Machine() { return static_cast<TdiVirtualMachine&>(*this); }
const TdiVirtualMachine& TdiMachineCall::Machine() const {
    return static_cast<const TdiVirtualMachine&>(*this);
}

void TdiMachineCall::RaiseMark(std::int32_t index) {
    // The unsigned cast makes a negative index fail the same test as one that is too large: -1
    // becomes 4294967295.
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(kStackSize)) StackOverflow();
    // Some slack so that a growing stack does not take this path on every push.
    constexpr std::int32_t kSlack = 64;
    // Example: index 10 puts the mark at 75, unless kStackSize is 75 or less, in which case the
    // mark is capped at kStackSize.
    FStackMark = index + 1 + kSlack < kStackSize ? index + 1 + kSlack : kStackSize;
}

void TdiMachineCall::StackOverflow() { RaiseRuntimeError(std::string_view(error_text::StackOverflow)); }

const ScriptValue& TdiMachineCall::StackSlot(std::int32_t i) const {
    // An out-of-range index yields NullValue instead of reading outside FProcStack.
    if (static_cast<std::uint32_t>(i) >= static_cast<std::uint32_t>(kStackSize)) return NullValue;
    return FProcStack[i];
}

void TdiMachineCall::RuntimeError(const UString& message) {
    // A watch's errors reach only the watch.
    if (FQuietRuns > 0) throw EdiRuntimeError(message);
    FScript.RuntimeError(message);
}

std::int32_t TdiMachineCall::InputArgCount() const {
    // The current instruction's vByte holds the argument count; without an instruction the count
    // is 0.
    return FCurrentInstruction ? FCurrentInstruction->vByte : 0;
}

ScriptValue TdiMachineCall::GetInputArg(std::int32_t i) const {
    // Deref makes a by-reference argument yield its target's value rather than the reference
    // itself.
    return Deref(StackSlot(FFrame.CurrentInputArgBase + i));
}

UString TdiMachineCall::GetInputArgAsString(std::int32_t i) const {
    return ScriptValueAsString(GetInputArg(i));
}
std::int32_t TdiMachineCall::GetInputArgAsInteger(std::int32_t i) const {
    return VarToInteger(GetInputArg(i));
}
std::int64_t TdiMachineCall::GetInputArgAsInt64(std::int32_t i) const {
    return VarToInt64(GetInputArg(i));
}
std::uint64_t TdiMachineCall::GetInputArgAsUInt64(std::int32_t i) const {
    return VarToUInt64(GetInputArg(i));
}
char16_t TdiMachineCall::GetInputArgAsChar(std::int32_t i) const { return VarToChar(GetInputArg(i)); }
char16_t TdiMachineCall::GetInputArgAsWideChar(std::int32_t i) const {
    return VarToWideChar(GetInputArg(i));
}
double TdiMachineCall::GetInputArgAsFloat(std::int32_t i) const { return VarToFloat(GetInputArg(i)); }
bool TdiMachineCall::GetInputArgAsBoolean(std::int32_t i) const {
    // Any nonzero integer value counts as true.
    return VarToInteger(GetInputArg(i)) != 0;
}
void* TdiMachineCall::GetInputArgAsObject(std::int32_t i) const { return VarToObject(GetInputArg(i)); }

ScriptValue TdiMachineCall::GetArrayIndex(std::int32_t d) const {
    return Deref(StackSlot(FFrame.CurrentArrayIndexBase + d));
}
std::int32_t TdiMachineCall::GetArrayIndexAsInteger(std::int32_t d) const {
    return VarToInteger(GetArrayIndex(d));
}
UString TdiMachineCall::GetArrayIndexAsString(std::int32_t d) const {
    return ScriptValueAsString(GetArrayIndex(d));
}

// The result goes into the slot at the frame's output base, where the caller reads it.
void TdiMachineCall::ReturnOutputArg(const ScriptValue& value) { Slot(FFrame.OutputBase) = value; }

// Only an argument passed by reference can be written, through its target. Anything else, or an
// index outside the stack, raises an error naming the argument index.
void TdiMachineCall::SetInputArg(std::int32_t i, const ScriptValue& value) {
    std::int32_t index = FFrame.CurrentInputArgBase + i;
    if (static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(kStackSize) &&
        FProcStack[index].IsReference()) {
        *FProcStack[index].ReferenceTarget() = value;
        return;
    }
    RuntimeError(UString::FromUtf8(FillPlaceholders(error_text::ArgumentExpectedByReference, {std::to_string(i)})));
}

// It does the same as SetInputArg, but silently leaves by-value arguments alone.
void TdiMachineCall::SetInputArgIfByRef(std::int32_t i, const ScriptValue& value) {
    std::int32_t index = FFrame.CurrentInputArgBase + i;
    if (static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(kStackSize) &&
        FProcStack[index].IsReference()) {
        *FProcStack[index].ReferenceTarget() = value;
    }
}

UString TdiMachineCall::CurrentMethodName() const {
    const TSimplifiedCode* code = FCurrentInstruction;
    // On a call instruction, a vSmallInt of 1 marks a method call; any other value marks a
    // property, which CurrentPropertyName reports instead. Both return an empty string when not
    // running.
    if (FRunning && code && (code->OpCode == inCallProc || code->OpCode == inCallClassProc) &&
        code->vSmallInt == 1) {
        return code->vString;
    }
    return UString();
}

UString TdiMachineCall::CurrentPropertyName() const {
    // A temporarily set property name takes precedence over the instruction's.
    if (!FTempCurrentPropertyName.IsEmpty()) return FTempCurrentPropertyName;
    const TSimplifiedCode* code = FCurrentInstruction;
    if (FRunning && code && (code->OpCode == inCallProc || code->OpCode == inCallClassProc) &&
        code->vSmallInt != 1) {
        return code->vString;
    }
    return UString();
}

TdiClass* TdiMachineCall::RegistryClassOf(const ScriptValue& value) {
    // dynamic_cast yields null when the value's object is not a TdiClass.
    return dynamic_cast<TdiClass*>(static_cast<rt::Object*>(VarToObject(value)));
}

const rt::ClassType* TdiMachineCall::TranslateClass(const ScriptValue& value) const {
    TdiClass* entry = RegistryClassOf(value);
    return entry ? entry->ClassRef() : nullptr;
}

TdiClass* TdiMachineCall::CurrentClass() const {
    // An explicitly set class wins. With no current object, the result is FCurrentClass, which is
    // null here. Otherwise the class is looked up in the script's registry by the object's runtime
    // class name.
    if (FCurrentClass || !FCurrentObject) return FCurrentClass;
    TdiClasses* classes = FScript.Classes();
    return classes ? classes->ClassByName(static_cast<rt::Object*>(FCurrentObject)->rtClass().name()) : nullptr;
}

const rt::ClassType* TdiMachineCall::GetInputArgAsClass(std::int32_t i) const {
    return TranslateClass(GetInputArg(i));
}

}  // namespace dral
