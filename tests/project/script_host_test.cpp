// The script host without a window: what scripts see after its set-up, the six entry runs and
// their log lines, errors with their positions, the compile's executable and breakpoint lines,
// stopping at a breakpoint, stepping, and the states the debug commands take from the run.
#include "project/script_host.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/value_conversions.h"
#include "engine/languages/scripter_language.h"
#include "engine/libraries/library_startup.h"
#include "platform/exception.h"
#include "project/project.h"
#include "tests/fixtures/debug_script.h"
#include "tests/fixtures/table_rows.h"
#include "tests/project/dral_test_host.h"

namespace dral {
namespace {

// The window starts the script libraries before it makes the host, so the host's restrictions
// find the library routines to take away.
struct LibrariesStarted {
    // Its only job is to start the engine libraries in its constructor.
    LibrariesStarted() { StartEngineLibraries(); }
};

// What a pause handler of a test does, with the host.
using PauseAnswer = void (*)(TScriptHost& host);

// Bases are built in the order listed, so LibrariesStarted runs before DralTestHost builds the
// host, and the host's restrictions can find the library routines to remove.
class ScriptHostTest : public ::testing::Test, private LibrariesStarted, public testing::DralTestHost {
protected:
    ScriptHostTest() : DralTestHost(Errors::Reported) {
        // The handler is a captureless lambda plus a context pointer. `this` comes back as `self`
        // and is cast to the fixture so each error's message, row and column can be stored.
        host.OnScriptError = {[](void* self, const std::string& message, int row, int col) {
                                  static_cast<ScriptHostTest*>(self)->errors.push_back({message, row, col});
                              },
                              this};
    }

    // Compile takes the source and the requested breakpoint lines. It answers the executable lines
    // and the breakpoints it kept.
    TCompiledLines CompileSource(const std::string& source, const std::vector<int>& breakpoints = {}) {
        return host.Compile(UString::FromUtf8(source), breakpoints);
    }

    // Each pause notes its line and the command states, then `answer` ends it.
    void AnswerPauses(PauseAnswer answer) {
        // A captureless lambda cannot capture `answer`, so it is kept in a member that the handler
        // reaches through `self`.
        pauseAnswer_ = answer;
        host.OnPause = {[](void* self) {
                            auto& test = *static_cast<ScriptHostTest*>(self);
                            // The line and the command states are noted before the answer runs,
                            // because Step, Halt or an entry run change both.
                            test.pausedAt.push_back(test.host.ExecutionLine());
                            test.pauseStates.push_back(test.host.CommandStates());
                            test.pauseAnswer_(test.host);
                        },
                        this};
    }

    // One reported error with the position passed to OnScriptError.
    struct Error {
        std::string message;
        int row, col;
    };
    std::vector<Error> errors;
    std::vector<int> pausedAt;
    std::vector<TDebugCommandStates> pauseStates;

private:
    PauseAnswer pauseAnswer_ = nullptr;
};

// The debugging script: IsComplete holds once Calculate ran, HandleState sets one text.
const std::string kScript = testing::DebugScript("Result := counter = 3;", "State.leftButtonText := 'L';");
using testing::kMainFirstLine;

// --- what scripts see -----------------------------------------------------------------------------

struct SeenRow {
    const char* name;
    const char* body;  // the statements of function Main
    const char* expected;
    // Left as varEmpty, only the text is compared.
    TVarType kind = varEmpty;  // of the result; varEmpty: not checked
};
void PrintTo(const SeenRow& row, std::ostream* os) { PrintRow(os, row.name, row.body, row.expected, row.kind); }

class ScriptHostSeenTest : public ScriptHostTest, public ::testing::WithParamInterface<SeenRow> {};

// Main's body starts on engine row 4, after the header, var and begin lines, which is why the
// error rows below say row 4. The declared s and i are there for bodies that use them.
TEST_P(ScriptHostSeenTest, ScriptsSeeWhatTheHostRegistered) {
    const std::string source =
        std::string("function Main: Variant;\nvar s: TDataAccessorUtility; i: Integer;\nbegin\n") + GetParam().body +
        "\nend;\n";
    // A failed compile logs its error and raises EAbort. The row's expected text is then the last
    // log line instead of a result.
    try {
        CompileSource(source);
    } catch (const EAbort&) {
        // A compile error is answered with its log line.
        const std::vector<std::string> lines = TakeLog();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), GetParam().expected);
        return;
    }
    const ScriptValue result = Call("Main");
    EXPECT_EQ(VarToStr(result).ToUtf8(), GetParam().expected);
    if (GetParam().kind != varEmpty) {
        EXPECT_EQ(result.Kind(), GetParam().kind);
    }
}

