// `TdiVirtualMachine`: runs a unit's instruction list on a fixed value stack. Holds the machine
// state and frame registers and runs routines for the host; what a host callback reads of a call
// is its base, TdiMachineCall (machine_call.h).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_set>

#include "engine/core/machine_call.h"
#include "engine/core/machine_host.h"
#include "engine/core/machine_proc.h"
#include "engine/core/script_code.h"
#include "engine/core/simplified_code.h"
#include "engine/core/value.h"
#include "platform/exception.h"
#include "platform/ustring.h"

namespace dral {

class TdiClass;
class IAutomationDispatch;
class TdiScriptBreakPoints;
class TdiScript;
class TdiRarorezoWatch;
class TdiDebugWatch;
class TdiDebugWatches;

// The comparison operators (machine_dispatch.cpp).
enum class CompareOp : std::uint8_t;

class TdiVirtualMachine : public TdiMachineCall {
public:
    static constexpr std::int32_t kTempStackSize = 50;
    // Nested activations (routine calls, try blocks, host re-entry). Most cost C++ stack (calls
    // entered in place count all the same, so the limit does not depend on the quick form), and
    // a routine without arguments or locals uses no slot, so only this cap stops runaway
    // recursion before the C++ stack runs out.
    static constexpr std::int32_t kMaxNesting = 1500;

    explicit TdiVirtualMachine(ScriptCode& script);
    virtual ~TdiVirtualMachine();
    TdiVirtualMachine(const TdiVirtualMachine&) = delete;
    TdiVirtualMachine& operator=(const TdiVirtualMachine&) = delete;

    // The scripter that runs this machine (nil for a machine on its own).
    TdiMachineHost* Host() const { return FHost; }
    void SetHost(TdiMachineHost* host) { FHost = host; }

    // --- running code ---
    ScriptValue Execute(const ScriptValue& input);
    ScriptValue Execute();
    // Runs routine `name` (the main block for an empty name). A null input passes no argument,
    // an array passes its elements, any other value passes itself.
    ScriptValue ExecuteSubroutine(const UString& name, const ScriptValue& input);
    ScriptValue ExecuteSubroutine(const UString& name);
    // Passes the values as arguments; those the routine declares by reference are written back.
    ScriptValue ExecuteSubroutine(const UString& name, std::span<ScriptValue> arguments);
    ScriptValue IntExecuteSubroutine(const UString& name, std::span<ScriptValue> arguments);
    // Runs the routine at `entry` whose `argCount` arguments are already on the stack.
    ScriptValue InternalExecuteSubroutine(TSimplifiedCode* entry, std::int32_t argCount);
    // The dispatch loop of one activation from the current instruction; returns the number of
    // values the routine left above its frame base.
    std::int32_t ExecProcess(std::int32_t argCount);
    void InitializeScript(bool callBeforeExecute);
    // Routine code runs its quick form (quick_form.h) where it can while no per-step work is
    // due; switched off, every instruction runs the plain way, the reference the quick form
    // must match in everything a script or host can observe. On by default.
    bool QuickForm() const { return FQuickForm; }
    void SetQuickForm(bool value) { FQuickForm = value; }
    // A routine loop enters the script routines it calls in place (same-frame calls: the callee
    // runs in the caller's loop, and the quick form's fused calls and returns need them);
    // switched off, every call runs its own nested loop, as a host's call does. The host sees the
    // same either way. On by default.
    bool SameFrameCalls() const { return FSameFrameCalls; }
    void SetSameFrameCalls(bool value) {
        FSameFrameCalls = value;
        FQuickCallsReady = value && FInlineCalls;
    }
    bool InitializeStack() const {
        return !FPreventStackInitialization && !(FHost && FHost->PreventStackInitialization());
    }
    void SetPreventStackInitialization(bool value) { FPreventStackInitialization = value; }
    // The first routine prologue of that name (case-folded), else the runtime error.
    TSimplifiedCode* EntryPoint(const UString& name);
    void Halt();
    void CheckHalted() const;
    void Clear();
    virtual void DoRunningChanged();
    // Dialogs a script opens through the system library; the screen binding overrides these
    // (without one nothing is shown, the input query answers False and the message box 0).
    virtual void PerformShowMessage(const UString& message) {}
    virtual bool PerformInputQuery(const UString& caption, const UString& prompt, UString& value) {
        return false;
    }
    virtual std::int32_t PerformMessageBox(const UString& message, std::int32_t flags,
                                           const UString& caption) {
        return 0;
    }
    // The paused loop, entered after an instruction while paused; the screen binding overrides
    // it. The default fires the single hook, then the host's debug hook until the pause ends;
    // with no host handler it has no way to wait for a command, so it resumes.
    virtual void DoDebugHook();
    // Links the unit's code: handlers, jump and call targets, literals, entry points.
    virtual void SolveAbsoluteAddressing();
    UString GetStackContentAsString() const;

