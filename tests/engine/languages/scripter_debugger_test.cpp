// The debugger driven through the scripter on a compiled Pascal unit, with the scripted screen
// giving the commands from inside the paused loop: breakpoints, stepping by line, run to line,
// line breakpoints across recompiles, the scripter's debug events, watches and text run in the
// paused frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/breakpoints.h"
#include "engine/core/code_insight.h"
#include "engine/core/line_breaks.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/value_operations.h"
#include "engine/core/watches.h"
#include "engine/core/engine_errors.h"
#include "engine/languages/scripter_language.h"
#include "engine/languages/scripter_machine.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/scripted_screen.h"

namespace dral {
namespace {

using testing::ScriptedScreen;

// Procedure P on lines 2-5 (line 3 adds the argument to g, line 4 twice the argument through
// the local x); the main block calls P on line 8 and adds 100 on line 9.
constexpr const char* kFixture =
    "var g;\n"
    "procedure P(a); var x;\n"
    "begin g := g + a;\n"
    "  x := a * 2; g := g + x;\n"
    "end;\n"
    "\n"
    "begin g := 0;\n"
    "  P(5);\n"
    "  g := g + 100;\n"
    "end.\n";

class ScripterDebuggerTest : public ::testing::Test {
protected:
    ScriptedScreen screen;
    std::unique_ptr<TdiRarorezo> scripter;
    TdiScript* unit = nullptr;
    std::vector<std::int32_t> pausedAt;
    std::int32_t breakpointStops = 0;
    std::int32_t singleHooks = 0;

    void SetUp() override {
        StartScreenBinding();
        scripter = TdiRarorezo::Create();
        unit = scripter->CurrentScript();
        scripter->OnBreakpointStop = MakeCallback<&ScripterDebuggerTest::CountStop>(this);
        scripter->OnSingleDebugHook = MakeCallback<&ScripterDebuggerTest::CountSingle>(this);
        Load(kFixture);
    }

    void CountStop(TdiCustomScripter&) { ++breakpointStops; }
    void CountCompileError(TdiCustomScripter&, UString&, std::int32_t, std::int32_t, bool&) { ++errorEvents; }
    void CountRuntimeError(TdiCustomScripter&, UString&, std::int32_t, std::int32_t, bool&) { ++errorEvents; }
    std::int32_t errorEvents = 0;
    void CountErrorEvents() {
        scripter->OnCompileError = MakeCallback<&ScripterDebuggerTest::CountCompileError>(this);
        scripter->OnRuntimeError = MakeCallback<&ScripterDebuggerTest::CountRuntimeError>(this);
    }
    TdiRarorezoWatch* Watch(std::string_view expression) {
        TdiRarorezoWatch* watch = scripter->Watches().Add();
        watch->SetExpression(UString::FromUtf8(expression));
        return watch;
    }
    TdiVirtualMachine& Machine() const { return *unit->VirtualMachine(); }
    void CountSingle(TdiCustomScripter&) { ++singleHooks; }

    void Load(const char* text) {
        SetSourceText(*unit, text);
        scripter->Compile();
    }

    // Queues an interface event that notes where the script is paused, then gives a command.
    void Then(std::function<void()> command) {
        screen.events.push_back([this, command] {
            pausedAt.push_back(scripter->DebugExecutionLine());
            command();
        });
    }
    void ThenResume() {
        Then([this] { scripter->SetPaused(false); });
    }
    // Notes the value of g at a pause, then gives the command.
    void ThenWithG(std::vector<std::int64_t>& seen, std::function<void()> command) {
        Then([this, &seen, command] {
            seen.push_back(G());
            command();
        });
    }

    void Run() { scripter->ExecuteSubroutine(UString()); }
    std::int64_t G() const { return VarToInt64(unit->VirtualMachine()->StackSlot(0)); }
};

TEST_F(ScripterDebuggerTest, BreakpointStopsBeforeTheLineAndResumingRunsItOnce) {
    ASSERT_NE(scripter->DebugToggleBreakLine(3), nullptr);
    std::vector<std::int64_t> seen;
    ThenWithG(seen, [this] { scripter->SetPaused(false); });
    Run();
    EXPECT_EQ(pausedAt, std::vector<std::int32_t>{3});
    EXPECT_EQ(seen, std::vector<std::int64_t>{0});
    EXPECT_EQ(G(), 115);
    EXPECT_EQ(breakpointStops, 1);
    EXPECT_GE(singleHooks, 1);
    EXPECT_EQ(scripter->BreakPoints().BreakPointByLine(3)->PassCount(), 1);
    EXPECT_FALSE(scripter->Running());
}

TEST_F(ScripterDebuggerTest, EachPassCountsAndFiresTheStopEvent) {
    Load("var g, i;\nbegin g := 0;\n  for i := 1 to 3 do\n    g := g + i;\nend.\n");
    scripter->DebugToggleBreakLine(4);
    for (int i = 0; i < 3; ++i) ThenResume();
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{4, 4, 4}));
    EXPECT_EQ(breakpointStops, 3);
    EXPECT_EQ(scripter->BreakPoints().BreakPointByLine(4)->PassCount(), 3);
    EXPECT_EQ(G(), 6);
}

