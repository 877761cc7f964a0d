// Script units as libraries: `TdiScriptBasedLibrary` and the unit's self-registration.
#include "engine/core/script_based_library.h"

#include <algorithm>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_based_object.h"
#include "engine/core/scripter.h"
#include "engine/core/value_constants.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/builder.h"

namespace dral {

// The base's runtime class is defined before this one. The function-local static makes the
// definition run only on the first call.
void TdiScriptBasedLibrary::DefineRtClass() {
    static const bool defined = [] {
        TdiRarorezoLibrary::DefineRtClass();
        rt::ClassBuilder<TdiScriptBasedLibrary, TdiRarorezoLibrary>("TdiScriptBasedLibrary", "diScripter");
        return true;
    }();
    (void)defined;
}

// The registered class defaults to this object's runtime class and its name. Members are added
// only when both the new class and the internal script exist. Each non-private routine except
// ___MAIN___ becomes a method and each public non-internal global becomes a property. Their names
// are recorded for Finalize.
void TdiScriptBasedLibrary::Init() {
    if (!FRegClass) FRegClass = &rtClass();
    if (FRegClassName.empty()) FRegClassName = FRegClass->name();
    FNewClass = Scripter().DefineClass(FRegClass, FRegClassName);
    if (!FNewClass || !FInternalScript) return;
    FNewClass->SetBaseScript(FInternalScript);
    TdiScriptInfo& info = FInternalScript->ScriptInfo();
    for (std::int32_t r = 0; r < info.Routines().Count(); ++r) {
        TdiRoutineInfo* routine = info.Routines().GetItem(r);
        if (!routine || routine->Visibility() == rvPrivate || routine->Name() == UString(u"___MAIN___")) continue;
        const std::string name = routine->Name().ToUtf8();
        TdiClass* resultClass = routine->ResultClass();
        // Every method is served by ExecSubRoutineProc on this library. It is typed as a class
        // when the routine declares a result class, otherwise as a variant.
        TdiMethod* method = FNewClass->DefineNewMethod(
            name, routine->ArgCount(), resultClass ? tkClass : tkVariant, resultClass ? routine->ResultClassRef() : nullptr,
            MakeMachineProc<&TdiScriptBasedLibrary::ExecSubRoutineProc>(this), false, 0);
        if (!method) continue;
        if (resultClass) method->SetResultVirtualClass(resultClass);
        for (std::int32_t j = 0; j < routine->Variables().Count(); ++j) {
            const TdiVariableInfo* variable = routine->Variables().GetItem(j);
            // The var-args setting is made only for a var variable of a routine with a nonzero
            // by-ref mask and an index below 32.
            if (variable->Modifier() == moVar && routine->ByRefArgMask() > 0 && j < 32)
                method->SetVarArgs({static_cast<std::uint8_t>(j)});
            // Only the first ArgCount variables are arguments. The bound on ArgDefs' count keeps j
            // inside the method's own definitions before their name and type text are set.
            if (j < routine->ArgCount() && j < method->ArgDefs().Count()) {
                TdiDataDef* def = method->ArgDefs().GetItem(j);
                def->SetName(variable->VarName().ToUtf8());
                def->SetDataTypeName(variable->TypeDecl().ToUtf8());
            }
        }
        // Finalize deletes exactly these names, so only methods actually defined are recorded.
        FMethodList.push_back(name);
    }
    const TdiVariablesInfo& globals = info.Globals();
    for (std::int32_t g = 0; g < globals.Count(); ++g) {
        const TdiVariableInfo* global = globals.GetItem(g);
        if (!global || global->Visibility() != vvPublic || global->Internal()) continue;
        const std::string name = global->VarName().ToUtf8();
        TdiClass* declared = global->DeclaredClass();
        // Every property is read and written through GetScriptVarProc and SetScriptVarProc, which
        // find the global by the property's name at call time.
        TdiProperty* property = FNewClass->DefineNewProp(
            name, declared ? tkClass : tkVariant, MakeMachineProc<&TdiScriptBasedLibrary::GetScriptVarProc>(this),
            MakeMachineProc<&TdiScriptBasedLibrary::SetScriptVarProc>(this), declared ? declared->ClassRef() : nullptr,
            false, 0);
        if (!property) continue;
        if (declared) property->SetVirtualClass(declared);
        FPropList.push_back(name);
    }
}

// Members are removed only while the class under the registered name still has this library's
// script as its base script. The name lists and the class pointer are cleared in every case.
void TdiScriptBasedLibrary::Finalize() {
    TdiClass* cls = Scripter().ClassByName(FRegClassName);
    if (cls && cls->BaseScript() == FInternalScript) {
        for (const std::string& name : FMethodList) cls->Methods().Delete(cls->Methods().IndexOf(name));
        for (const std::string& name : FPropList) cls->Properties().Delete(cls->Properties().IndexOf(name));
    }
    FMethodList.clear();
    FPropList.clear();
    FNewClass = nullptr;
}

// The current object decides which script's machine runs the call. This library uses its own
// script, another script-based library uses its script, and a script object uses its run script. A
// script form gives its run script, or raises a runtime error and yields null when it is not a
// script-based form.
TdiScript* TdiScriptBasedLibrary::GetRunScript(TdiMachineCall& AMachine) {
    auto* object = static_cast<rt::Object*>(AMachine.CurrentObject());
    if (object == this) return FInternalScript;
    if (auto* library = dynamic_cast<TdiScriptBasedLibrary*>(object)) return library->FInternalScript;
    if (auto* scriptObject = dynamic_cast<TScriptBaseObject*>(object)) return scriptObject->GetRunScript();
    const rt::ClassType* formClass = Scripter().ScriptFormClass();
    if (object && formClass && object->rtClass().isA(*formClass)) {
        if (auto* form = dynamic_cast<IScriptBasedForm*>(object)) return form->GetRunScript();
        if (FInternalScript) FInternalScript->RuntimeError(UString::FromLatin1(error_text::ScriptBasedFormNotFound));
        return nullptr;
    }
    // Without an internal script the behavior counts as normal. A class or form unit reaching this
    // point has no fitting object, which is reported as a null object reference.
    const TdiScriptBehavior behavior = FInternalScript ? FInternalScript->ScriptInfo().Behavior() : sbNormal;
    if (behavior == sbClass || behavior == sbForm) NullObjectReference();
    return FInternalScript;
}

// Input arguments are copied, and the routine is named by the method name or, failing that, the
// property name. It runs on the run script's machine and its result is returned as the output.
void TdiScriptBasedLibrary::ExecSubRoutineProc(TdiMachineCall& AMachine) {
    std::vector<ScriptValue> arguments;
    for (std::int32_t i = 0; i < AMachine.InputArgCount(); ++i) arguments.push_back(AMachine.GetInputArg(i));
    UString name = AMachine.CurrentMethodName();
    if (name.IsEmpty()) name = AMachine.CurrentPropertyName();
    if (name.IsEmpty()) return AMachine.RuntimeError(UString::FromLatin1(error_text::ScriptMethodNotSpecified));
    TdiScript* runScript = GetRunScript(AMachine);
    TdiVirtualMachine* target = runScript ? runScript->VirtualMachine() : nullptr;
    if (!target) NoMachineError();
    const ScriptValue result = target->IntExecuteSubroutine(name, arguments);
    // A script object freed by the routine took its run unit out of use: it goes now.
    runScript->Collection().FreeReleased();
    AMachine.ReturnOutputArg(result);
    // After a halt the by-ref arguments are not written back.
    if (AMachine.Machine().Halted()) return;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(arguments.size()); ++i)
        AMachine.SetInputArgIfByRef(i, arguments[static_cast<std::size_t>(i)]);
}

