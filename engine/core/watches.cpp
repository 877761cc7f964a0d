// Scripter and machine watches: their debug units, expressions, evaluation and statuses.
#include "engine/core/watches.h"

#include "engine/core/scripter.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_operations.h"
#include "engine/core/virtual_machine.h"
#include "platform/exception.h"

namespace dral {

namespace {

// Builds one statement that assigns the expression to kWatchVariableName, using the unit's own
// EncodeSingleAssign. It splits that text into lines and replaces the unit's source with them.
void SetUnitText(TdiScript& unit, const UString& expression) {
    TStringList lines;
    lines.SetText(unit.EncodeSingleAssign(UString(kWatchVariableName), expression).View());
    unit.SetSourceCode(lines);
}

// The unit is added to the given collection and marked as a debug script. The watch keeps only the
// pointer and later removes the unit through that same collection.
TdiScript* NewDebugUnit(TdiScripts& units) {
    TdiScript* unit = units.Add();
    unit->SetIsDebugScript(true);
    return unit;
}

// A null unit means it was already destroyed elsewhere. OnDestroy is emptied before the delete so
// the dying watch's ScriptDestroyed is not called back.
void FreeDebugUnit(TdiScript* unit) {
    if (!unit) return;
    unit->OnDestroy = {};
    TdiScripts& units = unit->Collection();
    units.Delete(units.IndexOf(unit));
}

}  // namespace

// --- scripter watches ---

TdiRarorezoWatch::TdiRarorezoWatch(TdiRarorezoWatches& collection) : FCollection(collection) {
    // The unit joins the scripter's own Scripts collection.
    FDebugScript = NewDebugUnit(collection.Scripter()->Scripts());
    // If that unit is deleted by someone else, the callback nulls FDebugScript. Every later use
    // checks the pointer for that reason.
    FDebugScript->OnDestroy = MakeCallback<&TdiRarorezoWatch::ScriptDestroyed>(this);
    FEnabled = true;
    // Leaves the result Null and the status wsNotEvaluated. The unit has no source until
    // SetExpression is called.
    Reset();
}

TdiRarorezoWatch::~TdiRarorezoWatch() { FreeDebugUnit(FDebugScript); }

void TdiRarorezoWatch::ScriptDestroyed(TdiScript&) { FDebugScript = nullptr; }

TdiCustomScripter* TdiRarorezoWatch::Scripter() const { return FCollection.Scripter(); }

void TdiRarorezoWatch::Reset() {
    if (FDebugScript) FDebugScript->Clear();
    FLastResult = NullValue;
    FWatchStatus = wsNotEvaluated;
}

void TdiRarorezoWatch::SetExpression(const UString& value) {
    // Equal text returns at once, so the status and last result survive.
    if (value == FExpression) return;
    // Reset runs before the new text is stored because it clears the unit's code. The text set
    // afterwards is kept.
    Reset();
    FExpression = value;
    if (FDebugScript) SetUnitText(*FDebugScript, value);
}

void TdiRarorezoWatch::StoreResult(const ScriptValue& value) {
    FLastResult = value;
    // wsEvaluated is set only here. A run that never stores a result leaves the wsNotEvaluated
    // that Reset put in place.
    FWatchStatus = wsEvaluated;
}

void TdiRarorezoWatch::Evaluate() {
    Reset();
    TdiScript* current = Scripter()->CurrentScript();
    // With no current script, or no machine on it, the watch stays wsNotEvaluated with a Null
    // result.
    if (current && current->VirtualMachine()) InternalEvaluate(*current->VirtualMachine());
}

void TdiRarorezoWatch::InternalEvaluate(TdiVirtualMachine& machine) {
    Reset();
    // A disabled watch ends here with status wsNotEvaluated and a Null result.
    if (!FEnabled) return;
    if (!machine.Running()) {
        FWatchStatus = wsProcessNotAvailable;
        return;
    }
    if (!FDebugScript) {
        FWatchStatus = wsCompileError;
        return;
    }
    try {
        machine.CompileDebugScript(*FDebugScript);
    } catch (...) {
        FWatchStatus = wsCompileError;
        return;
    }
    try {
        // Passes this as the scripter watch and nullptr as the machine watch. Only Exception is
        // caught here, so other exceptions propagate to the caller.
        machine.ExecuteDebugScript(*FDebugScript, this, nullptr);
    } catch (const Exception&) {
        FWatchStatus = wsRuntimeError;
    }
}

TdiRarorezoWatches::~TdiRarorezoWatches() { Clear(); }

TdiRarorezoWatch* TdiRarorezoWatches::GetItem(std::int32_t i) const {
    // An out-of-range index returns nullptr instead of throwing.
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TdiRarorezoWatch* TdiRarorezoWatches::Add() {
    FItems.push_back(std::make_unique<TdiRarorezoWatch>(*this));
    return FItems.back().get();
}

void TdiRarorezoWatches::Delete(std::int32_t i) {
    if (i < 0 || i >= Count()) return;
    // Moving the watch into a local keeps it alive until erase finishes. It is destroyed at the
    // end of the scope, which frees its unit.
    std::unique_ptr<TdiRarorezoWatch> watch = std::move(FItems[static_cast<std::size_t>(i)]);
    FItems.erase(FItems.begin() + i);
}

// Deletes from the end so no remaining element shifts.
void TdiRarorezoWatches::Clear() {
    while (!FItems.empty()) Delete(Count() - 1);
}

void TdiRarorezoWatches::EvaluateAll() {
    for (std::int32_t i = 0; i < Count(); ++i) GetItem(i)->Evaluate();
}

// --- machine watches ---

TdiDebugWatch::TdiDebugWatch(TdiDebugWatches& collection) : FCollection(collection) {
    // Only a machine whose script is a TdiScript gets a unit. Otherwise FDebugScript stays nullptr
    // and every compile reports wsCompileError.
    if (auto* unit = dynamic_cast<TdiScript*>(&collection.Machine().Script())) {
        FDebugScript = NewDebugUnit(unit->Collection());
        FDebugScript->OnDestroy = MakeCallback<&TdiDebugWatch::ScriptDestroyed>(this);
    }
}

TdiDebugWatch::~TdiDebugWatch() { FreeDebugUnit(FDebugScript); }

void TdiDebugWatch::ScriptDestroyed(TdiScript&) { FDebugScript = nullptr; }

TdiVirtualMachine& TdiDebugWatch::Machine() const { return FCollection.Machine(); }

void TdiDebugWatch::SetExpression(const UString& value) {
    if (value == FExpression) return;
    FExpression = value;
    if (FDebugScript) SetUnitText(*FDebugScript, value);
    // Unlike the scripter watch, the last result is kept so change detection still works.
    // wsNotEvaluated makes TdiDebugWatches::Evaluate recompile.
    FWatchStatus = wsNotEvaluated;
}

void TdiDebugWatch::SetLastResult(const ScriptValue& value) {
    // Kinds are compared first, and ScriptValueEqual is only reached for equal kinds. Example:
    // Null then 5 differs by kind; 5 then 5 gives FResultChanged false and keeps the old value.
    bool differs = value.Kind() != FLastResult.Kind();
    if (!differs) {
        try {
            differs = !ScriptValueEqual(value, FLastResult);
        } catch (const Exception&) {
            // Values that cannot be compared (arrays) count as changed.
            differs = true;
        }
    }
    FResultChanged = differs;
    if (differs) FLastResult = value;
}

void TdiDebugWatch::Reset() {
    if (FDebugScript) FDebugScript->Clear();
    // Goes through SetLastResult, so resetting from a non-Null result marks ResultChanged.
    SetLastResult(NullValue);
    FWatchStatus = wsNotEvaluated;
}

void TdiDebugWatch::CompileAndEvaluate() {
    FWatchStatus = wsNotEvaluated;
    // A stopped machine or a missing unit counts as a compile error here, while Evaluate reports
    // the same case as a runtime error.
    if (!Machine().Running() || !FDebugScript) {
        FWatchStatus = wsCompileError;
        return;
    }
    try {
        Machine().CompileDebugScript(*FDebugScript);
    } catch (const Exception&) {
        FWatchStatus = wsCompileError;
        return;
    }
    Evaluate();
}

void TdiDebugWatch::Evaluate() {
    FWatchStatus = wsNotEvaluated;
    if (!Machine().Running() || !FDebugScript) {
        FWatchStatus = wsRuntimeError;
        return;
    }
    try {
        // Passes nullptr as the scripter watch and this as the machine watch.
        Machine().ExecuteDebugScript(*FDebugScript, nullptr, this);
    } catch (const Exception&) {
        FWatchStatus = wsRuntimeError;
    }
}

// Going through the collection applies its enabled and empty-expression checks.
void TdiDebugWatch::FullEvaluate() { FCollection.Evaluate(*this); }

TdiDebugWatches::~TdiDebugWatches() { Clear(); }

TdiDebugWatch* TdiDebugWatches::GetItem(std::int32_t i) const {
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TdiDebugWatch* TdiDebugWatches::Add() {
    FItems.push_back(std::make_unique<TdiDebugWatch>(*this));
    return FItems.back().get();
}

void TdiDebugWatches::Delete(std::int32_t i) {
    if (i < 0 || i >= Count()) return;
    std::unique_ptr<TdiDebugWatch> watch = std::move(FItems[static_cast<std::size_t>(i)]);
    FItems.erase(FItems.begin() + i);
}

void TdiDebugWatches::Clear() {
    while (!FItems.empty()) Delete(Count() - 1);
}

void TdiDebugWatches::Evaluate(TdiDebugWatch& watch) {
    // A disabled watch or an empty expression keeps its status and result untouched.
    if (!watch.Enabled() || watch.Expression().IsEmpty()) return;
    // With AlwaysCompile false, the first call compiles because the status is wsNotEvaluated.
    // Later calls only rerun the compiled code until SetExpression or Reset sets wsNotEvaluated
    // again.
    if (watch.AlwaysCompile() || watch.WatchStatus() == wsNotEvaluated) {
        watch.CompileAndEvaluate();
    } else {
        watch.Evaluate();
    }
}

void TdiDebugWatches::CompileAndEvaluate(TdiDebugWatch& watch) {
    if (watch.Enabled() && !watch.Expression().IsEmpty()) watch.CompileAndEvaluate();
}

void TdiDebugWatches::EvaluateAll() {
    for (std::int32_t i = 0; i < Count(); ++i) Evaluate(*GetItem(i));
}

void TdiDebugWatches::CompileAndEvaluateAll() {
    for (std::int32_t i = 0; i < Count(); ++i) CompileAndEvaluate(*GetItem(i));
}

void TdiDebugWatches::Reset() {
    // Resets every watch, enabled or not.
    for (std::int32_t i = 0; i < Count(); ++i) GetItem(i)->Reset();
}

}  // namespace dral
