// The machine's life cycle, runs started by the host, activations of script routines, the
// conversion of errors inside the loop into runtime errors.
#include "engine/core/virtual_machine.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "engine/core/breakpoints.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_arrays.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/watches.h"

namespace dral {

namespace {

UString Latin(std::string_view text) { return UString::FromLatin1(text); }

std::string Hex(std::int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buffer;
}

// A stack value's text in an error message is cut to this many characters and an ellipsis: the
// error of a text that outgrew its length limit would otherwise copy that text (a gigabyte) into
// the message, more than once.
constexpr UString::size_type kStackContentLength = 200;

UString StackValueContent(const ScriptValue& value) {
    if (value.IsText() && value.TextView().size() > static_cast<std::size_t>(kStackContentLength)) {
        UString text = ScriptValueContent(
            ScriptValue::Text(UString(value.TextView().substr(0, kStackContentLength)), value.Kind()));
        text += u"...";
        return text;
    }
    UString text = ScriptValueContent(value);
    if (text.Length() > kStackContentLength) {
        text = text.Substring(0, kStackContentLength);
        text += u"...";
    }
    return text;
}

}  // namespace

TdiVirtualMachine::TdiVirtualMachine(ScriptCode& script)
    : TdiMachineCall(script), FBreakPoints(std::make_unique<TdiScriptBreakPoints>(*this)) {
    if (!FScript.VirtualMachine()) FScript.SetVirtualMachine(this);
    for (ScriptValue& slot : FProcStack) slot = NullValue;
}

TdiVirtualMachine::~TdiVirtualMachine() {
    FDebugWatches.reset();
    if (FHost) FHost->MachineCleared(*this);
    FBreakPoints.reset();
    if (FScript.VirtualMachine() == this) FScript.SetVirtualMachine(nullptr);
}

void TdiVirtualMachine::StackUnderflow() {
    RaiseRuntimeError(std::string_view(error_text::StackUnderflow));
}

// --- attention word ---

void TdiVirtualMachine::UpdateAttention() {
    FAttention = (FAutoPause ? kAttendAutoPause : 0u) | (FPaused ? kAttendPaused : 0u) |
                 (FCallExecHookEvent ? kAttendExecHook : 0u) | (FYieldHook.code ? kAttendYield : 0u);
}

void TdiVirtualMachine::SetPaused(bool value) {
    if (FPaused == value) return;
    FPaused = value;
    UpdateAttention();
    if (FHost) FHost->SetPaused(value);
    if (OnPauseChanged.code) OnPauseChanged(*this);
}

void TdiVirtualMachine::SetPausedFlag(bool value) {
    FPaused = value;
    UpdateAttention();
}

void TdiVirtualMachine::SetCallExecHookEvent(bool value) {
    FCallExecHookEvent = value;
    UpdateAttention();
}

void TdiVirtualMachine::SetAutoPause(bool value, std::int32_t currentLine,
                                     std::int32_t maxStackLevel) {
    FAutoPause = value;
    FAutoPauseCurLine = currentLine;
    FMaxPauseStackLevel = maxStackLevel;
    FAutoPauseLevel = FDebugStackLevel;
    FAutoPausePass.clear();
    if (value && FNextInstruction) FAutoPausePass.insert(FNextInstruction);
    UpdateAttention();
}

bool TdiVirtualMachine::AutoPauseNewPass() {
    if (FDebugStackLevel != FAutoPauseLevel || !FNextInstruction) return false;
    return !FAutoPausePass.insert(FNextInstruction).second;
}

void TdiVirtualMachine::ResumePastBreakPoint() {
    if (FNextInstruction && FNextInstruction->OpCode == inBreakPoint) FNextInstruction = FNextInstruction->Next;
}

void TdiVirtualMachine::Attend() {
    if (FQuietRuns > 0) return;
    if (FAutoPause) {
        std::int32_t line = FNextInstruction
                                ? static_cast<std::int32_t>(
                                      static_cast<std::uint32_t>(FNextInstruction->vDebugInfo) &
                                      0xFFFFFu)
                                : -1;
        // A line that loops on itself never changes its line: a new pass of it also ends the
        // step, so the machine stops at such a line once per pass.
        if (FDebugStackLevel <= FMaxPauseStackLevel && (line != FAutoPauseCurLine || AutoPauseNewPass())) {
            FAutoPause = false;
            FAutoPausePass.clear();
            SetPaused(true);
        }
    }
    // The yield hook may pause (the paused loop then follows at once) or halt.
    if (FYieldHook.code && !FPaused) AttendYield();
    if (FPaused) {
        DoDebugHook();
        if (!FPaused) ResumePastBreakPoint();
    }
    if (FCallExecHookEvent && OnExecHook.code) OnExecHook(*this);
    UpdateAttention();
}

bool TdiVirtualMachine::AnyRunning() const { return FHost ? FHost->IsAnyRunning() : FRunning; }

void TdiVirtualMachine::DoDebugHook() {
    ScripterSingleDebugHook();
    do {
        if (!ScripterDoDebugHook()) {
            SetPaused(false);
            break;
        }
    } while (PauseContinues());
}

void TdiVirtualMachine::DoRunningChanged() {
    if (OnRunningChanged.code) OnRunningChanged(*this);
    if (FHost) FHost->MachineRunningChanged(*this);
}

// --- life cycle ---

void TdiVirtualMachine::Clear() {
    // Clearing frees the unit's code: nothing may still point into it, or an error raised before
    // the next run (a link step that finds a member gone) would report the freed instruction.
    FCurrentInstruction = nullptr;
    FNextInstruction = nullptr;
    FDebugStackLevel = 0;
    FNesting = 0;
    FRunning = false;
    FMainBegin = nullptr;
    FInitialized = false;
    FInTryExcept = 0;
    FWithObjectSet = false;
    FWithObject = nullptr;
    FCurrentOleObject = NullValue;
    FTempStackTop = 0;
    FBreakPoints->Clear();
    FStackMark = kStackSize;
    ClearStackFrom(0);
    for (ScriptValue& slot : FTempStack) slot.Clear();
    if (FHost) FHost->MachineCleared(*this);
}

void TdiVirtualMachine::ClearStackFrom(std::int32_t first) {
    if (first < 0) first = 0;
    if (first >= FStackMark) return;
    for (std::int32_t i = first; i < FStackMark; ++i) FProcStack[i].SetNull();
    FStackMark = first;
}

void TdiVirtualMachine::Halt() {
    FCurrentInstruction = nullptr;
    FNextInstruction = nullptr;
    FHalted = FRunning;
    SetPaused(false);
}

void TdiVirtualMachine::CheckHalted() const {
    if (FHalted) FatalError(std::string_view(error_text::ExecutionBeingHalted));
}

TSimplifiedCode* TdiVirtualMachine::EntryPoint(const UString& name) {
    TSimplifiedCode* entry = FScript.FindEntryPoint(name);
    if (!entry) RuntimeError(FillPlaceholders(error_text::SubroutineDoesNotExist, {name}));
    return entry;
}

void TdiVirtualMachine::ClearLastException() {
    FLastExceptionMessage = UString();
    FLastExceptionClassName = UString();
    FLastExceptionHelpContext = 0;
    FLastExceptionLine = 0;
    FLastExceptionCol = 0;
}

void TdiVirtualMachine::RecordException(const Exception& e) {
    FLastExceptionMessage = e.Message();
    FLastExceptionHelpContext = e.HelpContext();
    FLastExceptionClassName = Latin(e.ClassName());
    if (FCurrentInstruction && FLastExceptionLine == 0 && FLastExceptionCol == 0) {
        FScript.GetRowColFromInst(FCurrentInstruction, FLastExceptionLine, FLastExceptionCol);
    }
}

UString TdiVirtualMachine::GetStackContentAsString() const {
    UString text;
    std::int32_t last = FStackTop - 4 < 0 ? 0 : FStackTop - 4;
    for (std::int32_t i = FStackTop - 1; i >= last; --i) {
        if (!text.IsEmpty()) text += u',';
        text += StackValueContent(Deref(CheckSlotRead(StackSlot(i))));
    }
    if (FStackTop > 4) text += u"...";
    return text;
}

bool TdiVirtualMachine::HandleScriptRunException(const Exception& e) {
    if (FInTryExcept > 0 || FQuietRuns > 0) return false;
    RecordException(e);
    if (dynamic_cast<const EdiRarorezoRuntime*>(&e) || dynamic_cast<const EAbort*>(&e)) return false;
    UString text;
    if (TSimplifiedCode* code = FCurrentInstruction) {
        text = e.Message();
        text += Latin(" when evaluating instruction ");
        text += Latin(InstructionShortName(code->OpCode));
        text += Latin(" ($" + Hex(code->vInteger) + ",$" + Hex(code->vByte) + ",$" +
                      Hex(code->vInteger2()) + ",$" + Hex(code->vInteger3()) + ",'");
        text += code->vString;
        text += Latin("').\r\nStack content is: [");
        text += GetStackContentAsString();
        text += u']';
        text += FScript.ErrorComplement(code->vDebugInfo);
    } else {
        text = Latin(error_text::UndefinedInstruction);
    }
    // Without a scripter the unit still raises (reporting the failure as success would let the
    // host carry on with a half-run script).
    RuntimeError(text);
    return false;
}

// --- activations ---

void TdiVirtualMachine::InitializeScript(bool callBeforeExecute) {
    if (FInitialized || !FScript.Compiled() || FFrame.PrepareInstruction) return;
    if (callBeforeExecute && FHost) FHost->BeforeExecute(*this, UString());
    CheckHalted();
    if (!FScript.SolvedAddressing()) SolveAbsoluteAddressing();
    FScript.ExpandDebugInfo(false);
    // Global code the host halted has not run whole: the next run starts it again.
    if (!RunGlobalCode()) return;
    FMainBegin = FCurrentInstruction;
    FInitialStackTop = FStackTop;
    FInitialized = true;
}

// Runs started by the host: ExecuteSubroutine and its variants all go through one RunScope,
// which saves the run state on entry and puts it back on exit, normally or by an error. A run
// nested in a running routine (a host callback calling back into the script, or the host running
// script from the paused loop) gives the machine back to that routine as it found it; a
// top-level run leaves the machine idle with the stack above the globals cleared.
class TdiVirtualMachine::RunScope {
public:
    // Where the run's arguments come from: pushed inside the scope onto a stack the scope
    // places, or already on the stack (that many), which the run consumes.
    enum class Arguments : std::uint8_t { PushedInside, AlreadyPushed };