void TdiScriptBasedLibrary::GetScriptVarProc(TdiMachineCall& AMachine) {
    TdiScript* runScript = GetRunScript(AMachine);
    const TdiVariableInfo* global =
        runScript ? runScript->ScriptInfo().Globals().FindByName(AMachine.CurrentPropertyName()) : nullptr;
    // A property whose global is not found reads as NullValue.
    AMachine.ReturnOutputArg(global ? global->GetValue() : NullValue);
}

void TdiScriptBasedLibrary::SetScriptVarProc(TdiMachineCall& AMachine) {
    TdiScript* runScript = GetRunScript(AMachine);
    TdiVariableInfo* global =
        runScript ? runScript->ScriptInfo().Globals().FindByName(AMachine.CurrentPropertyName()) : nullptr;
    // A property whose global is not found is not set, and no error is raised.
    if (global) global->SetValue(AMachine.GetInputArg(0));
}

// --- the unit's side ---

TdiRarorezoLibrary* TdiScript::SelfRegisterAsLibrary(TdiCustomScripter& AScripter, const UString& AName) {
    // A normal unit registers as a default instance of the library class, named
    // "TdiScriptBasedLibrary" plus the unit name. A class or form unit registers under its
    // declared class name, on the scripter's form class or base-object class.
    SetUnitName(AName);
    if (!Compiled()) Compile();
    const TdiScriptBehavior behavior = FScriptInfo->Behavior();
    const rt::ClassType* regClass = nullptr;
    std::string className;
    bool isDefault = false;
    TdiScriptBasedLibrary::DefineRtClass();
    if (behavior == sbNormal) {
        regClass = &rt::classOf<TdiScriptBasedLibrary>();
        className = "TdiScriptBasedLibrary" + AName.ToUtf8();
        isDefault = true;
    } else {
        if (behavior == sbForm) AScripter.CheckScriptFormClass();
        regClass = behavior == sbForm ? AScripter.ScriptFormClass() : AScripter.ScriptBaseObjectClass();
        className = FScriptInfo->ScriptClassName().ToUtf8();
    }
    // The empty name matches any name, so the first library this unit already registered with this
    // scripter is removed before the new one is added.
    SelfUnregisterAsLibrary(AScripter, UString());
    auto library = std::make_unique<TdiScriptBasedLibrary>(AScripter);
    library->SetLibraryClass(LibraryClassOf<TdiScriptBasedLibrary>());
    library->FInternalScript = this;
    library->FName = AName.ToUtf8();
    library->FRegClass = regClass;
    library->FRegClassName = className;
    // The raw pointer is kept before the library is moved into the scripter. If adding it throws,
    // the entry is dropped again, so FLibraries lists only libraries the scripter accepted.
    TdiScriptBasedLibrary* registered = library.get();
    FLibraries.push_back(registered);
    try {
        AScripter.AddLibraryInstance(std::move(library), AName.ToUtf8(), isDefault, isDefault, className);
    } catch (...) {
        FLibraries.pop_back();
        throw;
    }
    return registered;
}

