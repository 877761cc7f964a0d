// Run units: the copies of a class or form unit that each script object or form runs, the
// script class a unit defines, and what the machine asks about script-based objects.
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/error_texts.h"
#include "engine/core/line_breaks.h"
#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "engine/core/script_based_object.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter.h"
#include "engine/core/virtual_machine.h"
#include "platform/ascii_case.h"

namespace dral {

namespace {

constexpr std::string_view kSelf = "Self";

UString Text(const char* text) { return UString::FromLatin1(text); }

}  // namespace

// --- the unit's own default instances ---

TdiClass* TdiScript::UsesObject(rt::Object* AObject, const std::string& AName, const std::string& AClassName) {
    TdiObject* entry = FDefInstances->Add(AObject, AName, AClassName);
    // A registry that loads classes by their type information files the instance under its
    // host class; the script class is the one its members are compiled against.
    if (!AClassName.empty() && (!entry->diClass() || entry->diClass()->Name() != AClassName)) {
        if (TdiClass* wanted = Classes() ? Classes()->ClassByName(AClassName) : nullptr) entry->SetdiClass(wanted);
    }
    return entry->diClass();
}

void TdiScript::UnuseObject(const std::string& AClassName) {
    for (int i = FDefInstances->Count() - 1; i >= 0; --i) {
        TdiClass* cls = FDefInstances->GetItem(i)->diClass();
        if (cls && SameAsciiText(cls->Name(), AClassName)) {
            FDefInstances->Delete(i);
            return;
        }
    }
}

void TdiScript::AddObject(const std::string& AName, rt::Object* AObject) {
    if (TdiClass* internal = CheckInternalClass()) internal->AddObject(AName, AObject);
}

void TdiScript::RemoveObject(std::string_view AName) {
    if (TdiClass* internal = InternalClass()) internal->RemoveProperty(AName);
}

TdiProperty* TdiScript::DefineProp(const std::string& AName, TdiTypeKind ADataType, TMachineProc AGetter,
                                   TMachineProc ASetter, const rt::ClassType* APropertyClass, bool AIsClassProp,
                                   int AIndexCount) {
    TdiClass* internal = CheckInternalClass();
    return internal ? internal->DefineProp(AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount)
                    : nullptr;
}

// --- script classes ---

void TdiScript::CompileScriptClass(const UString& AClassName) {
    FScriptInfo->SetScriptClassName(AClassName);
    FScriptInfo->SetBehavior(sbClass);
    RegisterScriptClass();
}

void TdiScript::RegisterScriptClass() {
    TdiCustomScripter* scripter = Scripter();
    if (!scripter || FScriptInfo->Behavior() != sbClass) return;
    const std::string className = FScriptInfo->ScriptClassName().ToUtf8();
    TdiClass* cls = scripter->DefineClass(scripter->ScriptBaseObjectClass(), className);
    // A name the registry already gives a host class stays that class: clearing this unit
    // would otherwise take the host class away.
    if (!cls || !cls->ClassRef() || !cls->ClassRef()->isA(*scripter->ScriptBaseObjectClass())) return;
    cls->SetBaseScript(this);
    DefineSelfProperty(*cls);
    // The class unit has no object of its own: a stand-in instance lets its code name the
    // class's members unqualified; run units put their object in the same place.
    if (!FClassInstance) FClassInstance = std::make_unique<TdiInternalObject>();
    UsesObject(FClassInstance.get(), std::string(), className);
}

void TdiScript::UnregisterScriptClass() {
    if (FScriptInfo->Behavior() != sbClass) return;
    const std::string className = FScriptInfo->ScriptClassName().ToUtf8();
    UnuseObject(className);
    TdiCustomScripter* scripter = Scripter();
    TdiClass* cls = scripter ? scripter->ClassByName(className) : nullptr;
    // Run units share the class of their class unit, which alone takes it away.
    if (cls && cls->BaseScript() == this) {
        cls->RemoveProperty(kSelf);
        scripter->Classes()->Remove(cls);
    }
}

void TdiScript::DefineSelfProperty(TdiClass& AClass) {
    if (AClass.PropertyByName(kSelf)) return;
    AClass.DefineProp(std::string(kSelf), tkVariant, MakeMachineProc<&TdiScript::GetSelfBaseObjectProc>(), TMachineProc{});
}

void TdiScript::GetSelfBaseObjectProc(TdiMachineCall& AMachine) {
    // The unit whose machine runs the code: the class unit's code runs in every run unit.
    auto* unit = dynamic_cast<TdiScript*>(&AMachine.Script());
    AMachine.ReturnOutputArg(ObjectToVar(unit ? unit->SelfObject() : nullptr));
}

rt::Object* TdiScript::SelfObject() const {
    if (FOriginalObject) return FOriginalObject;
    if (rt::Object* form = OriginalForm()) return form;
    return RegisteredForm();
}

// --- run units ---

TdiScript* TdiScript::NewRunUnit(TdiScriptBehavior ABehavior, rt::Object* AInstance) {
    // The copy is the code of the last normal compile: the instruction list may be a silent
    // compile's or carry breakpoints.
    if (FCodeStream.Size() == 0) Compile();
    TdiScript* run = Collection().Add();
    try {
        run->SetSourceCode(FSourceCode);
        run->UsesObject(AInstance, std::string(), FScriptInfo->ScriptClassName().ToUtf8());
        TMemoryStream code(FCodeStream.Bytes());
        run->InternalLoadCodeFromStream(code, false);
        run->FScriptInfo->SetBehavior(ABehavior);
        run->SetOriginalScript(this);
    } catch (...) {
        Collection().Delete(Collection().IndexOf(run));
        throw;
    }
    return run;
}

void TdiScript::SetOriginalScript(TdiScript* AScript) {
    if (FOriginalScript == AScript) return;
    if (FOriginalScript) {
        std::erase(FOriginalScript->FDerivedScripts, this);
        std::erase(FOriginalScript->Breaks().DerivedUnits, static_cast<ScriptCode*>(this));
        Breaks().OriginalBreaks = nullptr;
    }
    FOriginalScript = AScript;
    if (!AScript) return;
    AScript->FDerivedScripts.push_back(this);
    AScript->Breaks().DerivedUnits.push_back(this);
    Breaks().OriginalBreaks = &AScript->Breaks();
    AScript->Breaks().UpdateAll();
}

void TdiScript::ReleaseRunLinks() {
    SetOriginalScript(nullptr);
    for (TdiScript* derived : FDerivedScripts) {
        derived->FOriginalScript = nullptr;
        derived->Breaks().OriginalBreaks = nullptr;
    }
    FDerivedScripts.clear();
    Breaks().DerivedUnits.clear();
    if (auto* form = dynamic_cast<IScriptBasedForm*>(OriginalForm()); form && !form->Destroying())
        form->SetRunScript(nullptr);
    FOriginalForm = rt::kNilHandle;
    // The unit goes first (its scripter going): it takes a script-made object with it.
    if (TScriptBaseObject* object = FOriginalObject; object && !object->Destroying()) {
        FOriginalObject = nullptr;
        object->DetachRunScript();
        if (TdiCustomScripter* scripter = Scripter()) scripter->HostBinding().FreeScriptObject(object);
    }
    FOriginalObject = nullptr;
}

// --- what the machine asks ---

TdiScript* TdiVirtualMachine::CreateFormRunScript(rt::Object* AForm) {
    auto* unit = dynamic_cast<TdiScript*>(&Script());
    if (!unit || !unit->Scripter()) {
        RuntimeError(Text(error_text::ScriptFormNoScripter));
        return nullptr;
    }
    TdiClass* cls = CurrentClass();
    if (!cls) {
        RuntimeError(Text(error_text::ScriptFormNoCurrentClass));
        return nullptr;
    }
    TdiScript* base = cls->BaseScript();
    if (!base) {
        RuntimeError(Text(error_text::ScriptFormNoBaseScript));
        return nullptr;
    }
    TdiScript* run = base->NewRunUnit(sbForm, AForm);
    run->SetOriginalForm(AForm);
    run->ScriptInfo().SetFormResource(base->ScriptInfo().FormResource());
    return run;
}

UString TdiVirtualMachine::GetScriptObjectClassName(void* object) {
    auto* instance = static_cast<rt::Object*>(object);
    if (!instance) return UString();
    if (auto* scriptObject = dynamic_cast<TScriptBaseObject*>(instance)) {
        TdiScript* run = scriptObject->GetRunScript();
        return run ? run->ScriptInfo().ScriptClassName() : UString();
    }
    auto* scripter = dynamic_cast<TdiCustomScripter*>(Host());
    const rt::ClassType* formClass = scripter ? scripter->ScriptFormClass() : nullptr;
    if (!formClass || !instance->rtClass().isA(*formClass)) return UString();
    auto* form = dynamic_cast<IScriptBasedForm*>(instance);
    if (!form) {
        RuntimeError(Text(error_text::ScriptBasedFormNotFound));
        return UString();
    }
    TdiScript* run = form->GetRunScript();
    return run ? run->ScriptInfo().ScriptClassName() : UString();
}

}  // namespace dral
