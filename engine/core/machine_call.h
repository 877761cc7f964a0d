// `TdiMachineCall`: what a host callback (library routine, bound getter, setter or method) sees
// of the machine during one call: its arguments and array indexes, the object or class it was
// called on, the slot for its result, the member's name and the runtime error. Callbacks include
// this header only; the few that run code, halt, open dialogs or debug reach the whole machine
// through `Machine()` and include virtual_machine.h themselves.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

class ScriptCode;
class TdiClass;
class TdiVirtualMachine;
struct TSimplifiedCode;
namespace rt {
class ClassType;
}

// The registers a script routine's activation saves on entry and restores on exit.
struct TMachineFrame {
    std::int32_t StackBase = 0;
    std::int32_t InputBase = 0;
    std::int32_t OutputBase = 0;
    std::int32_t InputOffset = 0;
    std::int32_t OutputOffset = 0;
    std::int32_t CurrentInputArgBase = 0;
    std::int32_t CurrentArrayIndexBase = 0;
    std::int32_t CurrentOutputArgIndex = 0;
    TSimplifiedCode* PrepareInstruction = nullptr;
};

// The machine's base: the accessors of a host call and only the state they read. Every
// TdiMachineCall is a TdiVirtualMachine (the constructor is open to that class alone), which is
// what makes `Machine()` safe.
class TdiMachineCall {
public:
    static constexpr std::int32_t kStackSize = 3000;

    TdiMachineCall(const TdiMachineCall&) = delete;
    TdiMachineCall& operator=(const TdiMachineCall&) = delete;

    // The machine this call runs on, for callbacks that need more than the call.
    TdiVirtualMachine& Machine();
    const TdiVirtualMachine& Machine() const;
    // The unit whose code runs (it owns the objects a script creates).
    ScriptCode& Script() const { return FScript; }

    // Arguments: 0-based, references followed.
    std::int32_t InputArgCount() const;
    ScriptValue GetInputArg(std::int32_t i) const;
    ScriptValue GetInputArgAsVariant(std::int32_t i) const { return GetInputArg(i); }
    UString GetInputArgAsString(std::int32_t i) const;
    UString GetInputArgAsWideString(std::int32_t i) const { return GetInputArgAsString(i); }
    std::uint64_t GetInputArgAsUInt64(std::int32_t i) const;
    char16_t GetInputArgAsChar(std::int32_t i) const;
    char16_t GetInputArgAsWideChar(std::int32_t i) const;
    std::int32_t GetInputArgAsInteger(std::int32_t i) const;
    std::int64_t GetInputArgAsInt64(std::int32_t i) const;
    double GetInputArgAsFloat(std::int32_t i) const;
    bool GetInputArgAsBoolean(std::int32_t i) const;
    void* GetInputArgAsObject(std::int32_t i) const;
    ScriptValue GetArrayIndex(std::int32_t d) const;
    std::int32_t GetArrayIndexAsInteger(std::int32_t d) const;
    UString GetArrayIndexAsString(std::int32_t d) const;
    // The host object of the current member call (the live-object table resolved its handle).
    void* CurrentObject() const { return FCurrentObject; }
    // The class of the current class-member call, else the registry class of the current
    // object's class.
    TdiClass* CurrentClass() const;
    // The host class of the registry class whose handle `value` holds (nil for anything else).
    const rt::ClassType* TranslateClass(const ScriptValue& value) const;
    const rt::ClassType* GetInputArgAsClass(std::int32_t i) const;
    const ScriptValue& CurrentOleObject() const { return FCurrentOleObject; }
    void ReturnOutputArg(const ScriptValue& value);
    void ReturnOutputArgAsVariant(const ScriptValue& value) { ReturnOutputArg(value); }
    // Writes through a by-reference argument; a by-value argument is a runtime error.
    void SetInputArg(std::int32_t i, const ScriptValue& value);
    void SetInputArgIfByRef(std::int32_t i, const ScriptValue& value);
    // Member name of the running member call (empty outside one).
    UString CurrentMethodName() const;
    UString CurrentPropertyName() const;
    // Raises the runtime error at the current instruction.
    void RuntimeError(const UString& message);

private:
    friend class TdiVirtualMachine;
    explicit TdiMachineCall(ScriptCode& script) : FScript(script) {}
    ~TdiMachineCall() = default;

protected:
    ScriptCode& FScript;
    TSimplifiedCode* FCurrentInstruction = nullptr;
    // Every slot at or above the mark is Null (see Slot).
    std::int32_t FStackMark = 0;
    bool FRunning = false;
    // Non-zero while a watch's unit runs: no pauses, hooks or breakpoint procedures, and errors
    // leave unconverted, without the error events.
    std::int32_t FQuietRuns = 0;
    TMachineFrame FFrame;

    void* FCurrentObject = nullptr;
    TdiClass* FCurrentClass = nullptr;
    ScriptValue FCurrentOleObject;
    // The property of a default-property write, whose instruction names no property.
    UString FTempCurrentPropertyName;

    std::array<ScriptValue, kStackSize> FProcStack;

    // Stack slots: every access is checked, so damaged or runaway code raises "Stack overflow"
    // instead of touching memory outside the stack. The check compares with FStackMark, below
    // which every slot ever written lies (slots at or above it are Null), so clearing the stack
    // after a run touches only the slots in use.
    [[noreturn]] static void StackOverflow();
    void RaiseMark(std::int32_t index);
    ScriptValue& Slot(std::int32_t index) {
        if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(FStackMark))
            [[unlikely]] RaiseMark(index);
        return FProcStack[index];
    }
    // Slot i; slots outside the stack read as Null.
    const ScriptValue& StackSlot(std::int32_t i) const;
    // The registry class whose handle `value` holds (registry classes travel as handles of
    // their entries), else nil.
    static TdiClass* RegistryClassOf(const ScriptValue& value);
};

}  // namespace dral