TEST_F(ScripterDebuggerTest, StepOverLineFromTheCallStopsOnTheNextLine) {
    scripter->DebugToggleBreakLine(8);
    std::vector<std::int64_t> seen;
    Then([this] { scripter->DebugStepOverLine(); });
    ThenWithG(seen, [this] { scripter->SetPaused(false); });
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{8, 9}));
    EXPECT_EQ(seen, std::vector<std::int64_t>{15});
    EXPECT_EQ(G(), 115);
}

// --- a line that loops on itself, and a breakpoint where a step stopped ---

// Each step over a line that loops on itself is one pass of the loop; the step after the last
// pass leaves the line.
TEST_F(ScripterDebuggerTest, StepOverALineThatLoopsOnItselfStopsOncePerPass) {
    Load("var g, i;\nbegin g := 0;\n  for i := 1 to 3 do g := g + i;\n  g := g * 10;\nend.\n");
    scripter->DebugToggleBreakLine(3);
    std::vector<std::int64_t> seen;
    for (int i = 0; i < 5; ++i) ThenWithG(seen, [this] { scripter->DebugStepOverLine(); });
    ThenResume();
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{3, 3, 3, 3, 4, 5}));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 3, 6, 6}));
    EXPECT_EQ(breakpointStops, 1);
    EXPECT_EQ(G(), 60);
}

// Without a breakpoint on it, a loop on one line: the step comes round to the instruction it
// started from once per pass, and the next step runs one more pass. (A step that waited for
// another line would run all passes at once here; with an endless loop it never returned.)
TEST_F(ScripterDebuggerTest, StepOverALoopOnOneLineReturnsAfterEachPass) {
    Load("var g;\nbegin g := 0;\n  while g < 1000 do g := g + 1;\nend.\n");
    scripter->DebugToggleBreakLine(3);
    std::vector<std::int64_t> seen;
    ThenWithG(seen, [this] {
        scripter->DebugToggleBreakLine(3);
        scripter->DebugStepOverLine();
    });
    for (int i = 0; i < 3; ++i) ThenWithG(seen, [this] { scripter->DebugStepOverLine(); });
    ThenWithG(seen, [this] { scripter->Halt(); });
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{3, 3, 3, 3, 3}));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
}

// Line 9's breakpoint does not hold the run that a step from line 8 stopped there: the next
// step goes on to line 10.
TEST_F(ScripterDebuggerTest, AStepFromABreakpointLineGoesOnPastTheBreakpointItStoppedAt) {
    scripter->DebugToggleBreakLine(8);
    scripter->DebugToggleBreakLine(9);
    std::vector<std::int64_t> seen;
    ThenWithG(seen, [this] { scripter->DebugStepOverLine(); });
    ThenWithG(seen, [this] { scripter->DebugStepOverLine(); });
    ThenWithG(seen, [this] { scripter->SetPaused(false); });
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{8, 9, 10}));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 15, 115}));
    EXPECT_EQ(breakpointStops, 1);
    EXPECT_EQ(scripter->BreakPoints().BreakPointByLine(9)->PassCount(), 0);
    EXPECT_EQ(G(), 115);
}

TEST_F(ScripterDebuggerTest, TraceIntoLineStopsOnTheRoutinesFirstLineAndRunUntilReturnInTheCaller) {
    scripter->DebugToggleBreakLine(8);
    std::vector<std::int32_t> levels;
    Then([this] { scripter->DebugTraceIntoLine(); });
    Then([this, &levels] {
        levels.push_back(unit->VirtualMachine()->DebugStackLevel());
        scripter->DebugRunUntilReturn();
    });
    Then([this, &levels] {
        levels.push_back(unit->VirtualMachine()->DebugStackLevel());
        scripter->SetPaused(false);
    });
    Run();
    ASSERT_EQ(pausedAt.size(), 3u);
    EXPECT_EQ(pausedAt[0], 8);
    EXPECT_EQ(pausedAt[1], 3);
    // Back in the main block, after the call.
    EXPECT_TRUE(pausedAt[2] == 8 || pausedAt[2] == 9) << pausedAt[2];
    EXPECT_EQ(levels[1], levels[0] - 1);  // inside P, then back in the caller
    EXPECT_EQ(G(), 115);
}

