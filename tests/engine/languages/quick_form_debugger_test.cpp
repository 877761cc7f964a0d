// The debugger and error scenarios with the quick form on and off: each scenario records what a
// host sees (every pause's line, debug stack level, exec-hook count and watch values, the run's
// result or error text and position, the exec-hook count at the end) and both records must be
// the same. Calls in recursion, stepping into and out of them, breakpoints set and cleared while
// paused, halts and errors deep in the call chain are the cases where running calls in place
// could differ from nested activations.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/core/watches.h"
#include "engine/languages/scripter_language.h"
#include "engine/languages/scripter_machine.h"
#include "platform/exception.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/scripted_screen.h"

namespace dral {
namespace {

using testing::ScriptedScreen;

// Line numbers below are the ones the scenarios name.
constexpr const char* kSource =
    "var g;\n"                                         // 1
    "function Fib(n);\n"                               // 2
    "begin\n"                                          // 3
    "  if n < 2 then Result := n\n"                    // 4
    "  else Result := Fib(n - 1) + Fib(n - 2);\n"      // 5
    "end;\n"                                           // 6
    "function Deep(n); var z;\n"                       // 7
    "begin z := 0;\n"                                  // 8
    "  if n = 0 then Result := 10 div z\n"             // 9
    "  else Result := Deep(n - 1) + 1;\n"              // 10
    "end;\n"                                           // 11
    "procedure Count(k); var i;\n"                     // 12
    "begin for i := 1 to k do g := g + Fib(i mod 5);\n"  // 13
    "end;\n"                                           // 14
    "function Guarded(n);\n"                           // 15
    "begin try Result := Deep(n); except\n"            // 16
    "  Result := Fib(n) + 100; end;\n"                 // 17
    "  g := g + Result;\n"                             // 18
    "end;\n"                                           // 19
    "begin g := 0;\n"                                  // 20
    "  Count(8);\n"                                    // 21
    "  g := g + Fib(7) + Guarded(3);\n"                // 22
    "end.\n";                                          // 23

using Command = std::function<void(TdiRarorezo&)>;

const Command Resume = [](TdiRarorezo& s) { s.SetPaused(false); };
const Command TraceInto = [](TdiRarorezo& s) { s.DebugTraceIntoLine(); };
const Command StepOver = [](TdiRarorezo& s) { s.DebugStepOverLine(); };
const Command TraceIntoInstruction = [](TdiRarorezo& s) { s.DebugTraceInto(); };
const Command StepOverInstruction = [](TdiRarorezo& s) { s.DebugStepOver(); };
const Command UntilReturn = [](TdiRarorezo& s) { s.DebugRunUntilReturn(); };
const Command Halt = [](TdiRarorezo& s) { s.Halt(); };
Command ToggleThen(std::int32_t line, Command then) {
    return [line, then](TdiRarorezo& s) {
        s.DebugToggleBreakLine(line);
        then(s);
    };
}

// Paused at the breakpoint on line 4: clear it and set one on the `nth` push of a call's result
// on `line` (an instruction a call returns to, which the return step may run with the caller's
// fused operation), then resume; paused there, clear that one and resume. The instruction is found
// while unpatched and kept for the second command.
std::vector<Command> BreakAtReturnPoint(std::int32_t line, int nth) {
    auto at = std::make_shared<TSimplifiedCode*>(nullptr);
    const Command set = [line, nth, at](TdiRarorezo& s) {
        TSimplifiedCode* code = s.CurrentScript()->VirtualMachine()->InstructionByLine(line);
        for (int seen = 0; code; code = code->Next) {
            if (code->OpCode == inPushOutput && ++seen == nth) break;
        }
        ASSERT_NE(code, nullptr);
        ASSERT_EQ(LineNumberFromInstruction(code), line - 1);
        *at = code;
        s.DebugToggleBreakPoint(code);
        Resume(s);
    };
    const Command clear = [at](TdiRarorezo& s) {
        s.DebugToggleBreakPoint(*at);
        Resume(s);
    };
    return {ToggleThen(4, set), clear};
}

struct Scenario {
    const char* name;
    const char* routine;  // "" runs the main block
    std::int32_t argument;  // passed when the routine is not the main block
    std::vector<std::int32_t> breakLines;
    std::vector<Command> commands;
    std::vector<const char*> watches;
    bool execHook;
};
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

std::vector<Command> Repeat(std::initializer_list<std::pair<int, Command>> parts) {
    std::vector<Command> commands;
    for (const auto& [count, command] : parts) {
        for (int i = 0; i < count; ++i) commands.push_back(command);
    }
    return commands;
}

struct Record {
    std::vector<std::string> pauses;
    std::string outcome;
    std::int32_t execHooks = 0;
    bool operator==(const Record&) const = default;
};
void PrintTo(const Record& r, std::ostream* os) {
    for (const std::string& pause : r.pauses) *os << "\n  pause " << pause;
    *os << "\n  " << r.outcome << ", exec hooks " << r.execHooks;
}

struct HookCounter {
    std::int32_t count = 0;
    void Count(TdiMachineCall&) { ++count; }
};

// Plain: every instruction the plain way, each call in a loop of its own; SameFrameCalls: calls
// entered in place, no fused operations; Quick: both (the default).
enum class Mode { Plain, SameFrameCalls, Quick };

Record RunScenario(const Scenario& scenario, Mode mode) {
    ScriptedScreen screen;
    StartScreenBinding();
    auto scripter = TdiRarorezo::Create();
    TdiScript* unit = scripter->CurrentScript();
    SetSourceText(*unit, kSource);
    scripter->Compile();
    TdiVirtualMachine& machine = *unit->VirtualMachine();
    machine.SetQuickForm(mode == Mode::Quick);
    machine.SetSameFrameCalls(mode != Mode::Plain);
    HookCounter hooks;
    if (scenario.execHook) {
        scripter->SetOnExecHook(MakeMachineProc<&HookCounter::Count>(&hooks));
        scripter->SetCallExecHookEvent(true);
    }
    for (std::int32_t line : scenario.breakLines) EXPECT_NE(scripter->DebugToggleBreakLine(line), nullptr) << line;
    std::vector<TdiRarorezoWatch*> watches;
    for (const char* expression : scenario.watches) {
        TdiRarorezoWatch* watch = scripter->Watches().Add();
        watch->SetExpression(UString::FromUtf8(expression));
        watches.push_back(watch);
    }
    Record record;
    for (const Command& command : scenario.commands) {
        screen.events.push_back([&, command] {
            std::string pause = "line " + std::to_string(scripter->DebugExecutionLine()) + " level " +
                                std::to_string(machine.DebugStackLevel()) + " hooks " +
                                std::to_string(hooks.count);
            scripter->Watches().EvaluateAll();
            for (TdiRarorezoWatch* watch : watches) {
                pause += " " + watch->Expression().ToUtf8() + "=" + std::to_string(watch->WatchStatus()) + ":" +
                         VarToStr(watch->LastResult()).ToUtf8();
            }
            record.pauses.push_back(pause);
            command(*scripter);
        });
    }
    try {
        const std::string routine = scenario.routine;
        const ScriptValue result = routine.empty()
                                       ? scripter->ExecuteSubroutine(UString())
                                       : scripter->ExecuteSubroutine(UString::FromUtf8(routine),
                                                                     ScriptValue::Integer(scenario.argument));
        record.outcome = "result " + VarToStr(result).ToUtf8();
    } catch (const Exception& e) {
        record.outcome = "error " + e.Message().ToUtf8() + " @" + std::to_string(machine.LastExceptionLine()) +
                         ":" + std::to_string(machine.LastExceptionCol());
    }
    record.outcome += " g " + VarToStr(machine.StackSlot(0)).ToUtf8();
    record.execHooks = hooks.count;
    EXPECT_TRUE(screen.events.empty()) << screen.events.size() << " commands left";
    return record;
}

class QuickFormDebuggerTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(QuickFormDebuggerTest, TheHostSeesTheSameWithAndWithoutTheQuickForm) {
    const Record plain = RunScenario(GetParam(), Mode::Plain);
    EXPECT_EQ(RunScenario(GetParam(), Mode::Quick), plain);
    EXPECT_EQ(RunScenario(GetParam(), Mode::SameFrameCalls), plain);
    EXPECT_FALSE(plain.outcome.empty());
}

const Scenario kScenarios[] = {
    // The last step over meets the breakpoint in a deeper call; once that is cleared, the
    // resumed step still stops back in the caller.
    {"BreakInRecursionStepIntoOverAndOut", "", 0, {4},
     Repeat({{6, TraceInto}, {4, StepOver}, {3, UntilReturn}, {2, StepOver}, {1, ToggleThen(4, Resume)}, {1, Resume}}),
     {"n", "g", "n * 2 + g"}, false},
    {"StepByInstructionAcrossCallsAndReturns", "", 0, {13},
     Repeat({{20, TraceIntoInstruction}, {10, StepOverInstruction}, {1, ToggleThen(13, Resume)}}), {"i", "g"}, false},
    {"StepOverEveryLineOfTheMainBlock", "", 0, {20}, Repeat({{5, StepOver}}), {"g"}, false},
    {"ExecHookCountsEveryStepOfAWholeRun", "", 0, {}, {}, {}, true},
    {"ExecHookWithPausesInsideCalls", "", 0, {5},
     Repeat({{3, TraceInto}, {2, UntilReturn}, {1, ToggleThen(5, Resume)}}), {"n"}, true},
    {"ErrorThreeCallsDeep", "Deep", 3, {}, {}, {}, false},
    {"ErrorDeepAfterPausesOnTheWayDown", "Deep", 3, {9, 10}, Repeat({{6, Resume}, {1, StepOver}}), {"n", "z"},
     false},
    {"ErrorDeepWithTheExecHook", "Deep", 2, {}, {}, {}, true},
    {"ErrorCaughtTwoCallsUp", "", 0, {17}, Repeat({{3, TraceInto}, {1, UntilReturn}, {1, Resume}}), {"n", "g"},
     false},
    {"WatchCallsPausedRoutine", "", 0, {4}, Repeat({{2, TraceInto}, {1, ToggleThen(4, Resume)}}), {"Fib(3)", "n"}, false},
    {"HaltDeepInRecursion", "", 0, {4}, Repeat({{4, TraceInto}, {1, Halt}}), {"n"}, false},
    {"BreakAtTheFirstReturnPointSetInTheCallee", "", 0, {4}, BreakAtReturnPoint(5, 1), {"n"}, false},
    {"BreakAtTheSecondReturnPointSetInTheCallee", "", 0, {4}, BreakAtReturnPoint(5, 2), {"n"}, false},
    {"HaltFromAStepInACallee", "Guarded", 2, {8}, Repeat({{2, Resume}, {2, StepOver}, {1, Halt}}), {"n", "z"},
     false},
    // Calls fused with their argument pushes: a breakpoint on the callee's first line set while
    // paused in the caller (the run went on in fused calls before), and pauses inside callees
    // entered by such calls, stepped through and left.
    {"BreakOnTheCalleesFirstLineSetFromTheCaller", "", 0, {21},
     {ToggleThen(21, ToggleThen(4, Resume)), Resume, Resume, ToggleThen(4, Resume)}, {"n", "g"}, false},
    {"PauseInsideACalleeThenStepOutAndOn", "Guarded", 3, {10},
     Repeat({{1, ToggleThen(10, TraceInto)}, {2, StepOver}, {2, UntilReturn}}), {"n", "z"}, false},
    {"PauseInsideACalleeEnteredAfterFusedCalls", "", 0, {13},
     Repeat({{1, ToggleThen(13, ToggleThen(5, Resume))}, {3, TraceInto}, {1, ToggleThen(5, Resume)}}), {"n", "g"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, QuickFormDebuggerTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dral
