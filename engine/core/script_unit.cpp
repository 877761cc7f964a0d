// The script unit's construction, machines, clearing and source changes, and the scripter's
// collection of units. The compile driver and code building are in script_compile.cpp.
#include "engine/core/script_unit.h"

#include <cstdint>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/scripter.h"
#include "engine/core/virtual_machine.h"

namespace dral {

namespace {

// The answers of a collection whose scripter gives none.
TdiScriptHost& DefaultHost() {
    static TdiScriptHost host;
    return host;
}

bool SameName(const UString& a, const UString& b) { return FoldedNameEqual{}(a.View(), b.View()); }

}  // namespace

// --- used units ---

TdiUsedUnit* TdiUsedUnits::GetItem(std::int32_t i) {
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TdiUsedUnit* TdiUsedUnits::Add() {
    FItems.push_back(std::make_unique<TdiUsedUnit>());
    return FItems.back().get();
}

TdiUsedUnit* TdiUsedUnits::FindByName(const UString& name) {
    for (const auto& item : FItems) {
        if (SameName(item->UnitName, name)) return item.get();
    }
    return nullptr;
}

// --- collection ---

TdiScripts::TdiScripts(TdiCustomScripter* scripter, TdiScriptHost* host)
    : FScripter(scripter), FHost(host ? host : &DefaultHost()), FScriptClass(&TdiScript::Create) {}

TdiScripts::~TdiScripts() { Clear(); }

void TdiScripts::SetScriptClass(TScriptClass scriptClass) {
    FScriptClass = scriptClass ? scriptClass : &TdiScript::Create;
}

TdiScript* TdiScripts::GetItem(std::int32_t i) const {
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

std::int32_t TdiScripts::IndexOf(const TdiScript* script) const {
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (FItems[static_cast<std::size_t>(i)].get() == script) return i;
    }
    return -1;
}

TdiScript* TdiScripts::Add() {
    TScriptClass scriptClass = FHost->DefaultScriptClass();
    return Add(scriptClass ? scriptClass : FScriptClass);
}

TdiScript* TdiScripts::Add(TScriptClass scriptClass) {
    FItems.push_back(scriptClass(*this));
    return FItems.back().get();
}

void TdiScripts::Delete(std::int32_t i) {
    if (i < 0 || i >= Count()) return;
    // Taken out of the list first, so the unit's destructor never sees itself listed.
    std::unique_ptr<TdiScript> unit = std::move(FItems[static_cast<std::size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    unit.reset();
}

void TdiScripts::Release(TdiScript* unit) {
    if (!unit || IndexOf(unit) < 0) return;
    unit->FReleasePending = true;
    FreeReleased();
}

void TdiScripts::FreeReleased() {
    // A freed unit may free others (its objects' run units), so look again after each.
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
        if (i >= Count()) continue;
        TdiScript* unit = GetItem(i);
        if (unit->FReleasePending && !unit->AnyMachineRunning()) Delete(i);
    }
}

void TdiScripts::Clear() {
    while (!FItems.empty()) Delete(Count() - 1);
}

TdiScript* TdiScripts::FindByUnitName(const UString& name) const {
    for (const auto& item : FItems) {
        if (SameName(item->UnitName(), name)) return item.get();
    }
    return nullptr;
}

// --- unit ---

TdiScript::TdiScript(TdiScripts& collection, std::unique_ptr<TdiScriptParser> parser,
                     TRefactorClass refactorClass)
    : FCollection(&collection) {
    FRefactor = refactorClass ? refactorClass(this) : std::make_unique<TdiScriptRefactor>(this);
    FScriptInfo = std::make_unique<TdiScriptInfo>();
    FScriptInfo->SetScript(this);
    FSourceCode.OnChange = MakeCallback<&TdiScript::SourceCodeChange>(this);
    FParser = parser ? std::move(parser) : std::make_unique<TdiPlainScriptParser>();
    AddMachine();
    FRollbackSourceCode = false;
    FDefInstances = std::make_unique<TdiObjects>(Classes());
    AddInternalInstance();
}

void TdiScript::AddInternalInstance() {
    FIntObject = std::make_unique<TdiInternalObject>();
    // The class comes with the first member: most units (run units of script objects, debug
    // units) never get one, and a class per unit would grow the registry and move the classes
    // registered after it each time such a unit goes.
    FIntInstance = FDefInstances->AddWithoutClass(FIntObject.get(), InternalClassName());
}

std::string TdiScript::InternalClassName() const {
    return "TdiInternalObject" + std::to_string(FIntObject->handle());
}

TdiClass* TdiScript::InternalClass() const { return FIntInstance ? FIntInstance->diClass() : nullptr; }

TdiClass* TdiScript::CheckInternalClass() {
    if (TdiClass* internal = InternalClass()) return internal;
    TdiClasses* classes = Classes();
    if (!classes) return nullptr;
    StartEngineCore();
    // Its own class under the instance's name, whatever class the registry would load for the
    // object: what the unit registers there stays the unit's.
    TdiClass* own = classes->AddClassByRTTI(&FIntObject->rtClass(), InternalClassName());
    FIntInstance->SetdiClass(own);
    return own;
}

TdiScript::~TdiScript() {
    ReleaseRunLinks();
    if (OnDestroy) OnDestroy(*this);
    // Nothing may run any more, so the clear cannot be refused; a failing clear must not
    // escape a destructor.
    if (VirtualMachine() && !VirtualMachine()->Running()) {
        try {
            TdiScript::Clear();
        } catch (...) {
        }
    }
    // Methods bound to this unit's routines must not outlive them, also when no clear ran.
    if (FLoadedDLL) DisposeDLL();
    try {
        UnregisterLibraries();
    } catch (...) {
    }
    FSourceCode.OnChange = {};
    FVirtualMachines.clear();
    // The unit's internal class goes with the unit.
    if (TdiClass* internal = InternalClass(); internal && Classes()) Classes()->Remove(internal);
}

std::unique_ptr<TdiScript> TdiScript::Create(TdiScripts& collection) {
    return std::make_unique<TdiScript>(collection);
}

TdiClasses* TdiScript::Classes() const { return Host() ? Host()->Classes() : nullptr; }

rt::Object* TdiScript::DefaultInstanceObject(std::int32_t index) const {
    const TdiObjects* instances = nullptr;
    if (index >= 0) instances = Host() ? Host()->ScripterDefaultInstances() : nullptr;
    else if (index <= -2) instances = FDefInstances.get();
    // -2 - i names the unit's instance i, worked out in 64 bits (INT32_MIN has no 32-bit negation).
    const std::int64_t position = index >= 0 ? std::int64_t{index} : -std::int64_t{index} - 2;
    const TdiObject* item = instances ? instances->GetItem(static_cast<std::int32_t>(position)) : nullptr;
    return item ? item->Instance() : nullptr;
}

TdiVirtualMachine* TdiScript::Machine(std::int32_t i) const {
    return i >= 0 && i < MachineCount() ? FVirtualMachines[static_cast<std::size_t>(i)].get() : nullptr;
}

TdiVirtualMachine* TdiScript::AddMachine() {
    std::unique_ptr<TdiVirtualMachine> machine = Host()->CreateMachine(*this);
    if (!machine) return nullptr;
    FVirtualMachines.push_back(std::move(machine));
    // The first machine registered itself as the unit's current one.
    return FVirtualMachines.back().get();
}

void TdiScript::CheckMachine() const {
    if (!VirtualMachine()) NoMachineError();
}

bool TdiScript::AnyMachineRunning() const {
    for (const auto& machine : FVirtualMachines)
        if (machine->Running()) return true;
    return false;
}

TdiVirtualMachine* TdiScript::RunningMachine() const {
    TdiVirtualMachine* machine = VirtualMachine();
    return machine && machine->Running() ? machine : nullptr;
}

UString TdiScript::EncodeSingleAssign(const UString&, const UString&) { return UString(); }

std::int32_t TdiScript::DeclareEventHandler(const UString& procName) { return FRefactor->DeclareRoutine(procName); }

void TdiScript::Clear() {
    CheckMachine();
    if (FClearingScript) return;
    FClearingScript = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FClearingScript};

    if (RunningMachine()) FatalError(std::string_view(error_text::CannotClearWhileRunning));
    if (!FCompiling && FRefactoring == 0) RemoveAttachedEvents(true);
    if (FLoadedDLL) DisposeDLL();
    UnregisterLibraries();
    UnregisterScriptClass();
    UnregisterForm();
    if (!FIsDebugScript) FScriptInfo->Clear();
    while (FVirtualMachines.size() > 1) FVirtualMachines.pop_back();
    if (TdiVirtualMachine* first = Machine(0)) {
        SetVirtualMachine(first);
        first->Clear();
    }
    FreeOwnedObjects();
    ClearLabelSpecs();
    ClearStacks();
    DisposeCode(FCompiling);
    SetCompiled(false);
    FSilentCompiled = false;
    SetSolvedAddressing(false);
    SetExpandedDebugInfo(false);
    FCurrentRoutine = nullptr;
    FUsedUnits.Clear();
    FFileName = UString();
}

void TdiScript::RemoveAttachedEvents(bool all) {
    TdiCustomScripter* scripter = Scripter();
    if (!scripter || !scripter->HasEventBroker()) return;
    TdiRarorezoEventBroker& broker = scripter->EventBroker();
    for (int i = broker.DispatcherCount() - 1; i >= 0; --i) {
        TdiEventDispatcher* dispatcher = broker.Dispatcher(i);
        if (!dispatcher || dispatcher->Script() != this) continue;
        if (!all) {
            UString routine = dispatcher->RoutineName();
            TdiVirtualMachine* machine = nullptr;
            scripter->GetInfoFromRoutineName(routine, machine);
            if (!FScriptInfo->RoutineByName(routine)) continue;
        }
        dispatcher->Unset();
    }
}

void TdiScript::SourceCodeChange(TStringList&) {
    if (FRollbackSourceCode) return;
    if (RunningMachine()) {
        // Put back the text that is running, then refuse the change.
        FRollbackSourceCode = true;
        FSourceCode.Assign(FParser->Strings());
        FRollbackSourceCode = false;
        FatalError(std::string_view(error_text::CannotChangeSourceWhileRunning));
    }
    FParser->Strings().Assign(FSourceCode);
    FRefactor->SetDirtySource(true);
    Host()->ClearCompiledCode();
    Clear();
    if (!FIsDebugScript) Host()->SourceCodeChanged(*this);
}

}  // namespace dral