// The host name is found in any case, constants keep their signed or unsigned variant kinds, and
// the removed routines and TForm are unknown at compile time.
INSTANTIATE_TEST_SUITE_P(
    Registrations, ScriptHostSeenTest,
    ::testing::Values(
        SeenRow{"HostUpperCase", "Result := DRAL.GetVisibility('x');", "True"},
        SeenRow{"HostMixedCase", "Result := Dral.GetVisibility('x');", "True"},
        SeenRow{"HostLowerCase", "Result := dral.GetVisibility('x');", "True"},
        SeenRow{"IgnoreIsSigned", "Result := valIgnore;", "-1", varShortInt},
        SeenRow{"DontChangeIsSigned", "Result := valDontChange;", "-1", varShortInt},
        SeenRow{"IsEmptyIsSigned", "Result := valIsEmpty;", "-1", varShortInt},
        SeenRow{"AlwaysIsUnsigned", "Result := valAlways;", "10", varByte},
        SeenRow{"HistoryState", "Result := hisRecovered;", "13", varByte},
        SeenRow{"InstallationState", "Result := CRecommnededInstallationStateInstalledFailed;", "2", varByte},
        SeenRow{"ColourIsUnsigned32", "Result := StrelbyActiveYellow;", "4294965196", varLongWord},
        SeenRow{"AnnotationText", "Result := CPDFAnnotationDate + ' ' + CPDFAnnotationSignature;", "date signature"},
        SeenRow{"Utilities",
                "Result := IntToStr(Utilities.items.Count);\n"
                "for i := 0 to Utilities.items.Count - 1 do begin\n"
                "  s := Utilities.items[i];\n"
                "  Result := Result + ';' + s.Name + ',' + s.AccountNumber;\n"
                "end;",
                "5;Electricityco,12345;Gasco,12345;Oilco,12345;Waterco,12345;Propaneco,12345"},
        SeenRow{"StateAndConfiguration",
                "if (State <> nil) and (DynamicUIConfiguration <> nil) then Result := 'both' else Result := 'not';",
                "both"},
        SeenRow{"NoAssignFile", "AssignFile(i, 'x');",
                "Script Error => Unknown method or routine: 'AssignFile' in row: 4, col: 19"},
        SeenRow{"NoWriteLn", "WriteLn('x');", "Script Error => Unknown method or routine: 'WriteLn' in row: 4, col: 13"},
        SeenRow{"NoCreateOleObject", "Result := CreateOleObject('x');",
                "Script Error => Unknown method or routine: 'CreateOleObject' in row: 4, col: 31"},
        SeenRow{"NoTForm", "Result := TForm;",
                "Script Error => Unknown identifier or variable is not declared: 'TForm' in row: 4, col: 16"}),
    RowName());

// --- entry runs -----------------------------------------------------------------------------------

struct EntryRunRow {
    const char* name;
    const TEntryRun* run;
    const char* source;            // nullptr: kScript
    // Matching only a prefix lets rows skip the part of an engine message they do not pin.
    std::vector<const char*> log;  // exact lines; a line ending in '*' is a prefix
    const char* result;            // the run's result text; nullptr: the run raised
};
void PrintTo(const EntryRunRow& row, std::ostream* os) { PrintRow(os, row.name); }