TEST_F(ScripterDebuggerTest, RunToLineFromIdleStartsTheMainBlockAndStopsThereOnce) {
    std::vector<std::int64_t> seen;
    ThenWithG(seen, [this] { scripter->SetPaused(false); });
    scripter->DebugRunToLine(9);
    EXPECT_EQ(pausedAt, std::vector<std::int32_t>{9});
    EXPECT_EQ(seen, std::vector<std::int64_t>{15});
    EXPECT_EQ(breakpointStops, 0);
    EXPECT_EQ(unit->Breaks().Count(), 0);
    EXPECT_EQ(G(), 115);
    // A second run does not stop there.
    Run();
    EXPECT_EQ(pausedAt.size(), 1u);
}

TEST_F(ScripterDebuggerTest, LineBreakpointSurvivesARecompile) {
    unit->Breaks().ToggleBreak(3);
    ThenResume();
    Run();
    Load(kFixture);
    ThenResume();
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{3, 3}));
    EXPECT_EQ(breakpointStops, 2);
    // An instruction breakpoint does not survive one.
    unit->Breaks().ToggleBreak(3);
    scripter->DebugToggleBreakLine(4);
    Load(kFixture);
    Run();
    EXPECT_EQ(pausedAt.size(), 2u);
}

TEST_F(ScripterDebuggerTest, ALineBreakpointStopsAfterACompletionList) {
    unit->Breaks().ToggleBreak(3);
    // The editor's text (CR LF line ends): a line typed before the main block's end, the caret
    // after "P".
    std::string text;
    for (const char c : std::string(kFixture)) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    text.insert(text.rfind("end."), "  P\r\n");
    const auto caret = static_cast<std::int32_t>(text.rfind("  P\r\n")) + 4;
    TScripterCodeInsight insight(*unit, UString::FromUtf8(text));
    std::int32_t defaultIndex = 0;
    EXPECT_FALSE(insight.CreateCodeCompletionList(caret, defaultIndex).empty());
    ThenResume();
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(G(), 115);
}

TEST_F(ScripterDebuggerTest, HaltWhilePausedEndsTheRunQuietly) {
    scripter->DebugToggleBreakLine(9);
    Then([this] { scripter->Halt(); });
    EXPECT_NO_THROW(Run());
    EXPECT_EQ(G(), 15);
    EXPECT_FALSE(scripter->Running());
    EXPECT_FALSE(scripter->Paused());
    // The next run is a normal one.
    scripter->DebugToggleBreakLine(9);
    Run();
    EXPECT_EQ(G(), 115);
}

// --- script run by the host while paused ---

// Line 8 uses the paused routine's argument, local and the global g; line 11 the main block's g.
constexpr const char* kNestedRunFixture =
    "var g, s;\n"
    "function Twice(n);\n"
    "begin Result := n * 2;\n"
    "end;\n"
    "procedure Use(t);\n"
    "var k;\n"
    "begin k := t + 'd';\n"
    "  s := k + g;\n"
    "end;\n"
    "begin g := 'abc';\n"
    "  s := g + 'd';\n"
    "end.\n";

struct NestedRunCase {
    const char* name;
    const char* routine;     // what the host runs first ("" = the main block)
    const char* argument;    // its argument (nullptr: none)
    std::int32_t breakLine;  // where it pauses, having called nothing yet
    bool argumentArray;      // the nested run passes its argument in an array
    const char* expectedS;
};
void PrintTo(const NestedRunCase& c, std::ostream* os) { *os << c.name; }

class NestedRunWhilePausedTest : public ScripterDebuggerTest,
                                 public ::testing::WithParamInterface<NestedRunCase> {};

