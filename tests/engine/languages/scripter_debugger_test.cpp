// The debugger driven through the scripter on a compiled Pascal unit, with the scripted screen
// giving the commands from inside the paused loop: breakpoints, stepping by line, run to line,
// line breakpoints across recompiles and the scripter's debug events.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/breakpoints.h"
#include "engine/core/line_breaks.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "engine/languages/scripter_machine.h"
#include "platform/utf.h"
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
    void CountSingle(TdiCustomScripter&) { ++singleHooks; }

    void Load(const char* text) {
        TStringList lines;
        lines.SetText(Utf8ToUtf16(text));
        unit->SetSourceCode(lines);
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
    Load("var g;\nprocedure P(a);\nbegin g := g + a;\nend;\nbegin g := 0;\n  P(1); P(2); P(3);\nend.\n");
    scripter->DebugToggleBreakLine(3);
    for (int i = 0; i < 3; ++i) ThenResume();
    Run();
    EXPECT_EQ(pausedAt, (std::vector<std::int32_t>{3, 3, 3}));
    EXPECT_EQ(breakpointStops, 3);
    EXPECT_EQ(scripter->BreakPoints().BreakPointByLine(3)->PassCount(), 3);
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

}  // namespace
}  // namespace dral
