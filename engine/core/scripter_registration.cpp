// The scripter's registration operations: host classes, default instances, and the members of
// the internal class that every script of the scripter sees without qualification.
#include "engine/core/scripter.h"

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "platform/components.h"
#include "platform/data_module.h"

namespace dral {

TdiClass* TdiCustomScripter::DefineClass(const rt::ClassType* hostClass, const std::string& className) {
    return FClasses->AddClassByRTTI(hostClass, className);
}

TdiClass* TdiCustomScripter::ClassByName(std::string_view name) const {
    return FClasses ? FClasses->ClassByName(name) : nullptr;
}

namespace {

// A form's component by the name of the property read: that of the object it is read on, the
// null handle when the form has none of that name; 0 when the object is no component.
void GetFormComponentProc(TdiMachineCall& machine) {
    auto* form = dynamic_cast<TComponent*>(static_cast<rt::Object*>(machine.CurrentObject()));
    if (!form) return machine.ReturnOutputArg(ScriptValue::Integer(0));
    machine.ReturnOutputArg(ObjectToVar(form->FindComponent(machine.CurrentPropertyName().View())));
}

// The class of a form or data module under `className`, with a read-only property per named
// component the object owns.
TdiClass* DefineOwnerClass(TdiCustomScripter& scripter, TComponent& owner, const std::string& className) {
    TdiClass* cls = scripter.DefineClass(&owner.rtClass(), className);
    if (!cls) return nullptr;
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* component = owner.Components(i);
        if (component->Name().IsEmpty()) continue;
        cls->DefineProp(component->Name().ToUtf8(), tkClass, MakeMachineProc<&GetFormComponentProc>(), {},
                        &component->rtClass());
    }
    return cls;
}

}  // namespace

TdiClass* TdiCustomScripter::DefineFormClass(TComponent& AForm, const std::string& AFormClassName) {
    return DefineOwnerClass(*this, AForm, AFormClassName);
}

void TdiCustomScripter::AddComponent(TComponent& AComp) {
    InternalClass()->AddHostObjectProp(AComp.Name().ToUtf8(), &AComp);
}

void TdiCustomScripter::AddComponents(TComponent& AComp) {
    for (int i = 0; i < AComp.ComponentCount(); ++i) {
        TComponent* component = AComp.Components(i);
        InternalClass()->AddHostObjectProp(component->Name().ToUtf8(), component);
    }
}

void TdiCustomScripter::AddForm(TComponent& AForm, const std::string& AFormClassName) {
    if (AForm.Name().IsEmpty()) DefinitionError(std::string_view(error_text::FormWithoutName));
    AddComponent(AForm);
    DefineFormClass(AForm, AFormClassName);
}

void TdiCustomScripter::AddDataModule(TDataModule& ADataModule, const std::string& ADataModuleClassName) {
    if (ADataModule.Name().IsEmpty()) DefinitionError(std::string_view(error_text::DataModuleWithoutName));
    AddComponent(ADataModule);
    DefineOwnerClass(*this, ADataModule, ADataModuleClassName);
}

TdiClass* TdiCustomScripter::UsesObject(rt::Object* object, const std::string& name, const std::string& className) {
    return FDefaultInstances->Add(object, name, className)->diClass();
}

void TdiCustomScripter::AddObject(const std::string& name, rt::Object* object) {
    InternalClass()->AddObject(name, object);
}

void TdiCustomScripter::AddEnumeration(const rt::Type* typeInfo) { InternalClass()->AddEnumeration(typeInfo); }

TdiProperty* TdiCustomScripter::DefineProp(const std::string& name, TdiTypeKind dataType, TMachineProc getter,
                                           TMachineProc setter, const rt::ClassType* propertyClass,
                                           bool isClassProp, int indexCount) {
    return InternalClass()->DefineProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
}

void TdiCustomScripter::RemoveProperty(std::string_view name) { InternalClass()->RemoveProperty(name); }

bool TdiCustomScripter::PropertyExists(std::string_view name) const {
    const TdiClass* internal = InternalClass();
    return internal && internal->PropertyByName(name) != nullptr;
}

std::string TdiCustomScripter::LibraryNameOf(const rt::Object& object) const {
    const auto* library = dynamic_cast<const TdiRarorezoLibrary*>(&object);
    return library ? library->LibraryName() : std::string();
}

}  // namespace dral
