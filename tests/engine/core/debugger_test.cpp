// Instruction and line breakpoints, stepping by instruction and by line, run-to commands and the
// periodic yield hook, on a hand-built unit: procedure P on lines 2-5 (its body adds 1 to the
// global g on line 3), the main block calls P on line 8 and sets h on line 9.
#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/breakpoints.h"
#include "engine/core/line_breaks.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;
using Command = std::function<void(TdiVirtualMachine&)>;

// Plays the host: each pass of the paused loop takes the next scripted command. A pause with no
// command left fails the test and halts, so a wrong pause never blocks.
struct ScriptedHost : TdiMachineHost {
    TdiVirtualMachine* machine = nullptr;
    std::deque<Command> commands;
    std::vector<std::int32_t> pausedAt;  // DebugExecutionLine at every pass
    std::int32_t singleHooks = 0;
    std::int32_t breakpointStops = 0;

    bool DoDebugHook(TdiVirtualMachine& m) override {
        pausedAt.push_back(m.DebugExecutionLine());
        if (commands.empty()) {
            ADD_FAILURE() << "paused at line " << m.DebugExecutionLine() << " with no command left";
            m.Halt();
            return true;
        }
        Command command = std::move(commands.front());
        commands.pop_front();
        command(m);
        return true;
    }
    void SingleDebugHook(TdiVirtualMachine&) override { ++singleHooks; }
    void DoBreakpointStop(TdiVirtualMachine&) override { ++breakpointStops; }
    void SetPaused(bool) override {}
    void SetRunning(TdiVirtualMachine& m, bool value) override { m.SetRunning(value); }
};

const Command Resume = [](TdiVirtualMachine& m) { m.SetPaused(false); };

TSimplifiedCode& At(TSimplifiedCode& code, std::int32_t line) {
    code.vDebugInfo = PackSourcePosition(line, 1);
    return code;
}

// Fixture that builds the unit once per test and attaches a ScriptedHost, so each test only sets
// breakpoints and queues the commands to play at each pause.
class DebuggerTest : public ::testing::Test {
protected:
    // The host outlives the machine, which tells it when it goes.
    ScriptedHost host;
    // Declared before a and machine because both bind to it in their member initializers, which
    // run in declaration order.
    ScriptCode code;
    CodeAssembler a{code};
    TdiVirtualMachine machine{code};

    // Build links the code before the host is attached, so the machine already knows its entry
    // points when the first command could reach it.
    void SetUp() override {
        Build();
        host.machine = &machine;
        machine.SetHost(&host);
    }

    // Globals g (0, starts at 0) and h (1); they keep their values between runs.
    void Build() {
        At(a.Op(inGlobalPrepare, 2), 1);
        At(a.Int(0), 1);
        At(a.Op(inStoreGlobalVar, 0), 1);
        At(a.Prepare("Main", 0), 7);
        At(a.Call("P", 0), 8);
        At(a.Int(9), 9);
        At(a.Op(inStoreGlobalVar, 1), 9);
        At(a.Op(inRet), 10);
        At(a.Prepare("P", 1), 2);
        At(a.Op(inPushGlobalVar, 0), 3);
        At(a.Int(1), 3);
        At(a.Op(inOperAdd), 3);
        At(a.Op(inStoreGlobalVar, 0), 3);
        At(a.Int(4), 4);
        At(a.Op(inStoreVar, 0), 4);
        At(a.Op(inRet), 5);
        // Loop: three passes over line 22.
        At(a.Prepare("Loop", 1), 20);
        // The counter i starts at 0; the fused store takes its value from the operand cell, not
        // from the stack.
        At(a.Op(inStoreVarInteger, 0), 21).SetInt64(0);
        a.Label("loop");
        At(a.Op(inPushVar, 0), 21);
        At(a.Int(3), 21);
        At(a.Op(inOperLess), 21);
        At(a.To(inJumpIfFalse, "done"), 21);
        At(a.Op(inPushGlobalVar, 0), 22);
        At(a.Int(1), 22);
        At(a.Op(inOperAdd), 22);
        At(a.Op(inStoreGlobalVar, 0), 22);
        At(a.Op(inPushVar, 0), 23);
        At(a.Int(1), 23);
        At(a.Op(inOperAdd), 23);
        At(a.Op(inStoreVar, 0), 23);
        At(a.To(inJump, "loop"), 23);
        a.Label("done");
        At(a.Op(inRet), 24);
        // Finish resolves the labels, and SolveAbsoluteAddressing then binds the jump and call
        // targets before any breakpoint is set on them.
        a.Finish();
        machine.SolveAbsoluteAddressing();
        code.ExpandDebugInfo(false);
    }