    // --- debugger (machine_debugger.cpp) ---
    TdiScriptBreakPoints& BreakPoints() { return *FBreakPoints; }
    // The first instruction along the list on 1-based line `row`, or nil.
    TSimplifiedCode* InstructionByLine(std::int32_t row) const;
    // 1-based line of the next instruction, -1 when there is none.
    std::int32_t DebugExecutionLine() const;
    void DebugTraceInto();
    void DebugStepOver();
    void DebugTraceIntoLine();
    void DebugStepOverLine();
    void DebugRunUntilReturn();
    void DebugRunToPoint(TSimplifiedCode* instruction);
    void DebugRunToLine(std::int32_t line);
    // True when a breakpoint was removed, False when one was set (or nothing could be).
    bool DebugToggleBreakPoint(TSimplifiedCode* instruction);
    // The line's instruction (nil when the line has none).
    TSimplifiedCode* DebugToggleBreakLine(std::int32_t line);
    void SetRunning(bool value);
    void DoExecHook();
    bool ScripterDoDebugHook();
    void ScripterSingleDebugHook();
    void ScripterBreakpointStop();
    // Pauses every machine of the scripter without a pause event of this machine.
    void ScripterPauseAll();
    // Whether a paused loop goes on: paused, with a next instruction that is not the stop
    // instruction of the try block being run.
    bool PauseContinues() const {
        return FPaused && FNextInstruction && FNextInstruction != FStopInstruction;
    }
    // While running unpaused, `hook` is called every `everyInstructions` instructions at most,
    // and at least `minInterval` apart, so that a host can keep its interface alive (pause and
    // halt from there) during a long run. A null hook switches it off.
    void SetYieldHook(TMachineProc hook, std::int32_t everyInstructions = 10000,
                      std::chrono::milliseconds minInterval = std::chrono::milliseconds(50));

    // --- scripts run in the paused frame (machine_debug_scripts.cpp) ---
    // Compiles the debug unit as a copy of the routine running now: it sees that routine's
    // arguments and locals, its evaluation values as "#stack1".. (bottom first), the unit's
    // globals and routines. The silent abort when no routine runs.
    void CompileDebugScript(TdiScript& unit);
    // Runs the compiled debug unit in the current frame and, for a watch, stores the value of
    // its watch variable. The machine's state (position, frame, paused flag, the pending result
    // of a host call) is the same afterwards, also when an error escapes. While a watch runs,
    // routines it calls neither pause nor raise the error events.
    void ExecuteDebugScript(TdiScript& unit, TdiRarorezoWatch* watch, TdiDebugWatch* debugWatch);
    // Compiles and runs `text` in the current frame through a debug unit made for it.
    void InProcessExecute(const UString& text);
    TdiDebugWatches& DebugWatches();

