// The scripter's debugger commands (each checks that the current unit has a machine and gives
// the command to it) and text run in the current machine's paused frame.
#include "engine/core/scripter.h"
#include "engine/core/virtual_machine.h"
#include "engine/core/watches.h"

namespace dral {

// Unlike the other commands, this one checks only for a current unit. A unit without a machine
// therefore answers False instead of raising an error.
bool TdiCustomScripter::InProcessExecute(const UString& stub) {
    TdiVirtualMachine* machine = CheckScript().VirtualMachine();
    if (!machine) return false;
    machine->InProcessExecute(stub);
    return true;
}

void TdiCustomScripter::SetRunning(bool value) { CheckMachine().SetRunning(value); }

// The breakpoints belong to the current unit's machine, so a different CurrentScript gives a
// different set.
TdiScriptBreakPoints& TdiCustomScripter::BreakPoints() const { return CheckMachine().BreakPoints(); }

TSimplifiedCode* TdiCustomScripter::InstructionByLine(std::int32_t row) const {
    return CheckMachine().InstructionByLine(row);
}

std::int32_t TdiCustomScripter::DebugExecutionLine() const { return CheckMachine().DebugExecutionLine(); }

// Each step command passes straight to the current machine. CheckMachine raises when there is no
// current unit, or when that unit has no machine.
void TdiCustomScripter::DebugTraceInto() { CheckMachine().DebugTraceInto(); }
void TdiCustomScripter::DebugStepOver() { CheckMachine().DebugStepOver(); }
void TdiCustomScripter::DebugTraceIntoLine() { CheckMachine().DebugTraceIntoLine(); }
void TdiCustomScripter::DebugStepOverLine() { CheckMachine().DebugStepOverLine(); }
void TdiCustomScripter::DebugRunUntilReturn() { CheckMachine().DebugRunUntilReturn(); }

void TdiCustomScripter::DebugRunToPoint(TSimplifiedCode* instruction) {
    CheckMachine().DebugRunToPoint(instruction);
}

void TdiCustomScripter::DebugRunToLine(std::int32_t line) { CheckMachine().DebugRunToLine(line); }

// The machine's answer is returned unchanged, so the caller gets exactly what the machine
// reported.
bool TdiCustomScripter::DebugToggleBreakPoint(TSimplifiedCode* instruction) {
    return CheckMachine().DebugToggleBreakPoint(instruction);
}

TSimplifiedCode* TdiCustomScripter::DebugToggleBreakLine(std::int32_t line) {
    return CheckMachine().DebugToggleBreakLine(line);
}

}  // namespace dral