    // Globals g and h have indexes 0 and 1, read here from the stack slots of the same numbers.
    std::int64_t G() const { return VarToInt64(machine.StackSlot(0)); }
    std::int64_t H() const { return VarToInt64(machine.StackSlot(1)); }
};

// Every field of every instruction, in list order.
struct Snapshot {
    struct Fields {
        TInstruction op;
        std::uint8_t byte;
        std::int16_t smallInt;
        std::int32_t integer, integer1, debugInfo;
        TSimplifiedCode *next, *pointer2, *routineTarget;
        void* pointer;
        std::uint64_t cell;
        TMachineProc proc;
        std::int64_t save2;
        UString string, string2, literal;
        bool operator==(const Fields&) const = default;
    };
    std::vector<Fields> fields;
    explicit Snapshot(const ScriptCode& code) {
        for (TSimplifiedCode* c = code.FirstInstruction(); c; c = c->Next) {
            // The literal is held as its text, so two snapshots compare it through VarToStr.
            fields.push_back({c->OpCode, c->vByte, c->vSmallInt, c->vInteger, c->vInteger1, c->vDebugInfo,
                              c->Next, c->vPointer2(), c->RoutineTarget(), c->vPointer, c->Cell, c->vProc(),
                              c->vSave2(), c->vString, c->vString2(), VarToStr(c->Literal)});
        }
    }
    bool operator==(const Snapshot&) const = default;
};

TEST_F(DebuggerTest, ToggleTwiceLeavesEveryInstructionFieldAsItWas) {
    const Snapshot before(code);
    TSimplifiedCode* line3 = machine.DebugToggleBreakLine(3);
    ASSERT_NE(line3, nullptr);
    EXPECT_EQ(line3->OpCode, inBreakPoint);
    EXPECT_FALSE(Snapshot(code) == before);
    EXPECT_EQ(machine.DebugToggleBreakLine(3), line3);
    EXPECT_TRUE(Snapshot(code) == before);
    EXPECT_EQ(machine.BreakPoints().Count(), 0);
}

TEST_F(DebuggerTest, BreakpointStopsBeforeTheLineAndResumingRunsItOnce) {
    // The toggle returns false when it sets a breakpoint and true when it removes one.
    EXPECT_FALSE(machine.DebugToggleBreakPoint(machine.InstructionByLine(3)));
    std::int64_t gWhilePaused = -1;
    host.commands = {[&](TdiVirtualMachine& m) {
        gWhilePaused = G();
        m.SetPaused(false);
    }};
    machine.Execute();
    EXPECT_EQ(host.pausedAt, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(gWhilePaused, 0);
    EXPECT_EQ(G(), 1);
    EXPECT_EQ(H(), 9);
    EXPECT_EQ(machine.BreakPoints().GetItem(0)->PassCount(), 1);
    EXPECT_EQ(host.breakpointStops, 1);
}

TEST_F(DebuggerTest, PassCountCountsEveryStopOfALoop) {
    machine.DebugToggleBreakLine(22);
    std::vector<std::int64_t> seen;
    Command record = [&](TdiVirtualMachine& m) {
        seen.push_back(G());
        m.SetPaused(false);
    };
    host.commands = {record, record, record};
    machine.ExecuteSubroutine(U("Loop"));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));  // each stop comes before the addition
    EXPECT_EQ(machine.BreakPoints().GetItem(0)->PassCount(), 3);
    EXPECT_EQ(host.breakpointStops, 3);
}