    // --- late binding ---
    // Callbacks the link step binds to members the compiler left unbound (this machine is their
    // target): they find the property or method by name on the object at hand, or pass the call
    // on to an automation object.
    void UndefinedGetterProc(TdiMachineCall&);
    void UndefinedSetterProc(TdiMachineCall&);
    void UndefinedMethodProc(TdiMachineCall&);
    // The script class name of a script-based object (a script object's or script form's run
    // unit's class), under which the registry knows its class; empty for host objects.
    virtual UString GetScriptObjectClassName(void* object);
    // The run unit of a script form the script makes: a copy of the current class's base unit
    // with the form as its object; nil after a runtime error.
    TdiScript* CreateFormRunScript(rt::Object* AForm);
    // When set, the link step takes class and member operands as valid registry indexes; loaded
    // code clears it so that they are confirmed by name. Every completed link step sets it.
    bool FastSolving() const { return FFastSolving; }
    void SetFastSolving(bool value) { FFastSolving = value; }

    // --- state ---
    const UString& LastExceptionMessage() const { return FLastExceptionMessage; }
    std::int32_t LastExceptionLine() const { return FLastExceptionLine; }
    std::int32_t LastExceptionCol() const { return FLastExceptionCol; }
    std::int32_t LastExceptionHelpContext() const { return FLastExceptionHelpContext; }
    const UString& LastExceptionClassName() const { return FLastExceptionClassName; }
    bool Halted() const { return FHalted; }
    bool Running() const { return FRunning; }
    bool Initialized() const { return FInitialized; }
    bool Paused() const { return FPaused; }
    void SetPaused(bool value);
    // Sets the flag alone, without the pause event (the scripter pausing every machine at once).
    void SetPausedFlag(bool value);
    bool CallExecHookEvent() const { return FCallExecHookEvent; }
    void SetCallExecHookEvent(bool value);
    // Arms (or disarms) the pause at the next line, counted from the next instruction and the
    // present call depth.
    void SetAutoPause(bool value, std::int32_t currentLine, std::int32_t maxStackLevel);
    TSimplifiedCode* CurrentInstruction() const { return FCurrentInstruction; }
    TSimplifiedCode* NextInstruction() const { return FNextInstruction; }
    void SetNextInstruction(TSimplifiedCode* code) { FNextInstruction = code; }
    TSimplifiedCode* PrepareInstruction() const { return FFrame.PrepareInstruction; }
    std::int32_t DebugStackLevel() const { return FDebugStackLevel; }
    std::int32_t InTryExcept() const { return FInTryExcept; }
    const TMachineFrame& Frame() const { return FFrame; }

    // --- value stack ---
    std::int32_t StackTop() const { return FStackTop; }
    using TdiMachineCall::StackSlot;
    // Writes slot i (symbol information writes variables of a paused or calling routine);
    // outside the stack it raises "Stack overflow".
    void SetStackSlot(std::int32_t i, const ScriptValue& value) { Slot(i) = value; }

    // --- events (sender: this machine) ---
    TMachineProc OnExecHook;
    TMachineProc OnPauseChanged;
    TMachineProc OnRunningChanged;

private:

    TdiMachineHost* FHost = nullptr;
    // Hot state of the dispatch loop (with the current instruction, frame and stack of the base).
    TSimplifiedCode* FNextInstruction = nullptr;
    std::int32_t FStackTop = 0;
    // Non-zero while any per-step work is due (auto-pause, paused, exec hook), so a plain run
    // pays one test per instruction.
    std::uint32_t FAttention = 0;

    // Object that inWithObject binds to the next host call.
    void* FWithObject = nullptr;
    bool FWithObjectSet = false;

    UString FLastExceptionMessage;
    std::int32_t FLastExceptionLine = 0;
    std::int32_t FLastExceptionCol = 0;
    std::int32_t FLastExceptionHelpContext = 0;
    UString FLastExceptionClassName;

