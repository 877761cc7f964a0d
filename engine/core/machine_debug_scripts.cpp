// Scripts run in the paused frame: a debug unit compiled as a copy of the running routine,
// linked and run on this machine's stack in the current frame (watches and in-frame execution
// of source text), and the machine's own watches.
#include <string>
#include <utility>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/script_unit.h"
#include "engine/core/value_construction.h"
#include "engine/core/virtual_machine.h"
#include "engine/core/watches.h"

namespace dral {

namespace {

// The silent abort: a watch reports it as a compile error, nobody shows it.
[[noreturn]] void GiveUp() { throw EAbort(UString::FromLatin1(error_text::OperationAborted)); }

// The counter base of a debug unit's hidden names, so they never meet the running unit's.
constexpr std::int32_t kDebugCounterBase = 100000;

}  // namespace

TdiDebugWatches& TdiVirtualMachine::DebugWatches() {
    if (!FDebugWatches) FDebugWatches = std::make_unique<TdiDebugWatches>(*this);
    return *FDebugWatches;
}

void TdiVirtualMachine::CompileDebugScript(TdiScript& unit) {
    TSimplifiedCode* const prepare = FFrame.PrepareInstruction;
    if (!prepare) GiveUp();
    auto* own = dynamic_cast<TdiScript*>(&FScript);
    if (!own || &unit == own) GiveUp();

    TdiScriptInfo& info = unit.ScriptInfo();
    info.SetRoutines(own->ScriptInfo().Routines());
    info.SetGlobals(own->ScriptInfo().Globals());
    // The unit compiles and links against this unit's default instances, then gets its own back.
    TdiObjects* const savedScripterInstances = unit.ScripterInstances();
    TdiObjects* const savedUnitInstances = unit.UnitInstances();
    unit.SetDefaultInstances(own->ScripterInstances(), own->UnitInstances());
    struct RestoreInstances {
        TdiScript& unit;
        TdiObjects* scripterInstances;
        TdiObjects* unitInstances;
        ~RestoreInstances() { unit.SetDefaultInstances(scripterInstances, unitInstances); }
    } restore{unit, savedScripterInstances, savedUnitInstances};

    TdiRoutineInfo* main = info.RoutineByName(prepare->vString);
    if (!main) GiveUp();
    unit.SetDebugScriptMainRoutine(main, prepare);
    unit.SetCounterInit(kDebugCounterBase);
    // The running frame's evaluation values, as locals right after its own locals.
    const std::int32_t values = FStackTop - FFrame.StackBase - prepare->vInteger;
    for (std::int32_t i = 1; i <= values; ++i) {
        main->DeclareVariable(UString::FromLatin1("#stack" + std::to_string(i)), -1, -1, moNone);
    }

    unit.Compile();
    // The prologue then reserves only the evaluation values and what the unit adds, above the
    // stack top; the running routine's locals stay where they are.
    TSimplifiedCode* const unitPrepare = main->DeclarationInstruction();
    if (!unitPrepare) GiveUp();
    unitPrepare->vInteger -= prepare->vInteger;

    TdiVirtualMachine* const unitMachine = unit.VirtualMachine();
    unitMachine->SolveAbsoluteAddressing();
    unit.ExpandDebugInfo(true);
    // Members bound late at link time call back into the linking machine: make that this one.
    for (TSimplifiedCode* code = unit.FirstInstruction(); code; code = code->Next) {
        if (TMachineProc proc = code->vProc(); proc.target == unitMachine) {
            proc.target = this;
            code->SetProc(proc);
        }
        if (code == unit.LastInstruction()) break;
    }
}

void TdiVirtualMachine::ExecuteDebugScript(TdiScript& unit, TdiRarorezoWatch* watch, TdiDebugWatch* debugWatch) {
    TSimplifiedCode* const first = unit.FirstInstruction();
    TdiRoutineInfo* const main = unit.DebugScriptMainRoutine();
    if (!first || !main || !main->DeclarationInstruction()) {
        InternalError(std::string_view(error_text::DebugScriptNotCompiled));
    }
    const bool quiet = watch || debugWatch;

    // Everything the run may move, to be put back however it ends.
    const bool paused = FPaused;
    const bool callExecHook = FCallExecHookEvent;
    const bool autoPause = FAutoPause;
    const std::int32_t autoPauseLine = FAutoPauseCurLine;
    const std::int32_t maxPauseLevel = FMaxPauseStackLevel;
    TSimplifiedCode* const current = FCurrentInstruction;
    TSimplifiedCode* const next = FNextInstruction;
    const TMachineFrame frame = FFrame;
    const std::int32_t stackTop = FStackTop;
    const ScriptValue pending = StackSlot(FFrame.OutputBase);
    void* const currentObject = FCurrentObject;
    TdiClass* const currentClass = FCurrentClass;
    const ScriptValue currentOleObject = FCurrentOleObject;
    auto restore = [&] {
        if (quiet) --FQuietRuns;
        FPaused = paused;
        FCallExecHookEvent = callExecHook;
        FAutoPause = autoPause;
        FAutoPauseCurLine = autoPauseLine;
        FMaxPauseStackLevel = maxPauseLevel;
        FCurrentInstruction = current;
        FNextInstruction = next;
        FFrame = frame;
        FStackTop = stackTop;
        if (static_cast<std::uint32_t>(FFrame.OutputBase) < static_cast<std::uint32_t>(FStackMark)) {
            FProcStack[FFrame.OutputBase] = pending;
        }
        FCurrentObject = currentObject;
        FCurrentClass = currentClass;
        FCurrentOleObject = currentOleObject;
        UpdateAttention();
    };

    FPaused = false;
    if (quiet) {
        // A step armed by the user waits for the script, not for the watch.
        FAutoPause = false;
        ++FQuietRuns;
    }
    UpdateAttention();
    try {
        FCurrentInstruction = first;
        RunDebugCode(first);
        FStackTop -= main->DeclarationInstruction()->vInteger;
        if (quiet) {
            std::int32_t slot = -1;
            const UString name(kWatchVariableName);
            if (TdiVariableInfo* global = unit.ScriptInfo().Globals().FindByName(name)) {
                slot = global->VarIndex();
            } else if (TdiVariableInfo* local = main->VariableByName(name)) {
                slot = FFrame.StackBase + local->VarIndex();
            }
            if (slot < 0) {
                if (watch) watch->SetWatchStatus(wsRuntimeError);
                if (debugWatch) debugWatch->SetWatchStatus(wsRuntimeError);
            } else {
                const ScriptValue value = Deref(StackSlot(slot));
                if (watch) watch->StoreResult(value);
                if (debugWatch) {
                    debugWatch->SetLastResult(value);
                    debugWatch->SetWatchStatus(wsEvaluated);
                }
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TdiVirtualMachine::InProcessExecute(const UString& text) {
    auto* own = dynamic_cast<TdiScript*>(&FScript);
    if (!FRunning || !own) InternalError(std::string_view(error_text::NotRunningForDebug));
    TdiScripts& units = own->Collection();
    TdiScript* unit = units.Add();
    struct FreeUnit {
        TdiScripts& units;
        TdiScript* unit;
        ~FreeUnit() { units.Delete(units.IndexOf(unit)); }
    } free{units, unit};
    unit->SetIsDebugScript(true);
    TStringList lines;
    lines.SetText(text.View());
    unit->SetSourceCode(lines);
    CompileDebugScript(*unit);
    ExecuteDebugScript(*unit, nullptr, nullptr);
}

}  // namespace dral