// The conditional jump after a comparison stops at its breakpoint on every test of the loop.
TEST_F(DebuggerTest, BreakpointOnTheJumpAfterAComparisonStopsAtEveryTest) {
    TSimplifiedCode* jump = nullptr;
    for (TSimplifiedCode* c = code.FirstInstruction(); c; c = c->Next) {
        if (c->OpCode == inJumpIfFalse) jump = c;
    }
    ASSERT_NE(jump, nullptr);
    EXPECT_FALSE(machine.DebugToggleBreakPoint(jump));
    std::vector<std::int64_t> seen;
    Command record = [&](TdiVirtualMachine& m) {
        seen.push_back(G());
        m.SetPaused(false);
    };
    // Four commands for four tests: g is 0, 1 and 2 at the tests that continue, then 3 at the one
    // that leaves the loop.
    host.commands = {record, record, record, record};
    machine.ExecuteSubroutine(U("Loop"));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(host.breakpointStops, 4);
}

TEST_F(DebuggerTest, BreakpointsShareOneInstructionAndGoInAnyOrder) {
    const Snapshot before(code);
    TSimplifiedCode* target = machine.InstructionByLine(22);
    auto& points = machine.BreakPoints();
    // A normal and a temporary breakpoint on one instruction share one saved original, so deleting
    // the older first must leave the instruction patched until the last one goes.
    TdiScriptBreakPoint* first = points.InsertNormalBreak(target);
    TdiScriptBreakPoint* second = points.InsertTempBreak(target);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->OriginalInst(), second->OriginalInst());
    points.Delete(first);  // the older one first
    EXPECT_EQ(target->OpCode, inBreakPoint);
    points.Delete(second);
    EXPECT_TRUE(Snapshot(code) == before);
}

TEST_F(DebuggerTest, ToggleOnAnInstructionWithOnlyATemporaryBreakAddsAndRemovesTheNormalOne) {
    const Snapshot before(code);
    TSimplifiedCode* target = machine.InstructionByLine(22);
    TdiScriptBreakPoint* temporary = machine.BreakPoints().InsertTempBreak(target);
    // With only a temporary break present, the toggle treats the instruction as having no
    // breakpoint: it adds a normal one and later removes only that one.
    EXPECT_FALSE(machine.DebugToggleBreakPoint(target));  // set one
    EXPECT_EQ(machine.BreakPoints().BreakPointsAt(target).size(), 2u);
    EXPECT_TRUE(machine.DebugToggleBreakPoint(target));  // removed the normal one
    EXPECT_EQ(machine.BreakPoints().BreakPointsAt(target),
              (std::vector<TdiScriptBreakPoint*>{temporary}));
    machine.BreakPoints().Delete(temporary);
    EXPECT_TRUE(Snapshot(code) == before);
}

TEST_F(DebuggerTest, PrologueBreakGoesToTheFirstInstructionOnlyOnTheSameLine) {
    TSimplifiedCode* prologue = code.FindEntryPoint(U("Loop"));
    ASSERT_NE(prologue, nullptr);
    // P's prologue is on line 2, its body starts on line 3: nothing is set, nothing patched.
    const Snapshot before(code);
    EXPECT_EQ(machine.BreakPoints().InsertTempBreak(code.FindEntryPoint(U("P"))), nullptr);
    EXPECT_EQ(machine.BreakPoints().Count(), 0);
    EXPECT_TRUE(Snapshot(code) == before);
    // On the same line it lands on the next instruction.
    At(*prologue, 21);
    TdiScriptBreakPoint* point = machine.BreakPoints().InsertNormalBreak(prologue);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->BreakInst(), prologue->Next);
    EXPECT_EQ(prologue->OpCode, inPrepare);
}