    bool FHalted = false;
    bool FPaused = false;
    bool FCallExecHookEvent = false;
    bool FAutoPause = false;
    bool FInitialized = false;
    bool FPreventStackInitialization = false;
    bool FFastSolving = true;
    bool FQuickForm = true;
    bool FSameFrameCalls = true;
    // Same-frame calls are on and their records made: the quick form's fused calls may run.
    bool FQuickCallsReady = false;
    std::int32_t FAutoPauseCurLine = 0;
    std::int32_t FMaxPauseStackLevel = 0;
    // The armed step by line: the call depth it was given at and the instructions it has run
    // there on its line (see AutoPauseNewPass).
    std::int32_t FAutoPauseLevel = 0;
    std::unordered_set<const TSimplifiedCode*> FAutoPausePass;
    std::int32_t FDebugStackLevel = 0;
    std::int32_t FNesting = 0;
    std::int32_t FInTryExcept = 0;
    std::int32_t FInitialStackTop = 0;
    TSimplifiedCode* FMainBegin = nullptr;
    TSimplifiedCode* FStopInstruction = nullptr;
    // A jump leaving try statements (inJump with vByte > 0): its target and how many try statements are
    // still to be left; zero when none is under way.
    TSimplifiedCode* FLeaveTarget = nullptr;
    std::int32_t FLeaveCount = 0;

    std::int32_t FTempStackTop = 0;
    std::array<ScriptValue, kTempStackSize> FTempStack;

    // A script routine call that a routine loop runs in place, without a nested loop: what the
    // nested activation keeps in its locals (the caller's frame, its next instruction, the
    // stack top at entry and the number of arguments the caller drops on return).
    struct TInlineCall {
        TMachineFrame Saved;
        TSimplifiedCode* SavedNext;
        std::int32_t Top;
        std::int32_t ArgCount;
    };
    // Calls under way in routine loops, innermost at FInlineDepth - 1 (room for kMaxNesting,
    // made at the first such call); each loop returns from those it entered.
    std::unique_ptr<TInlineCall[]> FInlineCalls;
    std::int32_t FInlineDepth = 0;
    [[gnu::cold, gnu::noinline]] void MakeInlineCalls();
    // Set by a call entered in place while per-step work is due: that work follows the call's
    // return, as it follows a nested activation's.
    bool FSkipAttend = false;

    enum : std::uint32_t {
        kAttendAutoPause = 1,
        kAttendPaused = 2,
        kAttendExecHook = 4,
        kAttendYield = 8,
    };
    void UpdateAttention();
    // Whether a run that starts now nests inside another of the host's (or this machine's).
    bool AnyRunning() const;
    void Attend();
    void AttendYield();
    // Whether the armed step by line has come round to its line again: the next instruction,
    // at the call depth the step was given at, is one the step ran already (a jump back, so a
    // new pass of a line that loops on itself).
    bool AutoPauseNewPass();
    // A run that resumes from a patched instruction starts with the instruction's own operation:
    // its breakpoint does not stop the machine again where it stood still.
    void ResumePastBreakPoint();

    std::unique_ptr<TdiScriptBreakPoints> FBreakPoints;
    std::unique_ptr<TdiDebugWatches> FDebugWatches;
    TMachineProc FYieldHook;
    std::int32_t FYieldEvery = 0;
    std::int32_t FYieldCountdown = 0;
    std::chrono::steady_clock::duration FYieldInterval{};
    std::chrono::steady_clock::time_point FLastYield{};

    // Runs a debug unit's code from `first` until its inRet: plain steps, no per-step work.
    void RunDebugCode(TSimplifiedCode* first);
    // Runs the next instruction once (stepping commands given from the paused loop).
    void ExecuteNextInstruction();
    // A top-level run ended: armed steps and one-shot breakpoints do not outlive it.
    void EndTopLevelRun();