// Matches the first library of this scripter with the given name, or with any name when the given
// name is empty. A miss does nothing.
void TdiScript::SelfUnregisterAsLibrary(TdiCustomScripter& AScripter, const UString& AName) {
    const std::string name = AName.ToUtf8();
    auto it = std::find_if(FLibraries.begin(), FLibraries.end(), [&](TdiScriptBasedLibrary* library) {
        return &library->Scripter() == &AScripter && (name.empty() || library->Name() == name);
    });
    if (it == FLibraries.end()) return;
    TdiScriptBasedLibrary* library = *it;
    FLibraries.erase(it);
    // Taken out of the scripter and freed here.
    std::unique_ptr<TdiRarorezoLibrary> removed = AScripter.RemoveLibraryInstance(library, library->Name());
}

// Each pass removes one entry: the first with the back library's scripter and name. The loop
// therefore ends once the list is empty.
void TdiScript::UnregisterLibraries() {
    while (!FLibraries.empty()) {
        TdiScriptBasedLibrary* library = FLibraries.back();
        SelfUnregisterAsLibrary(library->Scripter(), UString::FromUtf8(library->Name()));
    }
}

// Finds the first library registered with this scripter. The out parameter is null when there is
// none.
bool TdiScript::CheckRegisteredAsLibrary(const TdiCustomScripter& AScripter, TdiRarorezoLibrary*& ALibrary) const {
    ALibrary = nullptr;
    for (TdiScriptBasedLibrary* library : FLibraries) {
        if (&library->Scripter() == &AScripter) {
            ALibrary = library;
            return true;
        }
    }
    return false;
}

}  // namespace dral
