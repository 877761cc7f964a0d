// The desktop machine's dialogs and paused loop over the scripted screen: the message-box flag
// decoder, the three dialogs, and pauses that wait for interface events, swap the exception
// sink once, end on a halt and raise an interface handler's exception in the script.
#include "engine/languages/scripter_machine.h"

#include <gtest/gtest.h>

#include "engine/core/scripter_errors.h"
#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/scripted_screen.h"

namespace dral {
namespace {

using testing::ScriptedScreen;

UString U(std::string_view text) { return UString::FromUtf8(text); }

struct FlagCase {
    const char* name;
    std::int32_t flags;
    TMessageBoxStyle style;
};
void PrintTo(const FlagCase& row, std::ostream* os) {
    PrintRow(os, row.name, row.flags, row.style.Buttons, row.style.Icon, row.style.DefaultButton,
             row.style.EscapeResult);
}

class MessageBoxFlagsTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(MessageBoxFlagsTest, Decodes) {
    EXPECT_EQ(DecodeMessageBoxFlags(GetParam().flags), GetParam().style);
}

using enum TMessageBoxIcon;
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxFlagsTest,
    ::testing::Values(
        FlagCase{"Ok", 0, {{mbrOk}, None, 0, mbrOk}},
        FlagCase{"OkCancelError", 0x11, {{mbrOk, mbrCancel}, Error, 0, mbrCancel}},
        FlagCase{"AbortRetryIgnoreWarning", 0x32, {{mbrAbort, mbrRetry, mbrIgnore}, Warning, 0, mbrNone}},
        FlagCase{"YesNoCancelQuestionThirdDefault", 0x223, {{mbrYes, mbrNo, mbrCancel}, Question, 2, mbrCancel}},
        FlagCase{"YesNoSecondDefault", 0x104, {{mbrYes, mbrNo}, None, 1, mbrNone}},
        FlagCase{"RetryCancelInformation", 0x45, {{mbrRetry, mbrCancel}, Information, 0, mbrCancel}},
        FlagCase{"CancelTryContinue", 6, {{mbrCancel, mbrTryAgain, mbrContinue}, None, 0, mbrCancel}},
        // Modality and help bits are ignored; unknown groups fall back to what can be shown.
        FlagCase{"ModalBitsIgnored", 0x1000 | 0x4000 | 4, {{mbrYes, mbrNo}, None, 0, mbrNone}},
        FlagCase{"UnknownButtonGroup", 9, {{mbrOk}, None, 0, mbrOk}},
        FlagCase{"DefaultPastLastButton", 0x300 | 1, {{mbrOk, mbrCancel}, None, 0, mbrCancel}},
        FlagCase{"UnknownIcon", 0x70, {{mbrOk}, None, 0, mbrOk}}),
    RowName());

class ScripterMachineTest : public ::testing::Test {
protected:
    ScriptedScreen screen;
    std::unique_ptr<TdiRarorezo> scripter;
    TdiScript* unit = nullptr;
    TdiVirtualMachine* machine = nullptr;

    void SetUp() override {
        StartScreenBinding();
        scripter = TdiRarorezo::Create();
        unit = scripter->CurrentScript();
        machine = unit->VirtualMachine();
    }