TEST_F(DebuggerTest, DeletingTheBreakpointWhilePausedOnItsCopyRunsTheRestoredInstruction) {
    machine.DebugToggleBreakLine(3);
    host.commands = {[&](TdiVirtualMachine& m) {
        m.DebugToggleBreakLine(3);  // removed while the next instruction is its saved copy
        // After the removal the next instruction is the restored one in the list, so the push of g
        // runs once, not the copy.
        EXPECT_EQ(m.NextInstruction(), m.InstructionByLine(3));
        EXPECT_EQ(m.NextInstruction()->OpCode, inPushGlobalVar);
        m.SetPaused(false);
    }};
    machine.Execute();
    EXPECT_EQ(host.pausedAt.size(), 1u);
}

TEST_F(DebuggerTest, RunToPointNeverReachedIsDroppedWhenTheRunEnds) {
    const Snapshot before(code);
    // The run-to runs the unit from the start.
    machine.DebugRunToPoint(machine.InstructionByLine(22));  // Loop is never called by Main
    EXPECT_TRUE(host.pausedAt.empty());
    EXPECT_EQ(machine.BreakPoints().Count(), 0);
    EXPECT_TRUE(Snapshot(code) == before);
    machine.ExecuteSubroutine(U("Loop"));
    EXPECT_TRUE(host.pausedAt.empty());
}

// A run-to stop pauses once but does not count as a breakpoint stop, and its breakpoint is freed
// afterwards.
TEST_F(DebuggerTest, RunToPointStopsOnceAndFreesItself) {
    host.commands = {Resume};
    machine.DebugRunToPoint(machine.InstructionByLine(9));
    EXPECT_EQ(host.pausedAt, (std::vector<std::int32_t>{9}));
    EXPECT_EQ(host.breakpointStops, 0);
    EXPECT_EQ(machine.BreakPoints().Count(), 0);
}

TEST_F(DebuggerTest, RunToLineFromIdleStopsOnceWithoutABreakpointStop) {
    host.commands = {[&](TdiVirtualMachine& m) {
        EXPECT_EQ(code.Breaks().Count(), 0);  // the line breakpoint is gone once it stopped
        m.SetPaused(false);
    }};
    machine.DebugRunToLine(9);
    EXPECT_EQ(host.pausedAt, (std::vector<std::int32_t>{9}));
    EXPECT_EQ(host.breakpointStops, 0);
    machine.Execute();  // a second run does not stop there
    EXPECT_EQ(host.pausedAt.size(), 1u);
    // A run-to-line that is never reached does not outlive its run either.
    machine.DebugRunToLine(22);
    EXPECT_EQ(code.Breaks().Count(), 0);
    EXPECT_EQ(machine.BreakPoints().Count(), 0);
}

// One row: a breakpoint on breakLine gives the first pause, command is given there, and the second
// pause must fall on expectedLine.
struct StepCase {
    const char* name;
    std::int32_t breakLine;
    Command command;
    std::int32_t expectedLine;
};
// Lets gtest print a row by its name and its two lines.
void PrintTo(const StepCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.breakLine, row.expectedLine);
}

class SteppingTest : public DebuggerTest, public ::testing::WithParamInterface<StepCase> {};

// Exactly two pauses: the breakpoint and wherever the command leads. Resume then lets the run
// finish.
TEST_P(SteppingTest, StopsWhereTheCommandLeads) {
    const StepCase& step = GetParam();
    machine.DebugToggleBreakLine(step.breakLine);
    host.commands = {step.command, Resume};
    machine.Execute();
    ASSERT_EQ(host.pausedAt.size(), 2u);
    EXPECT_EQ(host.pausedAt[0], step.breakLine);
    EXPECT_EQ(host.pausedAt[1], step.expectedLine);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SteppingTest,
    ::testing::Values(
        StepCase{"StepOverLine", 8, [](TdiVirtualMachine& m) { m.DebugStepOverLine(); }, 9},
        StepCase{"TraceIntoLine", 8, [](TdiVirtualMachine& m) { m.DebugTraceIntoLine(); }, 3},
        StepCase{"RunUntilReturn", 3, [](TdiVirtualMachine& m) { m.DebugRunUntilReturn(); }, 9},
        StepCase{"TraceIntoLineInsideP", 3, [](TdiVirtualMachine& m) { m.DebugTraceIntoLine(); }, 4},
        // By instruction: the call on line 8 stops at P's first instruction or after the call.
        StepCase{"TraceInto", 8, [](TdiVirtualMachine& m) { m.DebugTraceInto(); }, 3},
        StepCase{"StepOver", 8, [](TdiVirtualMachine& m) { m.DebugStepOver(); }, 9}),
    RowName());