    // Runs instructions from the current one until it is nil, `stopA` or `stopB` (block loops
    // of try statements pass their ends; routine loops pass nil).
    void RunLoop(const TSimplifiedCode* stopA, const TSimplifiedCode* stopB);
    // ExecProcess once the nesting cap is checked (script calls check it before the callee
    // becomes current). The frame is restored on the way out, also when an error leaves.
    std::int32_t RunActivation(std::int32_t argCount);
    void EndActivation(const TMachineFrame& saved, TSimplifiedCode* savedNext, std::int32_t top);
    [[gnu::cold, gnu::noinline]] std::int32_t ActivationFailed(const TMachineFrame& saved,
                                                               TSimplifiedCode* savedNext, std::int32_t top);
    [[gnu::cold, gnu::noinline]] void InvalidSubroutineCall();
    template <bool kBlock>
    void Loop(const TSimplifiedCode* stopA, const TSimplifiedCode* stopB);
    // kQuick (routine loops only): fused operations run in the quick loop when allowed.
    template <bool kBlock, bool kQuick>
    // `base`: the calls under way when a routine loop started (see RoutineSteps).
    TSimplifiedCode* Steps(TSimplifiedCode* code, const TSimplifiedCode* stopA, const TSimplifiedCode* stopB,
                           std::int32_t base);
    // The steps of a routine loop from `code` until its own activation ends; the calls it
    // enters in place and their returns included.
    template <bool kQuick>
    TSimplifiedCode* RoutineSteps(TSimplifiedCode* code, std::int32_t base);
    // A script routine call entered in place (the quick form on), else as a nested activation.
    TSimplifiedCode* EnterCall(TSimplifiedCode* code, TSimplifiedCode* next);
    // The innermost call entered in place has ended: the caller's frame back, its arguments
    // dropped, the per-step work of the call step done; answers where the caller goes on.
    TSimplifiedCode* ReturnFromCall();
    [[gnu::cold, gnu::noinline]] TSimplifiedCode* AttendAfterReturn();
    // An error leaves the calls entered in place above `base` one by one, each as a nested
    // activation's handler would take it; rethrows unless one handles it.
    [[gnu::cold, gnu::noinline]] TSimplifiedCode* UnwindCalls(std::int32_t base);
    // Runs one instruction; returns the instruction to run next (`next` unless it jumps).
    // kFuse (the run loops): a comparison may take the conditional jump after it in the same step.
    // kInline (routine loops): a script routine call is entered in place.
    template <bool kFuse, bool kInline = false>
    TSimplifiedCode* Step(TSimplifiedCode* code, TSimplifiedCode* next);
    void TraceStep(const TSimplifiedCode* code) const;
    // Whether the quick form may run now: on, with no per-step work due but the yield hook's
    // count, and no instruction patched by a breakpoint.
    bool QuickAllowed() const;
    struct TQuickRegs;
    // Runs fused operations from `code` back to back; answers where a plain step is due. Calls
    // under way above `base` are the routine loop's own, which a fused return may end. kLean:
    // the operations' Lean (the same for all of a unit's code), which the run keeps to.
    template <bool kCounting, bool kLean>
    TSimplifiedCode* QuickRun(TSimplifiedCode* code, std::int32_t base);
    TSimplifiedCode* QuickRunCounting(TSimplifiedCode* code, std::int32_t base);
    TSimplifiedCode* QuickRunFull(TSimplifiedCode* code, std::int32_t base);
    bool QuickLoad(const TQuickRegs& regs, TQuickBase base, std::int64_t operand, std::int32_t pushedBefore,
                   std::int64_t& value, bool& integer) const;
    template <bool kGlobal>
    ScriptValue* QuickStoreCell(const TQuickRegs& regs, const TQuickOp& op);
    template <TQuickOperator kOperator, int kPushes, TQuickSink kSink>
    bool QuickStep(TQuickRegs& regs, const TQuickOp& op, TSimplifiedCode*& next, bool lean);
    template <TQuickOperator kOperator, TQuickSink kSink>
    bool QuickStepNested(TQuickRegs& regs, const TQuickOp& op, TSimplifiedCode*& next, bool lean);
    template <TQuickOperator kStep, TQuickSink kSink, TQuickOperator kTest>
    bool QuickPair(TQuickRegs& regs, TQuickOp& op, TSimplifiedCode*& next, bool lean);
    ScriptValue* QuickCell(const TQuickRegs& regs, TQuickBase base, std::int64_t operand, std::int32_t low,
                           std::int32_t high);
    template <bool kJump>
    bool QuickElementLoad(TQuickRegs& regs, const TQuickOp& op, TSimplifiedCode*& next, bool lean);
    template <int kPushes>
    bool QuickElementStore(TQuickRegs& regs, const TQuickOp& op, TSimplifiedCode*& next, bool lean);
    const ScriptValue* QuickArgument(const TQuickRegs& regs, TQuickBase base, std::int64_t operand,
                                     std::int32_t low, std::int32_t high);
    template <int kPushes>
    bool QuickCall(TQuickRegs& regs, const TQuickOp& op, TSimplifiedCode*& next, bool counting, bool lean,
                   bool& handOver);
    template <int kPushes>
    bool QuickReturn(TQuickRegs& regs, const TQuickOp& op, TSimplifiedCode*& next, std::int32_t base,
                     bool counting, bool lean, bool& handOver);
    bool QuickCopy(const TQuickRegs& regs, const TQuickOp& op, TSimplifiedCode*& next);
    template <TQuickFamily kFamily, TQuickOperator kOperator, int kPushes, TQuickSink kSink, TQuickOperator kTest>
    bool QuickOperation(TQuickRegs& regs, TQuickOp& op, TSimplifiedCode*& next, std::int32_t base, bool counting,
                        bool lean, bool& handOver);
    static void QuickMissed(TQuickOp& op);
    // Runs the unit's global code: from the first instruction up to the first routine prologue.
    bool RunGlobalCode();
    bool HandleScriptRunException(const Exception& e);
    void RecordException(const Exception& e);
    void ClearLastException();
    void ClearStackFrom(std::int32_t first);
    // The run state every run started by the host saves and restores (virtual_machine.cpp).
    class RunScope;
    // What every run by name does first: the host's hook, the halt check, compiling and linking
    // when due, and the runtime error for a name that is no routine.
    void PrepareRun(const UString& name);
    void PrepareRunStack(bool nested);
    void PushArguments(const ScriptValue& input, std::int32_t& count);
    ScriptValue CollectResult(std::int32_t first, std::int32_t count) const;
    // Runs the routine at `entry` with its arguments on the stack; answers what it left above
    // its locals (null, the value, or an array of them).
    ScriptValue RunEntry(TSimplifiedCode* entry, std::int32_t argCount);