class ScriptHostEntryRunTest : public ScriptHostTest, public ::testing::WithParamInterface<EntryRunRow> {};

// The run's end is counted through OnRunEnded. Afterwards the host is not running and its
// execution line is -1, whether the run returned or raised.
TEST_P(ScriptHostEntryRunTest, LogsTheStartAndResultLines) {
    const EntryRunRow& row = GetParam();
    CompileSource(row.source ? row.source : kScript);
    int ended = 0;
    // The context pointer is the local counter, so the handler just increments it.
    host.OnRunEnded = {[](void* self) { ++*static_cast<int*>(self); }, &ended};
    if (row.result) {
        const std::optional<ScriptValue> result = host.ExecuteEntryRun(*row.run);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(VarToStr(*result).ToUtf8(), row.result);
    } else {
        EXPECT_THROW(host.ExecuteEntryRun(*row.run), EAbort);
    }
    EXPECT_EQ(ended, 1) << "the run's end is reported also when it raised";
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), row.log.size()) << ::testing::PrintToString(log);
    for (size_t i = 0; i < row.log.size(); ++i) {
        const std::string expected = row.log[i];
        if (expected.ends_with('*')) {
            EXPECT_TRUE(log[i].starts_with(expected.substr(0, expected.size() - 1))) << log[i];
        } else {
            EXPECT_EQ(log[i], expected);
        }
    }
    EXPECT_FALSE(host.Running());
    EXPECT_EQ(host.ExecutionLine(), -1);
}

// Each run logs a "Processing" line naming the routine. IsComplete adds its result, and
// HandleState lists every state field. A missing routine or a runtime error logs a "Script Error"
// line and raises instead of answering.
INSTANTIATE_TEST_SUITE_P(
    Runs, ScriptHostEntryRunTest,
    ::testing::Values(
        EntryRunRow{"Calculate", &kRunCalculate, nullptr, {"Processing procedure Calculate"}, ""},
        EntryRunRow{"IsCompleteFalse",
                    &kRunIsComplete,
                    nullptr,
                    {"Processing function IsComplete", "IsComplete result: False"},
                    "False"},
        EntryRunRow{"HandleStateListsTheStateObject",
                    &kRunHandleState,
                    nullptr,
                    {"Processing function HandleState", "HandleState state object: ", "State.isCompleted = False",
                     "State.isEnabled = False", "State.isVisible = True", "State.isLeftButtonVisible = False",
                     "State.isRightButtonVisible = True", "State.isInfoButtonVisible = True",
                     "State.leftButtonText = L", "State.rightButtonText = Open...", "State.infoButtonText = Info...",
                     "State.leftButtonGlyph = H", "State.rightButtonGlyph = H", "State.infoButtonGlyph = q"},
                    ""},
        EntryRunRow{"MissingRoutine",
                    &kRunHandleClicked,
                    nullptr,
                    {"Processing procedure HandleClicked",
                     "Script Error => Subroutine 'HandleClicked' does not exist in script*"},
                    nullptr},
        EntryRunRow{"RuntimeErrorEndsTheRunWithoutAResult",
                    &kRunIsComplete,
                    "var zero;\nfunction IsComplete: Boolean;\nbegin\n  Result := 1 div zero = 0;\nend;\n",
                    {"Processing function IsComplete", "Script Error => *"},
                    nullptr}),
    RowName());

// The runtime error reaches OnScriptError once, and its log line is built from the same message,
// row and column.
TEST_F(ScriptHostTest, ARuntimeErrorIsReportedAtItsLine) {
    CompileSource(
        "var zero;\n"
        "function IsComplete: Boolean;\n"
        "begin\n"
        "  zero := 0;\n"
        "  Result := 1 div zero = 0;\n"
        "end;\n");
    EXPECT_THROW(host.ExecuteEntryRun(kRunIsComplete), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].row, 5) << "engine rows count from 1: editor line 4";
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    // The first log line is the "Processing" line, so the error is the second.
    EXPECT_EQ(log[1], "Script Error => " + errors[0].message + " in row: 5, col: " + std::to_string(errors[0].col));
}