    RunScope(TdiVirtualMachine& machine, Arguments arguments, std::int32_t pushed = 0)
        : machine_(machine),
          arguments_(arguments),
          pushed_(pushed),
          next_(machine.FNextInstruction),
          // Kept too, so that an error the calling host callback raises after this run names the
          // callback's own instruction.
          current_(machine.FCurrentInstruction),
          wasRunning_(machine.AnyRunning()),
          nested_(machine.FFrame.PrepareInstruction != nullptr),
          top_(machine.FStackTop),
          globals_(machine.FScript.GlobalCount()) {
        machine_.ClearLastException();
        machine_.FRunning = true;
        previousScript_ = machine_.FHost ? machine_.FHost->EnterRun(machine_) : nullptr;
    }

    // Runs `body`, which answers the run's result; the halt flag is reset only when it completes.
    template <class Body>
    ScriptValue Run(Body body) {
        ScriptValue result;
        try {
            if (!nested_) machine_.DoRunningChanged();
            if (arguments_ == Arguments::PushedInside) machine_.PrepareRunStack(nested_);
            result = body();
        } catch (...) {
            End();
            throw;
        }
        End();
        machine_.FHalted = false;
        return result;
    }

private:
    void End() {
        TdiVirtualMachine& m = machine_;
        if (nested_) {
            m.FNextInstruction = next_;
            m.FCurrentInstruction = current_;
            m.FStackTop = top_ - pushed_;
        } else {
            m.FNextInstruction = nullptr;
            if (arguments_ == Arguments::PushedInside) {
                // An error leaves the arguments and evaluation values behind; drop them so that
                // the stack top stays below the cleared slots.
                m.FStackTop = m.FInitialized ? m.FInitialStackTop : 0;
                if (m.InitializeStack()) m.ClearStackFrom(globals_);
            } else {
                m.FStackTop = top_ - pushed_;
            }
            m.FCurrentOleObject = NullValue;
            m.FRunning = false;
            m.EndTopLevelRun();
            m.DoRunningChanged();
        }
        if (!wasRunning_) m.SetPaused(false);
        if (m.FHost) m.FHost->LeaveRun(previousScript_);
    }