// A routine the host runs from the paused loop starts above everything the paused frame holds,
// also when the paused routine is the one the host started and has called nothing yet (its
// output register then still says 0, the first global's slot): every variable of the paused
// script is as it was when it resumes. The machine is still paused, so the nested run pauses
// too, at its first step, and is resumed from that inner pause.
TEST_P(NestedRunWhilePausedTest, LeavesEverySlotOfThePausedScriptAsItWas) {
    const NestedRunCase& row = GetParam();
    Load(kNestedRunFixture);
    if (*row.routine) Run();  // the globals keep what the main block gave them
    scripter->DebugToggleBreakLine(row.breakLine);
    ScriptValue nested;
    Then([&] {
        std::vector<ScriptValue> before;
        for (std::int32_t i = 0; i < Machine().StackTop(); ++i) before.push_back(Machine().StackSlot(i));
        const UString name = UString::FromLatin1("Twice");
        if (row.argumentArray) {
            const ScriptValue arguments[] = {ScriptValue::Integer(4)};
            nested = scripter->ExecuteSubroutine(name, std::span<const ScriptValue>(arguments));
        } else {
            nested = scripter->ExecuteSubroutine(name, ScriptValue::Integer(4));
        }
        ASSERT_EQ(Machine().StackTop(), static_cast<std::int32_t>(before.size()));
        for (std::int32_t i = 0; i < Machine().StackTop(); ++i) {
            EXPECT_TRUE(ScriptValueEqual(Machine().StackSlot(i), before[i]) ||
                        (Machine().StackSlot(i).IsNull() && before[i].IsNull()))
                << "slot " << i;
        }
        scripter->SetPaused(false);
    });
    ThenResume();  // the nested run's own pause
    const ScriptValue input =
        row.argument ? StringToScriptValue(UString::FromLatin1(row.argument)) : ScriptValue::Null();
    scripter->ExecuteSubroutine(UString::FromLatin1(row.routine), input);
    ASSERT_EQ(pausedAt.size(), 2u);
    EXPECT_EQ(pausedAt[0], row.breakLine);
    EXPECT_EQ(VarToInt64(nested), 8);
    EXPECT_EQ(VarToStr(Machine().StackSlot(1)).ToUtf8(), row.expectedS);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NestedRunWhilePausedTest,
    ::testing::Values(NestedRunCase{"MainBlock", "", nullptr, 11, false, "abcd"},
                      NestedRunCase{"MainBlockArgumentArray", "", nullptr, 11, true, "abcd"},
                      NestedRunCase{"RoutineTheHostStarted", "Use", "x", 8, false, "xdabc"}),
    [](const ::testing::TestParamInfo<NestedRunCase>& info) { return std::string(info.param.name); });

// --- watches ---

TEST_F(ScripterDebuggerTest, WatchesSeeArgumentsLocalsAndGlobalsAndLeaveThePauseAsItWas) {
    scripter->DebugToggleBreakLine(5);
    TdiRarorezoWatch* argument = Watch("a");
    TdiRarorezoWatch* local = Watch("x");
    TdiRarorezoWatch* global = Watch("g");
    TdiRarorezoWatch* sum = Watch("a + x * 10 + g");
    Then([&] {
        const std::int32_t line = scripter->DebugExecutionLine();
        TSimplifiedCode* next = Machine().NextInstruction();
        const std::int32_t top = Machine().StackTop();
        const std::int32_t level = Machine().DebugStackLevel();
        scripter->Watches().EvaluateAll();
        EXPECT_EQ(scripter->DebugExecutionLine(), line);
        EXPECT_EQ(Machine().NextInstruction(), next);
        EXPECT_EQ(Machine().StackTop(), top);
        EXPECT_EQ(Machine().DebugStackLevel(), level);
        EXPECT_TRUE(scripter->Paused());
        scripter->SetPaused(false);
    });
    Run();
    for (TdiRarorezoWatch* watch : {argument, local, global, sum}) {
        EXPECT_EQ(watch->WatchStatus(), wsEvaluated) << watch->Expression().ToUtf8();
    }
    EXPECT_EQ(VarToInt64(argument->LastResult()), 5);
    EXPECT_EQ(VarToInt64(local->LastResult()), 10);
    EXPECT_EQ(VarToInt64(global->LastResult()), 15);
    EXPECT_EQ(VarToInt64(sum->LastResult()), 120);
    EXPECT_EQ(G(), 115);
}

