// `TScriptBaseObject`: an object of a script class, running its own copy of the class unit.
#include "engine/core/script_based_object.h"

#include "engine/core/class_registry.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/script_unit.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/builder.h"

namespace dral {

void TScriptBaseObject::DefineRtClass() {
    static const bool defined = [] {
        rt::ClassBuilder<TScriptBaseObject>("TScriptBaseObject", "diScripter");
        return true;
    }();
    (void)defined;
}

std::unique_ptr<TScriptBaseObject> TScriptBaseObject::CreateFromScript(TdiMachineCall& AMachine) {
    auto object = std::make_unique<TScriptBaseObject>();
    object->NewObjectInstance(AMachine);
    return object;
}

TScriptBaseObject::~TScriptBaseObject() {
    BeforeDestruction();
    TdiScript* run = FRunScript;
    FRunScript = nullptr;
    if (!run) return;
    run->SetOriginalObject(nullptr);
    // Freed by one of its own routines, the unit still runs: it goes once its machine returns.
    run->Collection().Release(run);
}

void TScriptBaseObject::BeforeDestruction() { FDestroying = true; }

void TScriptBaseObject::NewObjectInstance(TdiMachineCall& AMachine) {
    auto* unit = dynamic_cast<TdiScript*>(&AMachine.Script());
    if (!unit || !unit->Scripter())
        return AMachine.RuntimeError(UString::FromLatin1(error_text::ScriptObjectNoScripter));
    TdiClass* cls = AMachine.CurrentClass();
    if (!cls) return AMachine.RuntimeError(UString::FromLatin1(error_text::ScriptObjectNoCurrentClass));
    TdiScript* base = cls->BaseScript();
    if (!base) return AMachine.RuntimeError(UString::FromLatin1(error_text::ScriptObjectNoBaseScript));
    FRunScript = base->NewRunUnit(sbClass, this);
    FRunScript->SetOriginalObject(this);
    // The main block initialises the object's globals.
    FRunScript->VirtualMachine()->Execute();
    FRunScript->Collection().FreeReleased();
}

}  // namespace dral