// A breakpoint on the instruction the machine stands at does not stop it again there: a step that
// stopped on a breakpoint's line goes on past it, and a step by instruction runs the
// instruction's own operation.
struct ResumeCase {
    const char* name;
    Command second;  // given while paused on line 4, which the first step by line reached
    std::vector<std::int32_t> pausedAt;
    TInstruction nextAtLastPause;
};
void PrintTo(const ResumeCase& row, std::ostream* os) { PrintRow(os, row.name); }

class ResumeAtABreakpointTest : public DebuggerTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeAtABreakpointTest, DoesNotStopTwiceWithoutProgress) {
    const ResumeCase& row = GetParam();
    machine.DebugToggleBreakLine(3);
    machine.DebugToggleBreakLine(4);
    // Set by the last command to the opcode the machine would run next.
    TInstruction next = inPrepare;
    host.commands = {[](TdiVirtualMachine& m) { m.DebugStepOverLine(); }, row.second,
                     [&](TdiVirtualMachine& m) {
                         next = m.NextInstruction()->OpCode;
                         m.SetPaused(false);
                     }};
    machine.Execute();
    EXPECT_EQ(host.pausedAt, row.pausedAt);
    EXPECT_EQ(next, row.nextAtLastPause);
    EXPECT_EQ(host.breakpointStops, 1) << "only line 3's breakpoint stopped the run";
    EXPECT_EQ(G(), 1);
    EXPECT_EQ(H(), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ResumeAtABreakpointTest,
    ::testing::Values(ResumeCase{"StepOverLine", [](TdiVirtualMachine& m) { m.DebugStepOverLine(); },
                                 {3, 4, 5}, inRet},
                      ResumeCase{"TraceIntoLine", [](TdiVirtualMachine& m) { m.DebugTraceIntoLine(); },
                                 {3, 4, 5}, inRet},
                      ResumeCase{"StepOver", [](TdiVirtualMachine& m) { m.DebugStepOver(); }, {3, 4, 4},
                                 inStoreVar},
                      ResumeCase{"TraceInto", [](TdiVirtualMachine& m) { m.DebugTraceInto(); }, {3, 4, 4},
                                 inStoreVar}),
    RowName());

// The breakpoint still stops the run the next time the instruction comes round.
TEST_F(DebuggerTest, ABreakpointPassedOnResumingStopsAtTheNextPass) {
    TSimplifiedCode* test = machine.InstructionByLine(21)->Next;  // the loop's first test
    machine.DebugToggleBreakLine(21);
    machine.DebugToggleBreakPoint(test);
    // One step and four resumes: the step stops at the test, and each resume after it ends at the
    // test's breakpoint on a later pass, or at the end of the run.
    host.commands = {[](TdiVirtualMachine& m) { m.DebugStepOver(); }, Resume, Resume, Resume, Resume};
    machine.ExecuteSubroutine(U("Loop"));
    // Line 21's breakpoint, the step onto the test (patched), then the test's breakpoint at
    // each later pass: not at the test the step stopped before.
    EXPECT_EQ(host.pausedAt, (std::vector<std::int32_t>{21, 21, 21, 21, 21}));
    EXPECT_EQ(host.breakpointStops, 4);
    EXPECT_EQ(G(), 3);
}

// Loop's lines 21 to 23 written as one line: a step over that line stops once per pass, at the
// instruction it started from, and leaves it when the loop ends.
TEST_F(DebuggerTest, StepOverALineThatLoopsOnItselfStopsOncePerPass) {
    TSimplifiedCode* entry = code.FindEntryPoint(U("Loop"));
    for (TSimplifiedCode* c = entry->Next; c && c->OpCode != inRet; c = c->Next) At(*c, 22);
    machine.DebugToggleBreakLine(22);
    std::vector<std::int64_t> seen;
    Command step = [&](TdiVirtualMachine& m) {
        seen.push_back(G());
        m.DebugStepOverLine();
    };
    host.commands = {step, step, step, step, Resume};
    machine.ExecuteSubroutine(U("Loop"));
    EXPECT_EQ(host.pausedAt, (std::vector<std::int32_t>{22, 22, 22, 22, 24}));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(G(), 3);
}

TEST_F(DebuggerTest, RunToLineWhilePausedContinuesToThatLine) {
    machine.DebugToggleBreakLine(8);
    host.commands = {[](TdiVirtualMachine& m) { m.DebugRunToLine(4); }, Resume};
    machine.Execute();
    EXPECT_EQ(host.pausedAt, (std::vector<std::int32_t>{8, 4}));
    EXPECT_EQ(host.breakpointStops, 1);
}

TEST_F(DebuggerTest, HaltWhilePausedEndsTheRunWithoutAnError) {
    // Halting while paused ends the run without throwing, and leaves the machine neither running,
    // paused nor halted.
    machine.DebugToggleBreakLine(3);
    host.commands = {[](TdiVirtualMachine& m) { m.Halt(); }};
    EXPECT_NO_THROW(machine.Execute());
    EXPECT_EQ(host.pausedAt.size(), 1u);
    EXPECT_FALSE(machine.Running());
    EXPECT_FALSE(machine.Paused());
    EXPECT_FALSE(machine.Halted());
}

// No run is in progress, so each of the five commands only calls SingleDebugHook.
TEST_F(DebuggerTest, CommandsWhileNotPausedChangeNothingButFireTheSingleHook) {
    const Snapshot before(code);
    machine.DebugTraceInto();
    machine.DebugStepOver();
    machine.DebugStepOverLine();
    machine.DebugTraceIntoLine();
    machine.DebugRunUntilReturn();
    EXPECT_EQ(host.singleHooks, 5);
    EXPECT_FALSE(machine.Paused());
    EXPECT_TRUE(Snapshot(code) == before);
}

TEST_F(DebuggerTest, LineBreakpointSurvivesARebuildOfTheCode) {
    code.Breaks().ToggleBreak(22);
    EXPECT_EQ(machine.InstructionByLine(22)->OpCode, inBreakPoint);
    // The machine is cleared and the code and labels emptied, so Build starts from an empty list;
    // the line breakpoint stays, holding no instruction.
    machine.Clear();
    code.DisposeCode();
    code.ClearLabelSpecs();
    EXPECT_EQ(code.Breaks().GetItem(0)->BreakList().size(), 0u);
    Build();
    code.Breaks().UpdateAll();
    host.commands = {Resume, Resume, Resume};
    machine.ExecuteSubroutine(U("Loop"));
    EXPECT_EQ(host.pausedAt, (std::vector<std::int32_t>{22, 22, 22}));
    code.Breaks().ToggleBreak(22);
    EXPECT_EQ(code.Breaks().Count(), 0);
    EXPECT_EQ(machine.BreakPoints().Count(), 0);
}

// --- periodic yield ---

class YieldTest : public ::testing::Test {
protected:
    ScriptCode code;
    CodeAssembler a{code};
    TdiVirtualMachine machine{code};
    std::int32_t calls = 0;
    std::function<void(TdiVirtualMachine&)> onYield;