// A compile error gives exactly one log line, raises EAbort, and passes OnScriptError the same row
// 3 and column 5 that the text shows.
TEST_F(ScriptHostTest, ACompileErrorIsOneLineWithItsPositionAndRaisesTheSilentAbort) {
    EXPECT_THROW(CompileSource("procedure Calculate;\nbegin\n  x := 1;\nend;\n"), EAbort);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "Script Error => Unknown identifier or variable is not declared: 'x' in row: 3, col: 5"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].row, 3);
    EXPECT_EQ(errors[0].col, 5);
}

// The state object is not reset between runs: the second run appends to the first run's "L", which
// gives "LL".
TEST_F(ScriptHostTest, TheStateObjectKeepsWhatAnEarlierRunSet) {
    CompileSource("function HandleState: Boolean;\nbegin\n  State.leftButtonText := State.leftButtonText + 'L';\nend;\n");
    host.ExecuteEntryRun(kRunHandleState);
    host.ExecuteEntryRun(kRunHandleState);
    const std::vector<std::string> log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "State.leftButtonText = LL"), log.end())
        << ::testing::PrintToString(log);
}

// An audit-step run passes its final HTML to OnShowAuditStepInfo only when it also asked for the
// info window. The project's FAuditScriptHTML still holds the latest run's HTML.
TEST_F(ScriptHostTest, AnAuditStepRunShowsItsFinalHTMLOnlyWhenItAskedForTheInfoWindow) {
    std::vector<std::string> shown;
    host.OnShowAuditStepInfo = {[](void* self, const std::string& html) {
                                    static_cast<std::vector<std::string>*>(self)->push_back(html);
                                },
                                &shown};
    CompileSource(kScript);
    host.ExecuteEntryRun(kRunHandleClickedInfo);
    EXPECT_TRUE(shown.empty()) << "HTML set, but no OpenInfo";
    host.ExecuteEntryRun(kRunHandleClickedLeft);
    EXPECT_EQ(shown, std::vector<std::string>{"<p>ab</p>"});
    // The next audit-step run starts from no HTML and no request.
    host.ExecuteEntryRun(kRunHandleClickedInfo);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(project.FAuditScriptHTML, "<p>no</p>");
}

// --- compiling and breakpoints -----------------------------------------------------------------------

TEST_F(ScriptHostTest, TheCompileAnswersTheExecutableLinesAndTheBreakpointsOnCode) {
    const TCompiledLines lines = CompileSource(kScript, {6, 4, 5});
    EXPECT_EQ(lines.breakpoints, (std::vector<int>{5, 6})) << "no breakpoint on a comment";
    EXPECT_EQ(host.Breakpoints(), lines.breakpoints);
    // Statements yes; comments, declarations and blank lines no.
    for (int line : {3, 5, 6, 10, 14, 18, 19, 20, 24, kMainFirstLine, 28, 29}) {
        EXPECT_TRUE(std::binary_search(lines.executable.begin(), lines.executable.end(), line)) << line;
    }
    for (int line : {0, 4, 8}) {
        EXPECT_FALSE(std::binary_search(lines.executable.begin(), lines.executable.end(), line)) << line;
    }
    EXPECT_TRUE(std::is_sorted(lines.executable.begin(), lines.executable.end()));
    EXPECT_TRUE(host.Compiled());
}

// Called in the pause: an entry run there resumes the paused run.
std::vector<bool> resumedWithResult;

