// What a machine asks of the scripter that runs it: the hook before each run, the current unit
// while a run lasts, whether any of the scripter's machines runs, and the notice that its own
// running state changed. A machine without a host runs on its own with the answers below.
#pragma once

#include "platform/ustring.h"

namespace dral {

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
    // Machines leave their stack slots as they are between runs.
    virtual bool PreventStackInitialization() const { return false; }
};

}  // namespace dral