    // Static entry for the yield hook: self is the test given with the hook, and each call is
    // counted before onYield runs.
    static void Hook(void* self, TdiMachineCall& call) {
        auto* test = static_cast<YieldTest*>(self);
        ++test->calls;
        if (test->onYield) test->onYield(call.Machine());
    }

    // while True do ;
    void EndlessLoop() {
        // The loop pushes constant 0, drops it and jumps back, so only the hook or the host can
        // end it.
        a.Prepare("Main", 0);
        a.Label("top");
        a.Const(0);
        a.Op(inDrop, 1);
        a.To(inJump, "top");
        a.Finish();
    }
};

TEST_F(YieldTest, HaltFromTheHookEndsAnEndlessLoop) {
    EndlessLoop();
    // A zero minimum interval, so the interval never holds the hook back.
    machine.SetYieldHook({&Hook, this}, 100, std::chrono::milliseconds(0));
    onYield = [&](TdiVirtualMachine& m) {
        // The fifth call halts, so Execute returns normally with exactly five calls counted.
        if (calls == 5) m.Halt();
    };
    EXPECT_NO_THROW(machine.Execute());
    EXPECT_EQ(calls, 5);
}

TEST_F(YieldTest, PauseFromTheHookEntersThePausedLoop) {
    EndlessLoop();
    ScriptedHost host;
    host.machine = &machine;
    machine.SetHost(&host);
    host.commands = {[](TdiVirtualMachine& m) { m.Halt(); }};
    machine.SetYieldHook({&Hook, this}, 100, std::chrono::milliseconds(0));
    // Pausing from the hook enters the paused loop, whose only command halts the run after one
    // call.
    onYield = [&](TdiVirtualMachine& m) { m.SetPaused(true); };
    machine.Execute();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(host.pausedAt.size(), 1u);
    // The host is a local that goes before the machine, so it is detached first.
    machine.SetHost(nullptr);
}

// An endless counting loop on line 2, in fused operations while nothing else is due.
class QuickLoopTest : public YieldTest {
protected:
    // Declared in the derived class, so it is destroyed before the base's machine; TearDown
    // detaches it first.
    ScriptedHost host;
    TSimplifiedCode* counter = nullptr;