// A watch on a Basic unit is compiled in that unit's dialect and sees its routine's frame.
TEST_F(ScripterDebuggerTest, WatchesEvaluateInABasicUnit) {
    unit = scripter->AddScript(slBasic);
    scripter->SetCurrentScript(unit);
    Load("DIM g\n"
         "SUB P(a)\n"
         "  DIM x\n"
         "  g = g + a\n"
         "  x = a * 2 : g = g + x\n"
         "END SUB\n"
         "g = 0\n"
         "P(5)\n"
         "g = g + 100\n");
    ASSERT_NE(scripter->DebugToggleBreakLine(5), nullptr);
    TdiRarorezoWatch* argument = Watch("a");
    TdiRarorezoWatch* sum = Watch("a * 10 + g");
    Then([&] {
        scripter->Watches().EvaluateAll();
        scripter->SetPaused(false);
    });
    Run();
    ASSERT_EQ(pausedAt, (std::vector<std::int32_t>{5}));
    for (TdiRarorezoWatch* watch : {argument, sum}) {
        EXPECT_EQ(watch->WatchStatus(), wsEvaluated) << watch->Expression().ToUtf8();
    }
    EXPECT_EQ(VarToInt64(argument->LastResult()), 5);
    EXPECT_EQ(VarToInt64(sum->LastResult()), 55);
    EXPECT_EQ(G(), 115);
}

TEST_F(ScripterDebuggerTest, WatchStatusesWithoutARunAndOnFaultyExpressions) {
    CountErrorEvents();
    TdiRarorezoWatch* idle = Watch("g");
    idle->Evaluate();
    EXPECT_EQ(idle->WatchStatus(), wsProcessNotAvailable);

    TdiRarorezoWatch* undeclared = Watch("nothing + 1");
    TdiRarorezoWatch* division = Watch("1 div 0");
    TdiRarorezoWatch* disabled = Watch("g");
    disabled->SetEnabled(false);
    scripter->DebugToggleBreakLine(9);
    Then([this] {
        scripter->Watches().EvaluateAll();
        scripter->SetPaused(false);
    });
    Run();
    EXPECT_EQ(undeclared->WatchStatus(), wsCompileError);
    EXPECT_TRUE(undeclared->LastResult().IsNull());
    EXPECT_EQ(division->WatchStatus(), wsRuntimeError);
    EXPECT_EQ(disabled->WatchStatus(), wsNotEvaluated);
    EXPECT_TRUE(disabled->LastResult().IsNull());
    EXPECT_EQ(idle->WatchStatus(), wsEvaluated);
    EXPECT_EQ(errorEvents, 0);
    EXPECT_EQ(G(), 115);
}

// A watch calling a routine runs it whole: a breakpoint inside neither stops nor counts, an
// armed step waits for the script, and the routine's errors reach only the watch.
TEST_F(ScripterDebuggerTest, WatchCallingARoutineDoesNotPauseOrReportErrors) {
    Load("var g;\n"
         "function Twice(n);\n"
         "begin Result := n * 2;\n"
         "end;\n"
         "function Fail(n);\n"
         "begin Result := n div 0;\n"
         "end;\n"
         "begin g := 0;\n"
         "  g := Twice(4);\n"
         "  g := g + 1;\n"
         "end.\n");
    CountErrorEvents();
    scripter->DebugToggleBreakLine(3);
    scripter->DebugToggleBreakLine(8);
    TdiRarorezoWatch* twice = Watch("Twice(3)");
    TdiRarorezoWatch* fail = Watch("Fail(1)");
    Then([this] { scripter->DebugStepOverLine(); });  // at 8: a step over line 8 is armed
    Then([this] {
        // At 9: the watch's call passes the breakpoint on line 3 without stopping.
        scripter->Watches().EvaluateAll();
        scripter->DebugToggleBreakLine(3);
        scripter->DebugStepOverLine();
    });
    ThenResume();  // at 10
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{8, 9, 10}));
    EXPECT_EQ(breakpointStops, 1);
    EXPECT_EQ(twice->WatchStatus(), wsEvaluated);
    EXPECT_EQ(VarToInt64(twice->LastResult()), 6);
    EXPECT_EQ(fail->WatchStatus(), wsRuntimeError);
    EXPECT_EQ(errorEvents, 0);
    EXPECT_EQ(G(), 9);
}

// The watch's main block stands for the paused routine; calling that routine by name runs the
// routine itself (it used to run the watch again, recursing until the stack overflowed).
TEST_F(ScripterDebuggerTest, WatchCallingThePausedRoutineRunsTheRoutine) {
    Load("var g;\n"
         "function Twice(n);\n"
         "begin Result := n * 2;\n"
         "end;\n"
         "begin g := Twice(4);\n"
         "end.\n");
    scripter->DebugToggleBreakLine(3);
    TdiRarorezoWatch* call = Watch("Twice(5) + n");
    Then([this] {
        scripter->Watches().EvaluateAll();
        scripter->SetPaused(false);
    });
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(call->WatchStatus(), wsEvaluated);
    EXPECT_EQ(VarToInt64(call->LastResult()), 14);
    EXPECT_EQ(G(), 8);
}

