// What a machine asks of the scripter that runs it: the hook before each run, the current unit
// while a run lasts, whether any of the scripter's machines runs, the notice that its own
// running state changed, and the debugger's events and scripter-wide pause and run. A machine
// without a host runs on its own with the answers below: it pauses only itself and runs its
// own main block.
#pragma once

#include "engine/core/value.h"
#include "platform/ustring.h"

namespace dral {

namespace rt {
class Object;
class Property;
}  // namespace rt

class ScriptCode;
class TdiVirtualMachine;

class TdiMachineHost {
public:
    virtual ~TdiMachineHost() = default;

    // Before a routine runs (`label` is its name) or the main block initialises (empty label).
    virtual void BeforeExecute(TdiVirtualMachine&, const UString& label) {}
    // Makes the machine's unit the current one for a run and answers the unit to restore after.
    virtual ScriptCode* EnterRun(TdiVirtualMachine&) { return nullptr; }
    virtual void LeaveRun(ScriptCode* previous) {}
    // Some machine of the host runs.
    virtual bool IsAnyRunning() const { return false; }
    // The machine's running flag changed (after the machine's own event).
    virtual void MachineRunningChanged(TdiVirtualMachine&) {}
    // The machine was cleared or is going: what its runs made for scripts can go too.
    virtual void MachineCleared(TdiVirtualMachine&) {}
    // Reads and writes of event-typed host properties go through the host's translators; a
    // read answers false when it has none (the value is then Null), a write then does nothing.
    virtual bool ReadEventProperty(TdiVirtualMachine&, rt::Object&, const rt::Property&, ScriptValue&) {
        return false;
    }
    virtual void WriteEventProperty(TdiVirtualMachine&, rt::Object&, const rt::Property&, const ScriptValue&) {}
    // Machines leave their stack slots as they are between runs.
    virtual bool PreventStackInitialization() const { return false; }

    // --- debugger ---
    // Fires the host's debug hook, again and again while the machine is paused; true when a
    // handler is assigned (it then keeps the user interface alive, not the paused loop).
    virtual bool DoDebugHook(TdiVirtualMachine&) { return false; }
    // Fires once on entry to a pause and after every stepping command.
    virtual void SingleDebugHook(TdiVirtualMachine&) {}
    // A normal breakpoint stopped the script.
    virtual void DoBreakpointStop(TdiVirtualMachine&) {}
    // Pauses or resumes every machine of the host (the asking one has set its own flag).
    virtual void SetPaused(bool value) {}
    // True starts the main block of the host's current unit (returning when it ends); False
    // halts. Without a host the machine does this itself.
    virtual void SetRunning(TdiVirtualMachine& machine, bool value);
};

}  // namespace dral