    void SetUp() override {
        At(a.Prepare("Main", 1), 1);
        At(a.Op(inStoreVarInteger, 0), 1).SetInt64(0);
        a.Label("top");
        // The loop's first instruction, kept so the hook can put a breakpoint on it.
        counter = &At(a.Op(inPushVar, 0), 2);
        At(a.Int(1), 2);
        At(a.Op(inOperAdd), 2);
        At(a.Op(inStoreVar, 0), 2);
        At(a.To(inJump, "top"), 2);
        a.Finish();
        machine.SolveAbsoluteAddressing();
        code.ExpandDebugInfo(false);
        host.machine = &machine;
        machine.SetHost(&host);
        host.commands = {[](TdiVirtualMachine& m) { m.Halt(); }};
        machine.SetYieldHook({&Hook, this}, 100, std::chrono::milliseconds(0));
    }
    void TearDown() override { machine.SetHost(nullptr); }
};

TEST_F(QuickLoopTest, BreakpointSetFromTheHookStopsThereAtOnce) {
    onYield = [&](TdiVirtualMachine& m) {
        if (calls == 3) m.DebugToggleBreakPoint(counter);
    };
    machine.Execute();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(host.pausedAt, std::vector<std::int32_t>{2});
    EXPECT_EQ(host.breakpointStops, 1);
}

TEST_F(QuickLoopTest, PauseFromTheHookStopsTheLoop) {
    onYield = [&](TdiVirtualMachine& m) { m.SetPaused(true); };
    machine.Execute();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(host.pausedAt, std::vector<std::int32_t>{2});
}

// 100000 passes with a one-hour minimum interval: the hook never fires, and after it is cleared
// with an empty hook a second run calls nothing either.
TEST_F(YieldTest, HookWaitsForTheMinimumInterval) {
    a.Prepare("Main", 1);
    At(a.Op(inStoreVarInteger, 0), 1).SetInt64(0);
    a.Label("loop");
    a.Op(inPushVar, 0);
    a.Int(100000);
    a.Op(inOperLess);
    a.To(inJumpIfFalse, "done");
    a.Op(inPushVar, 0);
    a.Int(1);
    a.Op(inOperAdd);
    a.Op(inStoreVar, 0);
    a.To(inJump, "loop");
    a.Label("done");
    a.Op(inRet);
    a.Finish();
    machine.SetYieldHook({&Hook, this}, 1, std::chrono::hours(1));
    machine.Execute();
    EXPECT_EQ(calls, 0);
    machine.SetYieldHook({});
    machine.Execute();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace dral