// The captureless pause answer can reach only a global, so it is cleared first. An entry run
// called inside the pause resumes the paused run and answers no value.
TEST_F(ScriptHostTest, ARunStopsAtABreakpointAndAnEntryRunThereResumesIt) {
    CompileSource(kScript, {5});
    resumedWithResult.clear();
    AnswerPauses([](TScriptHost& h) { resumedWithResult.push_back(h.ExecuteEntryRun(kRunHandleState).has_value()); });
    ASSERT_TRUE(host.ExecuteEntryRun(kRunCalculate).has_value());
    EXPECT_EQ(pausedAt, std::vector<int>{5});
    EXPECT_EQ(resumedWithResult, std::vector<bool>{false}) << "the paused run went on; nothing new started";
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"Processing procedure Calculate"});
    // IsComplete holds once Calculate ran, so "True" shows that Calculate ran to its end after the
    // resume.
    EXPECT_EQ(VarToStr(Call("IsComplete")).ToUtf8(), "True") << "Calculate ran to its end";
}

// ToggleBreakpoint answers true when it adds a line and false when it removes one. The set is kept
// sorted.
TEST_F(ScriptHostTest, ToggledBreakpointsAreKeptAsALineSet) {
    CompileSource(kScript);
    EXPECT_TRUE(host.ToggleBreakpoint(6));
    EXPECT_TRUE(host.ToggleBreakpoint(3));
    EXPECT_EQ(host.Breakpoints(), (std::vector<int>{3, 6}));
    EXPECT_FALSE(host.ToggleBreakpoint(6));
    EXPECT_EQ(host.Breakpoints(), std::vector<int>{3});
    AnswerPauses([](TScriptHost& h) { h.Halt(); });
    host.ExecuteEntryRun(kRunCalculate);
    EXPECT_EQ(pausedAt, std::vector<int>{3});
}

// --- stepping and the command states ----------------------------------------------------------------

TEST_F(ScriptHostTest, StepsStartTheMainBlockPausedAndGoLineByLine) {
    // Step with nothing running starts the main block paused at its first line. Each answer steps
    // one line until kMainFirstLine + 2, then halts, which gives three pauses.
    CompileSource(kScript);
    AnswerPauses([](TScriptHost& h) {
        if (h.ExecutionLine() < kMainFirstLine + 2) {
            h.Step(false);
        } else {
            h.Halt();
        }
    });
    host.Step(false);
    EXPECT_EQ(pausedAt, (std::vector<int>{kMainFirstLine, kMainFirstLine + 1, kMainFirstLine + 2}));
    EXPECT_EQ(TakeLog().size(), 1u) << "line 28 logged before the halt";
    EXPECT_FALSE(host.Running());
}

// DebugCommandStates maps (running, paused) to the enabled commands. The host's CommandStates
// follows its run: idle before, paused during a pause, idle again after the halt.
TEST_F(ScriptHostTest, TheDebugCommandsTakeTheirStatesFromTheRun) {
    const TDebugCommandStates idle{.run = true,
                                   .stepOver = true,
                                   .traceInto = true,
                                   .runTo = true,
                                   .runUntilReturn = false,
                                   .showExecutionPoint = false,
                                   .pause = false,
                                   .reset = false};
    const TDebugCommandStates running{.run = false,
                                      .stepOver = false,
                                      .traceInto = false,
                                      .runTo = false,
                                      .runUntilReturn = false,
                                      .showExecutionPoint = false,
                                      .pause = true,
                                      .reset = true};
    const TDebugCommandStates paused{.run = true,
                                     .stepOver = true,
                                     .traceInto = true,
                                     .runTo = true,
                                     .runUntilReturn = true,
                                     .showExecutionPoint = true,
                                     .pause = false,
                                     .reset = true};
    EXPECT_EQ(DebugCommandStates(false, false), idle);
    EXPECT_EQ(DebugCommandStates(true, false), running);
    EXPECT_EQ(DebugCommandStates(true, true), paused);

    CompileSource(kScript, {3});
    EXPECT_EQ(host.CommandStates(), idle);
    AnswerPauses([](TScriptHost& h) { h.Halt(); });
    host.ExecuteEntryRun(kRunCalculate);
    EXPECT_EQ(pauseStates, std::vector<TDebugCommandStates>{paused});
    EXPECT_EQ(host.CommandStates(), idle);
}

}  // namespace
}  // namespace dral
