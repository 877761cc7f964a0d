// `TScriptForm`: the form class every script form is built on. A template (the plain
// constructor: a designer's form, or the one a form unit registers) never shows itself through
// its form text; a run-time form (made by a script through the factory) gets a run unit of its
// own, loads the form class's form text and binds its saved events to that unit's routines.
// While its script is paused, a modal script form answers F7, F8 and F9 like the workbench.
// `TVCLScriptFormFactory` is the factory the screen binding installs.
#pragma once

#include <memory>

#include "engine/core/script_based_object.h"
#include "platform/controls.h"
#include "platform/standard_controls.h"

namespace dral {

class TdiVirtualMachine;

class TScriptForm : public TForm, public IScriptBasedForm {
    DRAL_RT_CLASS(TScriptForm)

public:
    // The template constructor (no owner: the caller gives the form to one).
    TScriptForm();
    // Frees the run unit, if any.
    ~TScriptForm() override;

    // A run-time form of `formClass` (TScriptForm or a descendant): a run unit for it from the
    // machine, whose form text is then read with events bound when the scripter loads form
    // events. Anything that fails frees the half-built form and propagates.
    static std::unique_ptr<TScriptForm> CreateForMachine(const rt::ClassType& formClass, TdiVirtualMachine& machine);

    // --- IScriptBasedForm ---
    TdiScript* GetRunScript() override { return FRunScript; }
    TStrings& GetSaveProps() override { return FSaveProps; }
    TStrings& GetSaveEvents() override { return FSaveEvents; }
    TComponent* GetForm() override { return this; }
    void SetRunScript(TdiScript* script) override { FRunScript = script; }
    bool Destroying() const override { return FDestroying; }
    void SetOnReadState(TNotifyEvent handler) override { FOnReadState = handler; }

    // Published: setting copies the lines.
    TStrings* SaveProps() { return &FSaveProps; }
    void SetSaveProps(TStrings* Value);
    TStrings* SaveEvents() { return &FSaveEvents; }
    void SetSaveEvents(TStrings* Value);

    // The unit of a form under design (not owned).
    TdiScript* DesignScript = nullptr;
    bool TemplateForm() const { return FTemplateForm; }

    // F7 traces into, F8 steps over a line, F9 resumes: only while the form runs modally and the
    // scripter of its run unit is running and paused.
    bool IsShortCut(int AKey) override;
    // The platform reading, then the read-state handler; a template then hides again.
    void ReadState(TReader& Reader) override;

    static void RegisterScriptFormTypes();

protected:
    // A template MDI child may be hidden.
    void VisibleChanging() override;

private:
    // Frees the run unit (at once, or once its machine returns when it is running).
    void ReleaseRunScript();

    TdiScript* FRunScript = nullptr;
    TStrings FSaveProps;
    TStrings FSaveEvents;
    TNotifyEvent FOnReadState;
    bool FTemplateForm = true;
    bool FDestroying = false;
};

class TVCLScriptFormFactory : public TScriptFormFactory {
public:
    // The machine's scripter's script form class must be TScriptForm or a descendant: any other
    // is the machine's runtime error, not a half-made form.
    std::unique_ptr<TComponent> CreateScriptForm(TComponent* owner, TdiVirtualMachine& machine) override;
};

}  // namespace dral
