// Handlers of the call, host-call, object, array-building and exception instructions, and the
// element read and store of indexed variables.
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"

namespace dral {

namespace {

// Treats a host object pointer as an rt::Object without any check; every caller here passes a
// pointer that VarToObject returned.
rt::Object* AsObject(void* object) { return static_cast<rt::Object*>(object); }

}  // namespace

// The instruction's Literal holds the class handle bound at link time; an empty Literal, or a
// handle that no longer names a registry class, gives nil.
TdiClass* TdiVirtualMachine::LinkedClass(const TSimplifiedCode* code) {
    return code->Literal.IsEmpty() ? nullptr : RegistryClassOf(code->Literal);
}

// Uses the linked class when there is one, otherwise looks the class up by the instruction's name
// and caches the result back into Literal.
TdiClass* TdiVirtualMachine::InstructionClass(TSimplifiedCode* code) {
    if (TdiClass* linked = LinkedClass(code)) return linked;
    // Not bound at link time (or freed since): look the name up and keep the entry's handle,
    // which reads as nil should the entry go away.
    TdiClasses* classes = FScript.Classes();
    // A script without a class list finds nothing, so the lookup yields nil rather than failing.
    TdiClass* found = classes ? classes->ClassByName(code->vString.ToUtf8()) : nullptr;
    // A failed lookup leaves Literal empty, so the next execution of the same instruction tries
    // the name again instead of caching the miss.
    code->Literal = found ? ObjectToVar(static_cast<rt::Object*>(found)) : ScriptValue();
    return found;
}

// --- script routines ---

void TdiVirtualMachine::InvalidSubroutineCall() {
    RuntimeError(UString::FromLatin1(error_text::InvalidSubroutineCall));
}

// A function-call instruction does not run here; it only reports that methods must be used
// instead.
TSimplifiedCode* TdiVirtualMachine::ExecFun(TSimplifiedCode*, TSimplifiedCode* next) {
    RuntimeError(UString::FromLatin1(error_text::UseMethodsInstead));
    return next;
}

// --- host calls ---

void TdiVirtualMachine::TakeCallObject(TSimplifiedCode* code) {
    // The call's object comes from the first source present: a pending with-object, then the
    // instruction's fixed default instance, then the value on top of the stack.
    if (FWithObjectSet) {
        // The object of a with-statement travels in a register rather than in the instruction,
        // so a breakpoint patched over the call cannot lose it.
        FWithObjectSet = false;
        // A with-object is held only as a host pointer, so there is no script value to offer as
        // the OLE object.
        FCurrentOleObject = NullValue;
        FCurrentObject = FWithObject;
        FWithObject = nullptr;
        if (!FCurrentObject) {
            // vSmallInt selects the wording: 1 for a method call, anything else for a property
            // access.
            std::string_view text = code->vSmallInt == 1 ? error_text::ObjectRequiredForMethod
                                                         : error_text::ObjectRequiredForProperty;
            UString message = FillPlaceholders(text, {code->vString});
            message += FScript.ErrorComplement(code->vDebugInfo);
            RuntimeError(message);
        }
        return;
    }
    if (!code->Literal.IsEmpty()) {
        // A fixed default instance, kept by handle: one freed meanwhile reads as nil.
        FCurrentObject = VarToObject(code->Literal);
        return;
    }
    // Only this path consumes a stack slot; the with-object and default-instance paths leave the
    // stack as it is.
    NeedValues(1);
    --FStackTop;
    // The OLE object keeps the raw slot value before Deref, so a callback still sees what was
    // actually pushed.
    FCurrentOleObject = FProcStack[FStackTop];
    // A value that cannot be taken as an object is not an error here; the callback simply sees a
    // nil CurrentObject and decides for itself.
    try {
        FCurrentObject = VarToObject(Deref(FProcStack[FStackTop]));
    } catch (const Exception&) {
        FCurrentObject = nullptr;
    }
}

// Stack layout, top down: array indexes, then arguments, then the object. Example with top 10, one
// index and two arguments: output base 10, index base 9, argument base 7, and the object is popped
// from slot 6, leaving top at 6.
TSimplifiedCode* TdiVirtualMachine::CallProc(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    FFrame.CurrentOutputArgIndex = FStackTop;
    FFrame.OutputBase = FStackTop;
    NeedValues(code->vInteger1);
    FStackTop -= code->vInteger1;
    FFrame.CurrentArrayIndexBase = FStackTop;
    // In a property write the object lies between the indexes and the written value. Example with
    // top 10 and one index: index at 9, object at 8, value at 7, and the input base is 7.
    if (code->vByte == kPropertyWriteArgs) {
        TakeCallObject(code);
        NeedValues(1);
        --FStackTop;
        FFrame.CurrentInputArgBase = FStackTop;
    } else {
        NeedValues(code->vByte);
        FStackTop -= code->vByte;
        FFrame.CurrentInputArgBase = FStackTop;
        TakeCallObject(code);
    }
    // With no class set, CurrentClass falls back to the registry class of the current object.
    FCurrentClass = nullptr;
    const TMachineProc& proc = code->vProc();
    if (!proc.code) RuntimeError(FillPlaceholders(error_text::MethodNotDefined, {code->vString}));
    // The callback may overwrite FNextInstruction, for instance by running or halting code, and
    // the value it leaves decides where execution goes next.
    proc(*this);
    return FNextInstruction;
}

// Calls a class-level member: nothing is popped for an object, and the class comes only from the
// link-time binding, with no lookup by name.
TSimplifiedCode* TdiVirtualMachine::CallClassProc(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    FFrame.CurrentOutputArgIndex = FStackTop;
    FFrame.OutputBase = FStackTop;
    NeedValues(code->vInteger1);
    FStackTop -= code->vInteger1;
    FFrame.CurrentArrayIndexBase = FStackTop;
    FCurrentObject = nullptr;
    FCurrentOleObject = NullValue;
    FCurrentClass = LinkedClass(code);
    NeedValues(code->vByte);
    FStackTop -= code->vByte;
    FFrame.CurrentInputArgBase = FStackTop;
    const TMachineProc& proc = code->vProc();
    if (!proc.code) RuntimeError(FillPlaceholders(error_text::MethodNotDefined, {code->vString}));
    proc(*this);
    return FNextInstruction;
}

TSimplifiedCode* TdiVirtualMachine::WithObject(TSimplifiedCode* code, TSimplifiedCode* next) {
    // Reads the with-variable's local slot and parks its object in a register; the next
    // TakeCallObject consumes it, and a nil object is reported only there.
    const ScriptValue& holder = Deref(Local(code));
    FWithObject = VarToObject(holder);
    FWithObjectSet = true;
    return next;
}

// The instruction's procedure is the operation the breakpoint was patched over; it runs only when
// one is set and no watch is running.
TSimplifiedCode* TdiVirtualMachine::BreakPoint(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    // A watch passing a breakpoint neither stops nor counts there; the instruction's own
    // operation runs from the saved copy all the same.
    if (const TMachineProc& proc = code->vProc(); proc.code && FQuietRuns == 0) proc(*this);
    return FNextInstruction;
}

TSimplifiedCode* TdiVirtualMachine::Abort(TSimplifiedCode*, TSimplifiedCode*) {
    // Aborting is always an EAbort exception and never returns.
    throw EAbort(UString::FromLatin1(error_text::OperationAborted));
}

// --- classes ---

TSimplifiedCode* TdiVirtualMachine::PushClass(TSimplifiedCode* code, TSimplifiedCode* next) {
    // Pushes the class as a handle to its registry entry; an unknown name raises an error that
    // carries the source location complement.
    TdiClass* entry = InstructionClass(code);
    if (!entry) {
        UString message = FillPlaceholders(error_text::InvalidClassReference, {code->vString});
        message += FScript.ErrorComplement(code->vDebugInfo);
        RuntimeError(message);
    }
    Push() = ObjectToVar(static_cast<rt::Object*>(entry));
    return next;
}

// The stack holds the tested value below the class. The result replaces the tested value and the
// class slot is dropped, so two values become one Boolean.
TSimplifiedCode* TdiVirtualMachine::OperIs(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(2);
    ScriptValue& target = TopValue(2);
    bool result = false;
    if (rt::Object* object = AsObject(VarToObject(Deref(target)))) {
        const rt::ClassType* wanted = TranslateClass(Deref(TopValue(1)));
        // A nil object, or a class value that does not translate to a host class, makes the test
        // false rather than an error.
        result = wanted && object->rtClass().isA(*wanted);
    }
    target.SetBoolean(result);
    --FStackTop;
    return next;
}

// Only checks the cast: the value stays on the stack unchanged, and each failure is raised through
// the script's RuntimeError together with the location complement.
TSimplifiedCode* TdiVirtualMachine::CastClass(TSimplifiedCode* code, TSimplifiedCode* next) {
    TdiClass* entry = InstructionClass(code);
    if (!entry) {
        UString message = FillPlaceholders(error_text::InvalidTypeCast, {code->vString});
        message += FScript.ErrorComplement(code->vDebugInfo);
        FScript.RuntimeError(message);
    }
    const rt::ClassType* wanted = entry->ClassRef();
    NeedValues(1);
    rt::Object* object = AsObject(VarToObject(Deref(TopValue(1))));
    if (!object) {
        UString message = UString::FromLatin1(error_text::InvalidObjectToTypeCast);
        message += FScript.ErrorComplement(code->vDebugInfo);
        FScript.RuntimeError(message);
    }
    // A registry class without a host class counts as a class mismatch.
    if (!wanted || !object->rtClass().isA(*wanted)) {
        UString message = FillPlaceholders(error_text::ObjectNotOfExpectedClass, {code->vString});
        message += FScript.ErrorComplement(code->vDebugInfo);
        FScript.RuntimeError(message);
    }
    return next;
}

// --- arrays ---

TSimplifiedCode* TdiVirtualMachine::ArrayOf(TSimplifiedCode* code, TSimplifiedCode* next) {
    // Pops n values and pushes one array holding them in stack order; a negative count is treated
    // as a stack underflow.
    const std::int32_t n = code->vInteger;
    if (n < 0) StackUnderflow();
    NeedValues(n);
    FStackTop -= n;
    // The array is built into a local first because Push writes into the slot that held the first
    // element.
    ScriptValue array = MakeScriptArray(std::span<const ScriptValue>(FProcStack.data() + FStackTop, n));
    Push() = std::move(array);
    return next;
}

TSimplifiedCode* TdiVirtualMachine::InitArray(TSimplifiedCode*, TSimplifiedCode* next) {
    NeedValues(1);
    // Leaves the source value in place and pushes the initialised array above it.
    ScriptValue array = ScriptInitArray(Deref(TopValue(1)));
    Push() = std::move(array);
    return next;
}

// The indexes lie in slots first to first+count-1. Each array level consumes as many indexes as it
// has dimensions, and the element is returned once all count indexes are used. Example: a 2-D
// array of strings with count 3 uses indexes 1 and 2 for the array and index 3 for one character.
ScriptValue TdiVirtualMachine::GetScriptArrayElement(const ScriptValue& x, std::int32_t first,
                                                     std::int32_t count) {
    ScriptValue current = x;
    std::int32_t p = 1;
    std::vector<std::int32_t> indexes;
    for (;;) {
        if (current.IsArray()) {
            const std::int32_t d = ScriptArrayDimensionCount(current);
            indexes.clear();
            for (std::int32_t i = 0; i < d; ++i) {
                indexes.push_back(ScriptValueAsInteger(Deref(StackSlot(first + p - 1 + i))));
            }
            ScriptValue element = ScriptArrayGet(current, indexes);
            // Stops once the indexes used so far reach exactly count; fewer continue into the
            // element, which must itself be an array or text.
            if (p + d == count + 1) return element;
            current = std::move(element);
            p += d;
            continue;
        }
        if (current.IsText()) {
            // Text takes exactly one index, and only as the last one.
            if (p != count) RuntimeError(UString::FromLatin1(error_text::StringHasOneDimension));
            std::int32_t position = ScriptValueAsInteger(Deref(StackSlot(first + p - 1)));
            std::u16string_view text = current.TextView();
            // Positions are 1-based and clamped below to 1. Example: "abc" at 0 gives "a", and at
            // 5 gives the empty string.
            if (position < 1) position = 1;
            if (static_cast<std::size_t>(position) > text.size()) return StringToScriptValue(UString());
            return StringToScriptValue(UString(text.substr(position - 1, 1)));
        }
        RuntimeError(UString::FromLatin1(error_text::VariableIsNotAnArray));
    }
}

// The stored value sits at first and the indexes at first+1 onward, one slot higher than for a
// read. The walk runs through pointers into the cell, so nested elements change in place.
void TdiVirtualMachine::SetScriptArrayElement(ScriptValue& cell, std::int32_t first, std::int32_t count) {
    // The value is copied before the walk because the walk writes into the cell.
    const ScriptValue value = FProcStack[first];
    ScriptValue* target = &cell;
    std::int32_t p = 1;
    std::vector<std::int32_t> indexes;
    for (;;) {
        if (target->IsArray()) {
            const std::int32_t d = ScriptArrayDimensionCount(*target);
            indexes.clear();
            for (std::int32_t i = 0; i < d; ++i) {
                indexes.push_back(ScriptValueAsInteger(Deref(StackSlot(first + p + i))));
            }
            if (p + d == count + 1) {
                ScriptArrayPut(*target, indexes, value);
                return;
            }
            // Continue inside the element in place; the array is unshared first so that other
            // values holding it keep their contents.
            ScriptArrayGet(*target, indexes);  // bounds check before unsharing
            target = &target->MutableArray().At(indexes);
            p += d;
            continue;
        }
        // Text is modified by splicing: the inserted text replaces the character at the position.
        // Example: "abc" with position 2 and "XY" gives "aXYc", position 0 gives "XYabc", and
        // position 4 gives "abcXY".
        if (target->IsText()) {
            if (p != count) RuntimeError(UString::FromLatin1(error_text::StringHasOneDimension));
            const std::int32_t position = ScriptValueAsInteger(Deref(StackSlot(first + p)));
            std::u16string_view text = target->TextView();
            const UString inserted = VarToStr(value);
            std::u16string result;
            const auto length = static_cast<std::int32_t>(text.size());
            if (position < 1) {
                result.append(inserted.View()).append(text);
            } else if (position > length) {
                result.append(text).append(inserted.View());
            } else {
                result.append(text.substr(0, position - 1))
                    .append(inserted.View())
                    .append(text.substr(position));
            }
            *target = StringToScriptValue(UString(result));
            return;
        }
        // An integer-kind cell is tried as an object handle; if its class has a default property
        // setter, the remaining indexes go to that setter.
        if ((target->Kind() == varInteger || target->Kind() == varInt64) &&
            CallDefaultPropertySetter(*target, first, p)) {
            return;
        }
        RuntimeError(UString::FromLatin1(error_text::VariableIsNotAnArray));
    }
}

// Returns false, changing nothing, when there is no object, no class list, no registry entry under
// the host class's name, no default property, or no setter. Otherwise it calls the setter and
// returns true.
bool TdiVirtualMachine::CallDefaultPropertySetter(const ScriptValue& holder, std::int32_t first,
                                                  std::int32_t p) {
    rt::Object* object = AsObject(VarToObject(holder));
    TdiClasses* classes = FScript.Classes();
    if (!object || !classes) return false;
    TdiClass* entry = classes->ClassByName(object->rtClass().name());
    TdiProperty* property = entry ? entry->DefaultProperty() : nullptr;
    if (!property || !ProcAssigned(property->Setter())) return false;
    // The value stays argument 0 at `first`; the indexes not used yet move right above it.
    const std::int32_t count = property->IndexCount();
    for (std::int32_t i = 0; i < count; ++i) {
        // When p is 1 the indexes already sit at first+1, so nothing moves. Example: p=3 with a
        // one-index property copies slot first+3 to first+1.
        if (p > 1) Slot(first + 1 + i) = StackSlot(first + p + i);
    }
    ReserveSlots(first + 1 + count);
    // As for any host call, the output base is the top of what the call holds, so a run the
    // setter starts goes above its value and indexes.
    FFrame.CurrentOutputArgIndex = first + 1 + count;
    FFrame.OutputBase = first + 1 + count;
    FFrame.CurrentInputArgBase = first;
    FFrame.CurrentArrayIndexBase = first + 1;
    FCurrentObject = object;
    FCurrentClass = nullptr;
    // The name is set so that CurrentPropertyName can report it, and it is cleared on both the
    // normal path and the error path so later calls do not see it.
    FTempCurrentPropertyName = UString::FromUtf8(property->Name());
    try {
        ToMachineProc(property->Setter())(*this);
    } catch (...) {
        FTempCurrentPropertyName = UString();
        throw;
    }
    FTempCurrentPropertyName = UString();
    return true;
}

// --- try blocks ---

void TdiVirtualMachine::RunBlock(TSimplifiedCode* start, TSimplifiedCode* stopA, TSimplifiedCode* stopB) {
    // Counts nested block runs up to kMaxNesting, and restores the count and the stop instruction
    // however the run ends.
    if (FNesting >= kMaxNesting) StackOverflow();
    ++FNesting;
    FStopInstruction = stopA;
    FCurrentInstruction = start;
    FNextInstruction = start;
    try {
        RunLoop(stopA, stopB);
    } catch (...) {
        FStopInstruction = nullptr;
        --FNesting;
        // The enclosing try statement catches engine errors only.
        RethrowAsEngineError();
    }
    FStopInstruction = nullptr;
    --FNesting;
}

// Runs the protected part up to the finally part. On an engine error it records the error, runs
// the finally part and rethrows; otherwise it runs the finally part and then resolves any jump
// that was waiting.
TSimplifiedCode* TdiVirtualMachine::TryFinally(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    const std::int32_t top = FStackTop;
    TSimplifiedCode* const finallyStart = code->Target();
    TSimplifiedCode* const end = code->vPointer2();
    bool failed = false;
    try {
        RunBlock(code->Next, finallyStart, nullptr);
    } catch (const Exception& e) {
        failed = true;
        FLastExceptionMessage = e.Message();
        FLastExceptionHelpContext = e.HelpContext();
        FLastExceptionClassName = UString::FromLatin1(e.ClassName());
        // A position recorded earlier is kept; only an error with no position yet takes the
        // current instruction's row and column.
        if (FLastExceptionLine == 0 && FLastExceptionCol == 0 && FCurrentInstruction) {
            FScript.GetRowColFromInst(FCurrentInstruction, FLastExceptionLine, FLastExceptionCol);
        }
        // The stack top and any pending with-object are reset to how the statement found them
        // before the finally part runs.
        FStackTop = top;
        FWithObjectSet = false;
        RunBlock(finallyStart, end, nullptr);
        // A jump out of the finally part cannot swallow the error: the error goes on.
        FLeaveCount = 0;
        FLeaveTarget = nullptr;
        throw;
    }
    (void)failed;
    ClearLastException();
    // A jump out of the protected part waits while the finally part runs.
    const std::int32_t leaving = FLeaveCount;
    TSimplifiedCode* const leaveTarget = FLeaveTarget;
    FLeaveCount = 0;
    FLeaveTarget = nullptr;
    // A null current instruction with no waiting jump means the protected part ended the routine.
    const bool routineEnds = leaving == 0 && FCurrentInstruction == nullptr;
    RunBlock(finallyStart, end, nullptr);
    if (FHalted) {
        // A halted run leaves through every finally part: a jump out of one (continue, break,
        // exit) never resumes the routine, or a loop around the statement would outlive the halt.
        FLeaveCount = 0;
        FLeaveTarget = nullptr;
        FNextInstruction = nullptr;
        return nullptr;
    }
    if (FLeaveCount > 0) {
        // The finally part jumped out itself; that jump replaces the waiting one.
        LeaveOneTry();
        return FNextInstruction;
    }
    // The waiting jump resumes only if the finally part ran through to its end.
    if (leaving > 0 && FCurrentInstruction == end) {
        FLeaveCount = leaving;
        FLeaveTarget = leaveTarget;
        LeaveOneTry();
        return FNextInstruction;
    }
    // Otherwise execution continues after the statement, unless the routine ended in either part.
    FNextInstruction = (routineEnds || FCurrentInstruction == nullptr) ? nullptr : end;
    return FNextInstruction;
}

TSimplifiedCode* TdiVirtualMachine::BeginLeave(TSimplifiedCode* code) {
    // Records the target and how many try statements the jump leaves; returning nil makes the
    // enclosing try handler take over the pending jump.
    FLeaveTarget = code->Target();
    FLeaveCount = code->vByte;
    return nullptr;
}

// Each enclosing try handler consumes one level. Example with count 2: the inner handler
// decrements to 1 and sets next to nil; the outer one decrements to 0 and jumps to the target.
void TdiVirtualMachine::LeaveOneTry() {
    // A jump that leaves try statements of a halted run takes the routine nowhere.
    if (FHalted) {
        FLeaveCount = 0;
        FLeaveTarget = nullptr;
        FNextInstruction = nullptr;
        return;
    }
    if (--FLeaveCount > 0) {
        FNextInstruction = nullptr;
        return;
    }
    FNextInstruction = FLeaveTarget;
    FLeaveTarget = nullptr;
}

// FInTryExcept counts the active protected parts and is decremented on every exit path, including
// errors that are not engine errors, which propagate unhandled.
TSimplifiedCode* TdiVirtualMachine::TryExcept(TSimplifiedCode* code, TSimplifiedCode* next) {
    FNextInstruction = next;
    const std::int32_t top = FStackTop;
    TSimplifiedCode* const exceptStart = code->Target();
    TSimplifiedCode* const end = code->vPointer2();
    ++FInTryExcept;
    bool caught = false;
    try {
        // The protected part stops at either the except part or the end.
        RunBlock(code->Next, exceptStart, end);
    } catch (const Exception& e) {
        caught = true;
        --FInTryExcept;
        FLastExceptionMessage = e.Message();
        FLastExceptionHelpContext = e.HelpContext();
        FLastExceptionClassName = UString::FromLatin1(e.ClassName());
        if (FLastExceptionLine == 0 && FLastExceptionCol == 0 && FCurrentInstruction) {
            FScript.GetRowColFromInst(FCurrentInstruction, FLastExceptionLine, FLastExceptionCol);
        }
    } catch (...) {
        --FInTryExcept;
        throw;
    }
    if (!caught) {
        --FInTryExcept;
        if (FLeaveCount > 0) {
            LeaveOneTry();
            return FNextInstruction;
        }
        // A normal finish skips the except part and continues at the end, unless the routine has
        // ended.
        FNextInstruction = FCurrentInstruction == nullptr ? nullptr : end;
        return FNextInstruction;
    }
    // The except block runs outside the C++ handler, so an error raised in it leaves the
    // statement as a fresh exception.
    FStackTop = top;
    FWithObjectSet = false;
    RunBlock(exceptStart, end, nullptr);
    if (FLeaveCount > 0) {
        LeaveOneTry();
        return FNextInstruction;
    }
    FNextInstruction = FCurrentInstruction == nullptr ? nullptr : end;
    return FNextInstruction;
}

}  // namespace dral
