// The scripter's registration operations: host classes, default instances, and the members of
// the internal class that every script of the scripter sees without qualification.
#include "engine/core/scripter.h"

#include "engine/core/machine_call.h"
#include "engine/core/object_handles.h"
#include "platform/components.h"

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

}  // namespace

TdiClass* TdiCustomScripter::DefineFormClass(TComponent& AForm, const std::string& AFormClassName) {
    TdiClass* cls = DefineClass(&AForm.rtClass(), AFormClassName);
    if (!cls) return nullptr;
    for (int i = 0; i < AForm.ComponentCount(); ++i) {
        TComponent* component = AForm.Components(i);
        if (component->Name().IsEmpty()) continue;
        cls->DefineProp(component->Name().ToUtf8(), tkClass, MakeMachineProc<&GetFormComponentProc>(), {},
                        &component->rtClass());
    }
    return cls;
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
