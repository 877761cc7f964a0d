// A unit as a script form: the form directive, the form file, and the registration of the form
// class whose objects run copies of the unit.
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/script_based_object.h"
#include "engine/core/script_form_loader.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter.h"
#include "platform/bare_name.h"
#include "platform/placeholders.h"
#include "platform/text_file.h"

namespace dral {

// Order matters: the behaviour must be sbForm before RegisterForm runs, because RegisterForm and
// UnregisterForm do nothing for any other behaviour. A design-time form resource, when set, is
// used in place of the file.
void TdiScript::CompileForm(const UString& AFormClass, const UString& AFileName) {
    FScriptInfo->SetScriptClassName(AFormClass);
    FScriptInfo->SetFormResource(FDesignFormResource.IsEmpty() ? GetFormFileAsString(AFileName)
                                                               : FDesignFormResource);
    FScriptInfo->SetBehavior(sbForm);
    RegisterForm();
}

UString TdiScript::GetFormFileAsString(const UString& AFileName) {
    TdiCustomScripter* scripter = Scripter();
    // Only a name that IsBareName accepts is looked up through the scripter's FindFormFile. Any
    // other name, or a unit without a scripter, leaves the path empty, and the not-found error is
    // raised with the name as given.
    const UString path =
        scripter && IsBareName(AFileName.View()) ? scripter->FindFormFile(AFileName) : UString();
    if (path.IsEmpty()) {
        RuntimeError(UString(FillPlaceholders(error_text::FormFileNotFound, {AFileName.View()})));
        return UString();
    }
    return LoadTextFile(path);
}

void TdiScript::RegisterForm() {
    TdiCustomScripter* owner = Scripter();
    if (!owner) NoScriptFormClassError();
    // The scripter's form class is checked even when the unit is not a form. Such a unit then
    // returns below with nothing registered.
    owner->CheckScriptFormClass();
    if (FScriptInfo->Behavior() != sbForm) return;
    TdiCustomScripter& scripter = *owner;
    // A repeated registration replaces the class, its instance and the form.
    UnregisterForm();
    // A design-time form is used as it is and never owned here. Otherwise a new component of the
    // scripter's form class is made and filled from the form resource.
    TComponent* form = FDesignScriptForm;
    if (!form) {
        // The previous form goes before the new one is made, so two forms of the unit never exist
        // at once.
        FScriptForm.reset();
        std::unique_ptr<TComponent> made = CreateComponent(*scripter.ScriptFormClass());
        IScriptBasedForm* scriptBased = dynamic_cast<IScriptBasedForm*>(made.get());
        // The scripter's form class must implement IScriptBasedForm, since the loader works
        // through that interface.
        if (!scriptBased) InternalError(std::string_view(error_text::ScriptBasedFormNotFound));
        TScriptFormLoader loader(*scriptBased);
        loader.LoadFormResource(FScriptInfo->FormResource(), scripter.LoadFormEvents());
        // Ownership moves only after the load, so if the load raises, the new component is
        // destroyed and FScriptForm stays empty.
        FScriptForm = std::move(made);
        form = FScriptForm.get();
    }
    const std::string className = FScriptInfo->ScriptClassName().ToUtf8();
    TdiClass* cls = scripter.DefineFormClass(*form, className);
    // When DefineFormClass gives no class, nothing more is bound to the form.
    if (!cls) return;
    // Marks this unit as the class's owner, which UnregisterForm checks before it removes the
    // class.
    cls->SetBaseScript(this);
    DefineSelfProperty(*cls);
    // Filed under the class name, which UnregisterForm passes to UnuseObject.
    UsesObject(form, std::string(), className);
}

TComponent* TdiScript::RegisteredForm() const {
    if (FScriptInfo->Behavior() != sbForm) return nullptr;
    // A design-time form takes precedence over the one this unit made.
    return FDesignScriptForm ? FDesignScriptForm : FScriptForm.get();
}

void TdiScript::UnregisterForm() {
    if (FScriptInfo->Behavior() != sbForm) return;
    const std::string className = FScriptInfo->ScriptClassName().ToUtf8();
    // The class name is read again from the current script info, so the same name must still be
    // set as at registration.
    UnuseObject(className);
    TdiClasses* classes = Classes();
    TdiClass* cls = classes ? classes->ClassByName(className) : nullptr;
    // Run units share the class of their form unit, which alone takes it away.
    if (cls && cls->BaseScript() == this) classes->Remove(cls);
}

}  // namespace dral
