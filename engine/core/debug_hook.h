// What a machine's debugger asks of the scripter that owns it: the debug events, the
// breakpoint-stop event, and pausing or starting the scripter as a whole. A machine without one
// acts alone: it pauses only itself and runs its own main block.
#pragma once

namespace dral {

class TdiVirtualMachine;

class TMachineDebugHost {
public:
    virtual ~TMachineDebugHost() = default;
    // Fires the host's debug hook; true when a handler is assigned (the paused loop then leaves
    // keeping the user interface alive to it).
    virtual bool DoDebugHook(TdiVirtualMachine& machine) = 0;
    // Fires once on entry to a pause and after every stepping command.
    virtual void SingleDebugHook(TdiVirtualMachine& machine) = 0;
    // A normal breakpoint stopped the script.
    virtual void DoBreakpointStop(TdiVirtualMachine& machine) = 0;
    // Pauses or resumes every machine of the scripter.
    virtual void SetPaused(bool value) = 0;
    // True starts the main block of the current unit (returning when it ends); False halts.
    virtual void SetRunning(bool value) = 0;
};

}  // namespace dral
