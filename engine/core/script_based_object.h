// Objects that run a copy of a script unit. A script class ({$CLASS name}) makes
// `TScriptBaseObject`s, each with its own run unit (a copy of the class unit's compiled code), so
// every object keeps its own globals; a script form does the same through `IScriptBasedForm`.
// A run unit sits in the scripter's collection of units and is freed exactly once: by its
// object, or, when the unit goes first (the scripter going), the unit frees its object. Script
// forms are made through the process-wide `ScriptFormFactory`, which the screen binding installs.
#pragma once

#include <memory>

#include "platform/components.h"
#include "platform/rt/object.h"
#include "platform/rt/type_of.h"

namespace dral {

class TStrings;
class TdiMachineCall;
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

class TScriptBaseObject : public rt::Object, public IScriptBasedObject {
    DRAL_RT_CLASS(TScriptBaseObject)
public:
    TScriptBaseObject() = default;
    ~TScriptBaseObject() override;
    TScriptBaseObject(const TScriptBaseObject&) = delete;
    TScriptBaseObject& operator=(const TScriptBaseObject&) = delete;

    // An object of the machine's current class (a script class): a run unit copied from the
    // class's base unit, whose main block then runs once. Errors are the machine's runtime
    // errors; the object has no run unit then.
    static std::unique_ptr<TScriptBaseObject> CreateFromScript(TdiMachineCall& AMachine);

    TdiScript* GetRunScript() override { return FRunScript; }
    bool Destroying() const { return FDestroying; }
    // The first step of destruction: from here on the run unit no longer frees this object.
    void BeforeDestruction();
    // The run unit is going without this object (it frees the object next).
    void DetachRunScript() { FRunScript = nullptr; }

    static void DefineRtClass();

private:
    void NewObjectInstance(TdiMachineCall& AMachine);

    bool FDestroying = false;
    TdiScript* FRunScript = nullptr;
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
