// Objects that run a copy of a script unit. A script form ({$FORM class, file}) is made with a
// run unit of its own (a copy of the form unit's compiled code), so every form keeps its own
// globals and handlers; it also carries the saved properties and event bindings its form text
// gave. Script forms are made through the process-wide `ScriptFormFactory`, which the screen
// binding installs.
#pragma once

#include <memory>

#include "platform/components.h"
#include "platform/rt/object.h"

namespace dral {

class TStrings;
class TdiScript;
class TdiVirtualMachine;

// An object whose members run in a unit of their own.
class IScriptBasedObject {
public:
    virtual TdiScript* GetRunScript() = 0;

protected:
    ~IScriptBasedObject() = default;
};

// A script form: its run unit, the saved property lines ("Name=Value") and event bindings
// ("Component.Event=Routine") read with its layout, and the form as a component.
class IScriptBasedForm : public IScriptBasedObject {
public:
    virtual TStrings& GetSaveProps() = 0;
    virtual TStrings& GetSaveEvents() = 0;
    virtual TComponent* GetForm() = 0;
    // The form takes the unit over and frees it when it goes; nil: the run unit is going and the
    // form must no longer refer to it.
    virtual void SetRunScript(TdiScript* script) = 0;
    // Whether the form's destructor has started (it then lets go of its run unit itself).
    virtual bool Destroying() const = 0;
    // Called by the form once it has read its state (the form loader's handler).
    virtual void SetOnReadState(TNotifyEvent handler) = 0;

protected:
    ~IScriptBasedForm() = default;
};

class TScriptFormFactory {
public:
    virtual ~TScriptFormFactory() = default;
    // A live form of the machine's scripter's script form class, loaded from the form text of
    // the machine's current class and run by a unit of its own; the caller gives it to `owner`.
    virtual std::unique_ptr<TComponent> CreateScriptForm(TComponent* owner, TdiVirtualMachine& machine) = 0;
};

// The factory scripts create forms through (not owned; nil until the screen binding starts).
extern TScriptFormFactory* ScriptFormFactory;

}  // namespace dral