    // Stack helpers, checked as Slot is (machine_call.h).
    [[noreturn]] static void StackUnderflow();
    ScriptValue& Local(const TSimplifiedCode* code) { return CheckSlotRead(Slot(FFrame.StackBase + code->vInteger)); }
    ScriptValue& Push() {
        if (FStackTop >= FStackMark) [[unlikely]] RaiseMark(FStackTop);
        return FProcStack[FStackTop++];
    }
    // Makes slots below `end` usable (end may be kStackSize at most).
    void ReserveSlots(std::int32_t end) {
        if (end > FStackMark) [[unlikely]] RaiseMark(end - 1);
    }
    void NeedValues(std::int32_t n) const {
        if (FStackTop < n) [[unlikely]] StackUnderflow();
    }
    ScriptValue& TopValue(std::int32_t depth = 1) { return CheckSlotRead(FProcStack[FStackTop - depth]); }

    // --- handlers ---
    // Each runs one instruction and answers the instruction to run next (`next`, the
    // instruction's successor, unless it jumps). They are named after their operation codes;
    // codes whose handling is the same share one handler (see Step in machine_dispatch.cpp).
    TSimplifiedCode* Prepare(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushLiteral(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushOutput(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushClass(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* Duplicate(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* Duplicate2(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* Drop(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* Swap2(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperConcat(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperSub(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperOr(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperXor(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperMul(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperSlash(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperDiv(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperMod(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperAnd(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperShl(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperShr(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperExp(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperIs(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperNeg(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* OperNot(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* JumpIfFalse(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* JumpIfTrue(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* Jump(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* TestIfFalse(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* TestIfTrue(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreVarRef(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreIdxVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreLiteral(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreVarRefInteger(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreLiteralThrough(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* CopyVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* CopyVarRef(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreInput(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* StoreGlobalIdxVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* CopyGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushIdxVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushVarByRef(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushGlobalVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushGlobalIdxVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* PushGlobalVarByRef(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* VarTest(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* VarTestLiteral(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* VarTestDouble(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* VarTestVar(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* Call(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* Ret(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* ExecFun(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* CallProc(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* CallClassProc(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* TryFinally(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* TryExcept(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* BreakPoint(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* Abort(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* ArrayOf(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* InitArray(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* CastClass(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* WithObject(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* GlobalPrepare(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* SaveStackValue(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* LoadStackValue(TSimplifiedCode* code, TSimplifiedCode* next);
    // The six comparisons; kFuse (the run loops) lets a conditional jump after one take its result.
    template <CompareOp op, bool kFuse>
    TSimplifiedCode* Comparison(TSimplifiedCode* code, TSimplifiedCode* next);
    template <bool kFuse>
    TSimplifiedCode* OperAdd(TSimplifiedCode* code, TSimplifiedCode* next);
    template <bool kFuse>
    TSimplifiedCode* ReadConstant(TSimplifiedCode* code, TSimplifiedCode* next);

    // Slow paths shared by handlers.
    bool ConditionOnTop();
    void WriteThrough(ScriptValue& cell, const ScriptValue& value);
    void TakeCallObject(TSimplifiedCode* code);
    TSimplifiedCode* AppendAndStore(TSimplifiedCode* code);
    TSimplifiedCode* AddOrAppend(TSimplifiedCode* code, TSimplifiedCode* next);
    TSimplifiedCode* AddOtherKinds(TSimplifiedCode* code, TSimplifiedCode* next);
    // Element read and write of the indexed-variable instructions (`count` indexes on the stack).
    void PushElement(const ScriptValue& source, std::int32_t count);
    void StoreElement(ScriptValue& cell, std::int32_t count);
    ScriptValue GetScriptArrayElement(const ScriptValue& x, std::int32_t first, std::int32_t count);
    void SetScriptArrayElement(ScriptValue& cell, std::int32_t first, std::int32_t count);
    void RunBlock(TSimplifiedCode* start, TSimplifiedCode* stopA, TSimplifiedCode* stopB);
    // One try statement is left by the pending jump: continue at its target when this was the
    // last one, else stop the enclosing block loop so that its try handler takes the jump on.
    void LeaveOneTry();
    // An inJump with vByte = n leaves n enclosing try statements: the block loops stop one by
    // one, each try handler finishing its statement (a finally part runs once) before passing
    // the jump outward. Returns nil, which stops the innermost block loop.
    TSimplifiedCode* BeginLeave(TSimplifiedCode* code);
    bool CallDefaultPropertySetter(const ScriptValue& holder, std::int32_t first, std::int32_t p);
    // Registry classes of inPushClass, inCastClass and inCallClassProc are kept in the
    // instruction's literal as the entry's handle.
    static TdiClass* LinkedClass(const TSimplifiedCode* code);
    // Link step: the registry class of a class operand, and the callback of a member reference.
    TdiClass* LinkClass(std::int32_t index, const UString& name);
    void BindMember(TSimplifiedCode* code, bool allowLateBound);
    // Late binding: the runtime error `text` (member name first, then `extra`) at the member's
    // position; the automation object of the call, else nil with `found` telling whether there
    // is a host object; the registry class of that object; the index (and value) array.
    void LateBindingError(std::string_view text, const TSimplifiedCode* code,
                          std::initializer_list<std::string_view> extra = {});
    IAutomationDispatch* LateBoundTarget(const TSimplifiedCode* code, bool method, bool& found);
    // A record wrapper's getter and setter go by the record's name, everything else by the
    // object's script class name.
    enum class LateBoundMember : std::uint8_t { PropertyAccess, MethodCall };
    TdiClass* LateBoundClass(LateBoundMember member);
    void LateBoundIndexedAccess(const TSimplifiedCode* code, const TdiProperty& property, bool write);
    ScriptValue ArrayIndexes(std::int32_t extra) const;
    TdiClass* InstructionClass(TSimplifiedCode* code);
};

}  // namespace dral