    // kProcedureCallScript, compiled and linked.
    void LoadFixture() {
        SetSourceText(*unit, kProcedureCallScript);
        scripter->Compile();
        scripter->SolveAbsoluteAddressing();
    }
    std::int64_t G() const { return VarToInt64(machine->StackSlot(0)); }
};

TEST_F(ScripterMachineTest, IsTheMachineOfScriptersMadeAfterStartUp) {
    EXPECT_NE(dynamic_cast<TScripterMachine*>(machine), nullptr);
}

TEST_F(ScripterMachineTest, MessageBoxWithoutFlagsOrCaptionShowsTitleAndOneOkButton) {
    screen.messageBoxAnswers = {mbrOk, mbrNo};
    EXPECT_EQ(machine->PerformMessageBox(U("Saved"), -1, UString()), 1);
    ASSERT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_EQ(screen.messageBoxes[0].caption, screen.title);
    EXPECT_EQ(screen.messageBoxes[0].style.Buttons, std::vector<TMessageBoxResult>{mbrOk});
    EXPECT_EQ(screen.messageBoxes[0].style.Icon, TMessageBoxIcon::None);

    EXPECT_EQ(machine->PerformMessageBox(U("Go on?"), 0x24, U("Question")), mbrNo);
    EXPECT_EQ(screen.messageBoxes[1].caption, U("Question"));
    EXPECT_EQ(screen.messageBoxes[1].style, DecodeMessageBoxFlags(0x24));
}

TEST_F(ScripterMachineTest, InputQueryConfirmedEditsTheValueCancelledLeavesIt) {
    screen.inputAnswers = {std::nullopt, U("new")};
    UString value = U("old");
    EXPECT_FALSE(machine->PerformInputQuery(U("Caption"), U("Prompt"), value));
    EXPECT_EQ(value, U("old"));
    EXPECT_TRUE(machine->PerformInputQuery(U("Caption"), U("Prompt"), value));
    EXPECT_EQ(value, U("new"));
    ASSERT_EQ(screen.inputQueries.size(), 2u);
    EXPECT_EQ(screen.inputQueries[0].prompt, U("Prompt"));
    EXPECT_EQ(screen.inputQueries[0].value, U("old"));

    machine->PerformShowMessage(U("Hello"));
    EXPECT_EQ(screen.messages, std::vector<UString>{U("Hello")});
}

TEST_F(ScripterMachineTest, PauseWaitsForInterfaceEventsAndSwapsTheSinkOnce) {
    LoadFixture();
    machine->DebugToggleBreakLine(3);
    TExceptionSink before = screen.sink;
    screen.events.push_back([] {});  // an unrelated event: the pause goes on
    screen.events.push_back([&] {
        EXPECT_EQ(machine->DebugExecutionLine(), 3);
        EXPECT_EQ(G(), 0);
        EXPECT_EQ(static_cast<TScripterMachine*>(machine)->Hooking(), 1);
        EXPECT_TRUE(screen.sink);
        machine->SetPaused(false);
    });
    scripter->ExecuteSubroutine(UString());
    EXPECT_EQ(G(), 110);
    EXPECT_EQ(screen.handledEvents, 2);
    EXPECT_EQ(screen.sinkSwaps, 2);  // installed, then put back
    EXPECT_EQ(screen.sink, before);
    EXPECT_EQ(static_cast<TScripterMachine*>(machine)->Hooking(), 0);
}

TEST_F(ScripterMachineTest, NestedPausesShareTheSinkTheOutermostInstalled) {
    LoadFixture();
    machine->DebugToggleBreakLine(9);
    auto* desktop = static_cast<TScripterMachine*>(machine);
    screen.events.push_back([&] {
        // Paused at 9: resume (a run started from a pause would stop at its first
        // instruction), then run P again on the same machine, to a breakpoint inside it.
        machine->SetPaused(false);
        machine->DebugToggleBreakLine(3);
        scripter->ExecuteSubroutine(U("P"), ScriptValue::Integer(1));
        EXPECT_EQ(screen.sinkSwaps, 1);
        EXPECT_TRUE(screen.sink);
    });
    screen.events.push_back([&] {
        EXPECT_EQ(machine->DebugExecutionLine(), 3);
        EXPECT_EQ(desktop->Hooking(), 2);
        EXPECT_EQ(screen.sinkSwaps, 1);
        machine->SetPaused(false);
    });
    scripter->ExecuteSubroutine(UString());
    EXPECT_EQ(G(), 112);
    EXPECT_EQ(screen.handledEvents, 2);
    EXPECT_EQ(screen.sinkSwaps, 2);
    EXPECT_FALSE(screen.sink);
    EXPECT_EQ(desktop->Hooking(), 0);
}

TEST_F(ScripterMachineTest, HaltWhilePausedEndsTheRunWithoutAnException) {
    LoadFixture();
    machine->DebugToggleBreakLine(4);
    screen.events.push_back([&] { scripter->Halt(); });
    EXPECT_NO_THROW(scripter->ExecuteSubroutine(UString()));
    EXPECT_EQ(G(), 0);
    EXPECT_FALSE(machine->Running());
    EXPECT_FALSE(machine->Paused());
    EXPECT_FALSE(screen.sink);
}

TEST_F(ScripterMachineTest, HandlerExceptionDuringPauseBecomesARuntimeErrorAtThePausedPosition) {
    LoadFixture();
    machine->DebugToggleBreakLine(4);
    screen.events.push_back([] { throw EConvertError(std::string_view("bad input in a dialog")); });
    try {
        scripter->ExecuteSubroutine(UString());
        ADD_FAILURE() << "no exception";
    } catch (const EdiRarorezoRuntime& e) {
        EXPECT_NE(e.Message().ToUtf8().find("bad input in a dialog"), std::string::npos) << e.Message().ToUtf8();
        EXPECT_NE(e.Message().ToUtf8().find("Position: 4,"), std::string::npos) << e.Message().ToUtf8();
    }
    EXPECT_EQ(G(), 0);
    EXPECT_FALSE(machine->Running());
    EXPECT_FALSE(screen.sink);
}

// Lines 4 and 5 are the protected part of a try statement whose except part sets 10.
constexpr const char* kTryFixture =
    "var g;\n"
    "begin g := 0;\n"
    "  try\n"
    "    g := 1;\n"
    "    g := 2;\n"
    "  except\n"
    "    g := 10;\n"
    "  end;\n"
    "  g := g + 100;\n"
    "end.\n";

TEST_F(ScripterMachineTest, HandlerExceptionDuringPauseIsCaughtByTheScriptsTryBlock) {
    SetSourceText(*unit, kTryFixture);
    scripter->Compile();
    machine->DebugToggleBreakLine(5);
    screen.events.push_back([] { throw EConvertError(std::string_view("bad input in a dialog")); });
    // The machine stays paused: the next stop is the first line of the except part.
    screen.events.push_back([&] {
        EXPECT_EQ(machine->DebugExecutionLine(), 7);
        machine->SetPaused(false);
    });
    EXPECT_NO_THROW(scripter->ExecuteSubroutine(UString()));
    EXPECT_EQ(G(), 110);
    EXPECT_FALSE(screen.sink);
}

// Stepping instruction by instruction off the end of a protected part: the paused loop ends at
// the block's stop instruction, so the try statement finishes instead of the step running into
// the except part.
TEST_F(ScripterMachineTest, PauseEndsAtTheStopInstructionOfTheTryBlock) {
    SetSourceText(*unit, kTryFixture);
    scripter->Compile();
    machine->DebugToggleBreakLine(5);
    for (int i = 0; i < 40; ++i) {
        screen.events.push_back([&] {
            if (machine->Paused()) machine->DebugTraceInto();
        });
    }
    scripter->ExecuteSubroutine(UString());
    EXPECT_EQ(G(), 102);
    EXPECT_FALSE(machine->Running());
}

TEST_F(ScripterMachineTest, APauseOffTheInterfaceThreadWithoutAHandlerDoesNotWait) {
    LoadFixture();
    screen.mainThread = false;
    machine->DebugToggleBreakLine(3);
    scripter->ExecuteSubroutine(UString());
    EXPECT_EQ(G(), 110);
    EXPECT_EQ(screen.handledEvents, 0);
}

}  // namespace
}  // namespace dral