TEST_F(ScripterDebuggerTest, InProcessExecuteAssigningALocalPersists) {
    scripter->DebugToggleBreakLine(4);
    Then([this] {
        EXPECT_TRUE(scripter->InProcessExecute(UString::FromLatin1("begin a := 7; x := 100; end.")));
        EXPECT_EQ(scripter->DebugExecutionLine(), 4);
        scripter->SetPaused(false);
    });
    Run();
    EXPECT_EQ(G(), 5 + 14 + 100);
    EXPECT_EQ(scripter->Scripts().Count(), 1);  // the text's unit is gone
    try {
        unit->VirtualMachine()->InProcessExecute(UString::FromLatin1("begin g := 1; end."));
        ADD_FAILURE() << "no exception";
    } catch (const EdiInternalError& e) {
        EXPECT_NE(e.Message().ToUtf8().find("Script is not running for debug"), std::string::npos);
    }
}

// A host callback that runs text in the frame (the system library's interpreting routine) has
// its result waiting in the frame's output slot, right where the text's own variables go; and a
// variable the text declares must not take the slot of a running frame (declared as a global it
// landed on the main block's first slot).
TEST_F(ScripterDebuggerTest, TextRunInTheFrameKeepsOtherSlotsAndThePendingHostResult) {
    scripter->DebugToggleBreakLine(4);
    Then([this] {
        const std::int32_t output = Machine().Frame().OutputBase;
        Machine().SetStackSlot(output, ScriptValue::Integer(42));
        std::vector<ScriptValue> before;
        for (std::int32_t i = 0; i < Machine().StackTop(); ++i) before.push_back(Machine().StackSlot(i));
        scripter->InProcessExecute(UString::FromLatin1("var t; begin t := 1; x := t; end."));
        // Only x changed: the text's own variable t took none of the running frames' slots.
        const std::int32_t xSlot = Machine().Frame().StackBase;
        ASSERT_EQ(Machine().StackTop(), static_cast<std::int32_t>(before.size()));
        for (std::int32_t i = 0; i < Machine().StackTop(); ++i) {
            if (i == xSlot) continue;
            EXPECT_TRUE(ScriptValueEqual(Machine().StackSlot(i), before[i]) ||
                        (Machine().StackSlot(i).IsNull() && before[i].IsNull()))
                << "slot " << i;
        }
        EXPECT_EQ(VarToInt64(Machine().StackSlot(xSlot)), 1);
        EXPECT_EQ(VarToInt64(Machine().StackSlot(output)), 42);
        scripter->SetPaused(false);
    });
    Run();
    EXPECT_EQ(G(), 115);
}

TEST_F(ScripterDebuggerTest, MachineWatchesCompileOnceAndReportChanges) {
    TdiDebugWatch* watch = Machine().DebugWatches().Add();
    watch->SetExpression(UString::FromLatin1("g"));
    watch->SetAlwaysCompile(false);
    watch->CompileAndEvaluate();
    EXPECT_EQ(watch->WatchStatus(), wsCompileError);
    watch->Evaluate();
    EXPECT_EQ(watch->WatchStatus(), wsRuntimeError);

    watch->Reset();
    scripter->DebugToggleBreakLine(4);
    scripter->DebugToggleBreakLine(9);
    std::vector<bool> changed;
    std::vector<std::int64_t> values;
    auto look = [&] {
        watch->FullEvaluate();
        EXPECT_EQ(watch->WatchStatus(), wsEvaluated);
        values.push_back(VarToInt64(watch->LastResult()));
        changed.push_back(watch->ResultChanged());
    };
    Then([&] {
        look();
        look();  // run again without a compile: same value
        scripter->SetPaused(false);
    });
    Then([&] {
        look();
        scripter->SetPaused(false);
    });
    Run();
    EXPECT_EQ(values, (std::vector<std::int64_t>{5, 5, 15}));
    EXPECT_EQ(changed, (std::vector<bool>{true, false, true}));

    // The kind alone counts as a change.
    watch->SetLastResult(ScriptValue::Integer(1));
    watch->SetLastResult(StringToScriptValue(UString::FromLatin1("1")));
    EXPECT_TRUE(watch->ResultChanged());
}

}  // namespace
}  // namespace dral
