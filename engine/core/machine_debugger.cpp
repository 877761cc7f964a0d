// The machine's debugger commands: breakpoints by instruction and line, stepping by instruction
// and by line, run to a point or line, the scripter's debug events and the periodic yield hook.
#include <limits>

#include "engine/core/breakpoints.h"
#include "engine/core/line_breaks.h"
#include "engine/core/virtual_machine.h"

namespace dral {

namespace {

// The line number is the low 20 bits of the debug info; any higher bits are dropped, so the result
// lies between 0 and 1048575.
std::int32_t RawLine(const TSimplifiedCode* code) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(code->vDebugInfo) & 0xFFFFFu);
}

}  // namespace

// Scans the whole instruction list from the first instruction and answers the first one on that
// line, or nullptr when no instruction carries it.
TSimplifiedCode* TdiVirtualMachine::InstructionByLine(std::int32_t row) const {
    for (TSimplifiedCode* code = FScript.FirstInstruction(); code; code = code->Next) {
        if (RawLine(code) == row) return code;
    }
    return nullptr;
}

std::int32_t TdiVirtualMachine::DebugExecutionLine() const {
    // Answers -1 when nothing is left to run, such as before a start or after a halt.
    return FNextInstruction ? RawLine(FNextInstruction) : -1;
}

// --- stepping by instruction ---

void TdiVirtualMachine::DebugTraceInto() {
    // When paused with an instruction pending, this moves past a breakpoint standing on it and
    // runs exactly that one instruction; with nothing pending it only unpauses. The host hears of
    // it in either case.
    if (FPaused) {
        if (FNextInstruction) {
            ResumePastBreakPoint();
            ExecuteNextInstruction();
        } else {
            SetPaused(false);
        }
    }
    ScripterSingleDebugHook();
}

void TdiVirtualMachine::DebugStepOver() {
    if (FPaused) {
        // Unpaused for the one step, whose Step runs a called routine's whole activation before it
        // returns, and paused again afterwards.
        SetPaused(false);
        if (FNextInstruction) {
            ResumePastBreakPoint();
            ExecuteNextInstruction();
            // A halt during the step ends the run; nothing is left to pause at.
            if (!FHalted) SetPaused(true);
        }
    }
    ScripterSingleDebugHook();
}

// --- stepping by line ---

void TdiVirtualMachine::DebugTraceIntoLine() {
    if (FPaused) {
        // The three line steps differ only in the stack level passed: the largest value for into,
        // the current level for over, and one less for until-return.
        SetAutoPause(true, DebugExecutionLine(), std::numeric_limits<std::int32_t>::max());
        FPaused = false;
        UpdateAttention();
    }
    ScripterSingleDebugHook();
}

void TdiVirtualMachine::DebugStepOverLine() {
    if (FPaused) {
        SetAutoPause(true, DebugExecutionLine(), FDebugStackLevel);
        FPaused = false;
        UpdateAttention();
    }
    ScripterSingleDebugHook();
}

void TdiVirtualMachine::DebugRunUntilReturn() {
    if (FPaused) {
        SetAutoPause(true, DebugExecutionLine(), FDebugStackLevel - 1);
        FPaused = false;
        UpdateAttention();
    }
    ScripterSingleDebugHook();
}

// --- run to ---

void TdiVirtualMachine::DebugRunToPoint(TSimplifiedCode* instruction) {
    // EndTopLevelRun drops temporary breaks, so this stop lasts for the current run only.
    FBreakPoints->InsertTempBreak(instruction);
    SetPaused(false);
    // With a host, the host starts the run; otherwise the machine starts itself.
    if (FHost) {
        FHost->SetRunning(*this, true);
    } else {
        SetRunning(true);
    }
    ScripterSingleDebugHook();
}

void TdiVirtualMachine::DebugRunToLine(std::int32_t line) {
    FScript.Breaks().Add(true)->SetLine(line);
    SetPaused(false);
    if (FHost) {
        FHost->SetRunning(*this, true);
    } else {
        SetRunning(true);
    }
    ScripterSingleDebugHook();
}

// --- breakpoints ---

bool TdiVirtualMachine::DebugToggleBreakPoint(TSimplifiedCode* instruction) {
    // Answers true when a breakpoint was removed. It answers false when one was inserted, and also
    // for a null instruction.
    if (!instruction) return false;
    if (FBreakPoints->RemoveBreakPoint(instruction)) return true;
    FBreakPoints->InsertNormalBreak(instruction);
    return false;
}

TSimplifiedCode* TdiVirtualMachine::DebugToggleBreakLine(std::int32_t line) {
    // A line with no instruction gives nullptr, and the toggle then does nothing.
    TSimplifiedCode* instruction = InstructionByLine(line);
    DebugToggleBreakPoint(instruction);
    return instruction;
}

// --- running and the scripter's events ---

void TdiVirtualMachine::SetRunning(bool value) {
    // Asking for the state already held does nothing; otherwise true executes and false halts.
    if (value == FRunning) return;
    if (value) {
        Execute();
    } else {
        Halt();
    }
}

void TdiVirtualMachine::DoExecHook() {
    // The hook is called only when its code pointer is set.
    if (OnExecHook.code) OnExecHook(*this);
}

void TdiMachineHost::SetRunning(TdiVirtualMachine& machine, bool value) { machine.SetRunning(value); }

// Without a host this answers false.
bool TdiVirtualMachine::ScripterDoDebugHook() { return FHost && FHost->DoDebugHook(*this); }

void TdiVirtualMachine::ScripterSingleDebugHook() {
    if (FHost) FHost->SingleDebugHook(*this);
}

void TdiVirtualMachine::ScripterBreakpointStop() {
    if (FHost) FHost->DoBreakpointStop(*this);
}

void TdiVirtualMachine::ScripterPauseAll() {
    FPaused = true;
    if (FHost) FHost->SetPaused(true);
    UpdateAttention();
}

// Clears temporary breakpoints, auto-destroy line breaks and the auto-pause state, so a run-to or
// a line step cannot carry over into the next run.
void TdiVirtualMachine::EndTopLevelRun() {
    FBreakPoints->DropTemporary();
    FScript.Breaks().DropAutoDestroy();
    FAutoPause = false;
    FAutoPausePass.clear();
    UpdateAttention();
}

// --- periodic yield ---

void TdiVirtualMachine::SetYieldHook(TMachineProc hook, std::int32_t everyInstructions,
                                     std::chrono::milliseconds minInterval) {
    FYieldHook = hook;
    // A count of zero or less becomes 1, so the hook is then considered at every instruction.
    FYieldEvery = everyInstructions > 0 ? everyInstructions : 1;
    FYieldCountdown = FYieldEvery;
    FYieldInterval = minInterval;
    // The first interval is timed from the moment the hook is set.
    FLastYield = std::chrono::steady_clock::now();
    UpdateAttention();
}

void TdiVirtualMachine::AttendYield() {
    // Example: with every=100 the hook is considered on each 100th call. If less than the interval
    // has passed, that chance is skipped, yet the countdown is still reset, so the next check
    // comes 100 calls later.
    if (--FYieldCountdown > 0) return;
    FYieldCountdown = FYieldEvery;
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastYield < FYieldInterval) return;
    FLastYield = now;
    FYieldHook(*this);
}

}  // namespace dral