    TdiVirtualMachine& machine_;
    const Arguments arguments_;
    const std::int32_t pushed_;
    TSimplifiedCode* const next_;
    TSimplifiedCode* const current_;
    const bool wasRunning_;
    const bool nested_;
    const std::int32_t top_;
    const std::int32_t globals_;
    ScriptCode* previousScript_ = nullptr;
};

// Places the stack top for a run. A nested run starts above everything the running routine's
// frame holds: its locals and evaluation values below the stack top, and the result of its last
// call at the output base, which lies above the top until it is pushed (or is being returned by
// the host callback that runs this). A routine the host started has made no call yet, and its
// output base then still names the first global's slot. A top-level run clears what an earlier
// run left above the globals and runs the global code once.
void TdiVirtualMachine::PrepareRunStack(bool nested) {
    if (nested) {
        FStackTop = std::max(FStackTop, FFrame.OutputBase + 1);
        ReserveSlots(FStackTop);
        return;
    }
    if (InitializeStack()) ClearStackFrom(FScript.GlobalCount());
    if (FInitialized) {
        FStackTop = FInitialStackTop;
        ReserveSlots(FStackTop);
    } else {
        FStackTop = 0;
        InitializeScript(false);
    }
}

void TdiVirtualMachine::PrepareRun(const UString& name) {
    if (FHost) FHost->BeforeExecute(*this, name);
    CheckHalted();
    if (!FScript.Compiled()) FScript.Compile();
    if (!FScript.SolvedAddressing()) SolveAbsoluteAddressing();
    FScript.ExpandDebugInfo(true);
    if (!name.IsEmpty() && !FScript.HasRoutine(name)) {
        RuntimeError(FillPlaceholders(error_text::SubroutineDoesNotExist, {name}));
    }
}

void TdiVirtualMachine::PushArguments(const ScriptValue& input, std::int32_t& count) {
    count = 0;
    if (input.IsNull()) return;
    if (input.IsArray()) {
        const ScriptArrayRep* array = input.ArrayPayload();
        if (array->DimensionCount() == 1) {
            for (const ScriptValue& element : array->Elements()) {
                Push() = element;
                ++count;
            }
            return;
        }
    }
    Push() = input;
    count = 1;
}

ScriptValue TdiVirtualMachine::CollectResult(std::int32_t first, std::int32_t count) const {
    if (count <= 0) return NullValue;
    if (count == 1) return StackSlot(first);
    std::vector<ScriptValue> values;
    values.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) values.push_back(StackSlot(first + i));
    return MakeScriptArray(std::span<const ScriptValue>(values));
}

