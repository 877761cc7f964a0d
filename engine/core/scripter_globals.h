// The engine's process-wide state: the machine class new scripters use, the hooks that hear of
// every scripter created or loaded, and the class entry of late-bound values. Hosts set these
// at start-up, before any scripter exists; nothing here is locked.
#pragma once

#include <memory>

#include "platform/callback.h"

namespace dral {

namespace rt {
class ClassType;
}

class TdiClass;
class TdiCustomScripter;
class TdiScript;
class TdiVirtualMachine;

// Makes the machine of a unit (the machine class).
using TMachineClass = std::unique_ptr<TdiVirtualMachine> (*)(TdiScript& script);

// The plain machine: runs scripts and shows no dialogs.
std::unique_ptr<TdiVirtualMachine> CreatePlainMachine(TdiScript& script);

// Class of the machines of scripters created from now on. The plain machine until the screen
// binding sets its own; nil leaves new units without a machine.
extern TMachineClass DefaultMachineClass;

// Class of the script forms of scripters created from now on (a component class implementing
// IScriptBasedForm); nil until the screen binding sets its own.
extern const rt::ClassType* DefaultScriptFormClass;

// Called with every new language-aware scripter once it is built, and with every scripter after
// its form data was read.
extern TCallback<void(TdiCustomScripter&)> OnGlobalScripterCreate;
extern TCallback<void(TdiCustomScripter&)> OnGlobalScripterLoaded;

// The class entry, outside every registry, that stands for a class known only at run time.
TdiClass* UndefinedClass();

// The engine's one-time start-up (run-time classes the engine registers itself, the library
// "_DLL_" for explicit loading, the undefined class); scripters call it, so hosts need not.
void StartEngineCore();

}  // namespace dral
