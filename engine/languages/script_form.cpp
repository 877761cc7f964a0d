// The script form class and its factory.
#include "engine/languages/script_form.h"

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/script_form_loader.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter.h"
#include "engine/core/virtual_machine.h"
#include "platform/form_text_reader.h"
#include "platform/placeholders.h"
#include "platform/rt/builder.h"

namespace dral {

namespace {

// The platform's key codes for F7, F8 and F9, the values IsShortCut compares against.
constexpr int kKeyF7 = 118;
constexpr int kKeyF8 = 119;
constexpr int kKeyF9 = 120;

}  // namespace

// A template starts hidden, and its saved properties start with a line saying so.
TScriptForm::TScriptForm() {
    SetVisible(false);
    FSaveProps.Strings.push_back(UString(u"Visible=False"));
}

TScriptForm::~TScriptForm() {
    // Set before the run unit is released, so Destroying() already answers true to whatever the
    // release reaches.
    FDestroying = true;
    ReleaseRunScript();
}

void TScriptForm::ReleaseRunScript() {
    // FRunScript is cleared before the release so that the form no longer refers to a unit that is
    // going away.
    TdiScript* runScript = FRunScript;
    FRunScript = nullptr;
    // Deferred while the unit's machine runs (a form freed by its own handler).
    if (runScript) runScript->Collection().Release(runScript);
}

std::unique_ptr<TScriptForm> TScriptForm::CreateForMachine(const rt::ClassType& formClass,
                                                           TdiVirtualMachine& machine) {
    // Types are registered first so that CreateComponent can make the class.
    RegisterScriptFormTypes();
    std::unique_ptr<TComponent> made = CreateComponent(formClass);
    // When the component is not a TScriptForm, returning nullptr lets `made` free it. Ownership
    // passes to `form` only after the cast succeeded, and release() comes after, so the object
    // never has two owners.
    std::unique_ptr<TScriptForm> form(dynamic_cast<TScriptForm*>(made.get()));
    if (!form) return nullptr;
    made.release();
    // A run-time form is marked before its form text is read, so ReadState does not hide it again.
    form->FTemplateForm = false;
    TdiScript* runScript = machine.CreateFormRunScript(form.get());
    // Without a run unit the half-built form is freed on return; its destructor then has no unit
    // to release.
    if (!runScript) return nullptr;
    form->SetRunScript(runScript);
    TScriptFormLoader loader(*form);
    const TdiCustomScripter* scripter = runScript->Scripter();
    loader.LoadFormResource(runScript->ScriptInfo().FormResource(), scripter && scripter->LoadFormEvents());
    return form;
}

void TScriptForm::SetSaveProps(TStrings* Value) {
    // Null or the form's own list is ignored; otherwise the lines are copied.
    if (Value && Value != &FSaveProps) FSaveProps.Strings = Value->Strings;
}

void TScriptForm::SetSaveEvents(TStrings* Value) {
    if (Value && Value != &FSaveEvents) FSaveEvents.Strings = Value->Strings;
}

bool TScriptForm::IsShortCut(int AKey) {
    // The platform's handling always runs first. The debugger keys only replace its answer while
    // the form is modal and its scripter is running and paused.
    const bool handled = TForm::IsShortCut(AKey);
    TdiCustomScripter* scripter = FRunScript ? FRunScript->Scripter() : nullptr;
    if (!scripter || !scripter->Running() || !Modal() || !scripter->Paused()) return handled;
    switch (AKey) {
        case kKeyF7:
            scripter->DebugTraceIntoLine();
            return true;
        case kKeyF8:
            scripter->DebugStepOverLine();
            return true;
        case kKeyF9:
            scripter->SetPaused(false);
            return true;
        default:
            return handled;
    }
}

void TScriptForm::ReadState(TReader& Reader) {
    TForm::ReadState(Reader);
    if (FOnReadState) {
        FOnReadState(this);
        // A template hides again only when a read-state handler ran.
        if (FTemplateForm) SetVisible(false);
    }
}

void TScriptForm::VisibleChanging() {
    // For a template MDI child the platform's check is skipped, so it may be hidden.
    if (FTemplateForm && FormStyle == TFormStyle::fsMDIChild) return;
    TForm::VisibleChanging();
}

void TScriptForm::RegisterScriptFormTypes() {
    // The registration runs once per process, on the first call.
    static const bool registered = [] {
        RegisterStandardControlTypes();
        rt::ClassBuilder<TScriptForm, TForm>("TScriptForm", "ScriptForms")
            .visibility(rt::Visibility::Published)
            .property("SaveProps", &TScriptForm::SaveProps, &TScriptForm::SetSaveProps)
            .property("SaveEvents", &TScriptForm::SaveEvents, &TScriptForm::SetSaveEvents);
        RegisterClass(rt::classOf<TScriptForm>());
        return true;
    }();
    (void)registered;
}

std::unique_ptr<TComponent> TVCLScriptFormFactory::CreateScriptForm(TComponent*, TdiVirtualMachine& machine) {
    TScriptForm::RegisterScriptFormTypes();
    // A machine whose script is not a TdiScript leaves no scripter and no class. The error then
    // names the class "nil", and no form is made.
    const TdiScript* unit = dynamic_cast<const TdiScript*>(&machine.Script());
    const TdiCustomScripter* scripter = unit ? unit->Scripter() : nullptr;
    const rt::ClassType* formClass = scripter ? scripter->ScriptFormClass() : nullptr;
    if (!formClass || !formClass->isA(rt::classOf<TScriptForm>())) {
        machine.RuntimeError(UString(FillPlaceholders(error_text::NotAScriptFormClass,
                                                      {UString::FromUtf8(formClass ? formClass->name() : "nil").View()})));
        return nullptr;
    }
    return TScriptForm::CreateForMachine(*formClass, machine);
}

}  // namespace dral