ScriptValue TdiVirtualMachine::RunEntry(TSimplifiedCode* entry, std::int32_t argCount) {
    // Halted already (in the global code the run started with): the run ends here.
    if (FHalted) return NullValue;
    if (entry->OpCode != inPrepare) RuntimeError(Latin(error_text::InvalidSubroutineCall));
    const std::int32_t locals = entry->vInteger;
    FCurrentInstruction = entry;
    const std::int32_t left = ExecProcess(argCount) - locals;
    return CollectResult(FStackTop + locals, left);
}

ScriptValue TdiVirtualMachine::ExecuteSubroutine(const UString& name, const ScriptValue& input) {
    PrepareRun(name);
    return RunScope(*this, RunScope::Arguments::PushedInside).Run([&]() -> ScriptValue {
        TSimplifiedCode* entry = name.IsEmpty() ? FMainBegin : EntryPoint(name);
        if (!entry || !FScript.FirstInstruction()) return NullValue;
        std::int32_t count = 0;
        PushArguments(input, count);
        return RunEntry(entry, count);
    });
}

ScriptValue TdiVirtualMachine::ExecuteSubroutine(const UString& name) {
    return ExecuteSubroutine(name, NullValue);
}

ScriptValue TdiVirtualMachine::Execute(const ScriptValue& input) { return ExecuteSubroutine(UString(), input); }

ScriptValue TdiVirtualMachine::Execute() { return ExecuteSubroutine(UString(), NullValue); }

ScriptValue TdiVirtualMachine::ExecuteSubroutine(const UString& name, std::span<ScriptValue> arguments) {
    return IntExecuteSubroutine(name, arguments);
}

ScriptValue TdiVirtualMachine::IntExecuteSubroutine(const UString& name,
                                                    std::span<ScriptValue> arguments) {
    PrepareRun(name);
    return RunScope(*this, RunScope::Arguments::PushedInside).Run([&]() -> ScriptValue {
        TSimplifiedCode* entry = name.IsEmpty() ? FMainBegin : EntryPoint(name);
        if (!entry || !FScript.FirstInstruction()) return NullValue;
        std::int32_t count = 0;
        for (ScriptValue& argument : arguments) {
            Push() = FScript.IsByRefArg(name, count) ? CreateReferenceValue(&argument) : argument;
            ++count;
        }
        return Deref(RunEntry(entry, count));
    });
}

ScriptValue TdiVirtualMachine::InternalExecuteSubroutine(TSimplifiedCode* entry, std::int32_t argCount) {
    return RunScope(*this, RunScope::Arguments::AlreadyPushed, argCount).Run([&]() -> ScriptValue {
        if (!entry || !FScript.FirstInstruction()) return NullValue;
        return Deref(RunEntry(entry, argCount));
    });
}

}  // namespace dral
