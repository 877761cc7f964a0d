// The main window's run and debug commands on the offscreen platform, driven by key presses,
// tool-bar clicks and commands: the entry runs and their log lines, errors, the command states,
// stepping and the recompile question, breakpoints and marks, a runaway script paused and reset,
// the watch refresh, the audit-step info window, and steps through loops and onto breakpoints.
// Steps that must happen while a script is paused run from timers, inside the window's paused
// loop.
#include <sys/resource.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "engine/core/scripter.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "project/project.h"
#include "project/script_host.h"
#include "tests/fixtures/scripted_screen.h"
#include "tests/fixtures/debug_script.h"
#include "tests/fixtures/table_rows.h"
#include "tests/ui/qt_test_support.h"
#include "tests/ui/workbench_fixture.h"
#include "ui/code_editor.h"
#include "ui/form_main.h"
#include "ui/log_pane.h"

// Failures show texts, not code units.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace dral {
namespace {

// The debugging script with checks that succeed at once and a state left at its defaults.
const std::string kScript = testing::DebugScript("Result := True;", "Result := True;");
using testing::kMainFirstLine;

// Fixture for every test below: SetUp builds and shows the window, loads kScript and hooks the
// info and watch callbacks to record into the two vectors. RunSteps feeds actions through the
// event loop so that later ones run while the window sits paused inside an earlier one.
class FormMainDebugTest : public testing::WorkbenchTest {
protected:
    // Each HTML text handed to OnShowAuditStepInfo, in order; the tests expect it empty unless an
    // audit-step run opened the info window.
    std::vector<std::string> shownInfo;
    std::vector<int> refreshedAt;  // the execution line (editor) at each watch refresh

    void SetUp() override {
        // Wrapped so a failed creation stops SetUp before the lines below use form.
        ASSERT_NO_FATAL_FAILURE(CreateWorkbench());
        // The callbacks take a plain function and a context pointer, so the lambdas capture
        // nothing and reach the fixture through self, which is this.
        form->OnShowAuditStepInfo = {[](void* self, const std::string& html) {
                                         static_cast<FormMainDebugTest*>(self)->shownInfo.push_back(html);
                                     },
                                     this};
        form->OnUpdateWatchList = {[](void* self) {
                                       auto* test = static_cast<FormMainDebugTest*>(self);
                                       // Subtracting one puts the scripter's execution line on the
                                       // numbering ActiveLine and CursorTo use, as the comparisons
                                       // with kMainFirstLine + 1 need.
                                       test->refreshedAt.push_back(test->form->host->Scripter().DebugExecutionLine() - 1);
                                   },
                                   this};
        ASSERT_NO_FATAL_FAILURE(ShowActive());
        // Lets the events from showing the window be handled before the text is loaded.
        QCoreApplication::processEvents();
        // Load also clears the log, so each test starts from an empty log.
        Load(kScript.c_str());
    }

    void Load(const char* source) {
        // setText replaces the whole editor text, not one routine of it.
        form->CodeMemo1->setText(QString::fromUtf8(source));
        // Cleared after the text is set, so the log holds only entries from what the test does
        // next.
        form->memLog->clear();
    }

    // A key press in the editor, where shortcuts of the window reach their commands.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // keyClick sends both the press and the release to the editor, so the shortcut fires as it
        // would for a real key.
        QTest::keyClick(form->CodeMemo1, static_cast<Qt::Key>(key), modifiers);
    }
    // Lines are zero-based; F5 toggles the breakpoint of the cursor's line, so tests call this
    // before pressing it.
    void CursorTo(int line) { form->CodeMemo1->setCursorPosition(line, 0); }
    // The log's entries; an engine message keeps its own "\r\n" breaks inside its entry.
    QStringList Log() const {
        const QString text = form->LogText();
        // The look-behind splits only at a bare "\n": "A\nB\r\nC" gives the two entries "A" and
        // "B\r\nC". Empty text gives an empty list rather than one empty entry, so size checks
        // count real entries.
        return text.isEmpty() ? QStringList() : text.split(QRegularExpression(QStringLiteral("(?<!\r)\n")));
    }
    // One entry per started entry run, since each begins its log with "Processing ".
    QStringList StartLines() const { return Log().filter(QRegularExpression(QStringLiteral("^Processing "))); }
    bool Marked(int line, TLineMark mark) const { return form->CodeMemo1->HasLineMark(line, mark); }

    // Runs the steps one after another from the event loop: each next step is queued before
    // its predecessor runs, so it also runs inside a pause that predecessor enters. A step
    // with a delay waits that long after its predecessor began.
    struct Step {
        // Milliseconds counted from when the predecessor started, because its timer is armed just
        // before the predecessor runs.
        int delayMs;
        std::function<void()> run;
    };
    // Copies the steps into pending_, arms a 20 s safety timer and turns the event loop until
    // every step has run and returned. The loop blocks while waiting for events instead of
    // spinning.
    void RunSteps(std::vector<Step> steps) {
        pending_.assign(steps.begin(), steps.end());
        bool timedOut = false;
        QTimer safety;
        safety.setSingleShot(true);
        // On timeout, clearing pending_ stops further steps and halting a running script lets a
        // paused or endless run end, so the loop below can finish; the lambda's references stay
        // valid because safety is destroyed when RunSteps returns.
        QObject::connect(&safety, &QTimer::timeout, [&] {
            timedOut = true;
            pending_.clear();
            if (form->host->Scripter().Running()) form->host->Scripter().Halt();
        });
        safety.start(20000);
        QueueNext();
        while (!pending_.empty() || running_ > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_FALSE(timedOut) << "the steps did not finish";
        // Each step list must leave no script running, or the next test would start inside a run.
        EXPECT_FALSE(form->host->Scripter().Running());
    }

private:
    // Steps not yet run; the front one already has a timer waiting for it and is popped only when
    // that timer fires.
    std::deque<Step> pending_;
    // Depth of step runs in progress; a step that paused the script stays counted while the steps
    // after it run inside that pause.
    int running_ = 0;

    void QueueNext() {
        if (pending_.empty()) return;
        // The form is the timer's context, so the callback is dropped if the form goes away before
        // it fires.
        QTimer::singleShot(pending_.front().delayMs, form.get(), [this] {
            // The safety timer may have cleared pending_ while this timer was waiting.
            if (pending_.empty()) return;
            // Moved out before popping so the function lives on while it runs, even if the safety
            // timer clears the deque meanwhile.
            Step step = std::move(pending_.front());
            pending_.pop_front();
            // Arming the successor before step.run() is what lets it fire inside a pause the step
            // enters; armed afterwards, it would wait until the run ended.
            QueueNext();
            ++running_;
            step.run();
            --running_;
        });
    }
};

// --- entry runs with nothing running --------------------------------------------------------

struct EntryRunRow {
    // Printed for the row by the PrintTo below.
    const char* name;
    // Pointer to the action member of TFormMain, applied to this test's form when the test runs.
    QAction* TFormMain::*command;  // nullptr: the key F9
    const char* routineSource;     // replaces "function IsComplete" .. its end; nullptr: kScript
    std::vector<const char*> log;  // exact lines; a line ending in '*' is a prefix
};
// Lets gtest print a row as its name rather than as raw bytes.
void PrintTo(const EntryRunRow& row, std::ostream* os) { PrintRow(os, row.name); }

class FormMainEntryRunTest : public FormMainDebugTest, public ::testing::WithParamInterface<EntryRunRow> {};

TEST_P(FormMainEntryRunTest, LogsTheStartAndResultLines) {
    const EntryRunRow& row = GetParam();
    // Load puts the row's source in place of the whole editor text.
    if (row.routineSource) Load(row.routineSource);
    // Triggering the action runs the entry synchronously, so the log is complete when trigger
    // returns.
    if (row.command) {
        (form.get()->*row.command)->trigger();
    } else {
        Press(Qt::Key_F9);
    }
    const QStringList log = Log();
    // Checked first so the indexing below stays in range; on failure the entries are shown joined
    // by '|'.
    ASSERT_EQ(log.size(), static_cast<qsizetype>(row.log.size())) << log.join(QLatin1Char('|')).toStdString();
    for (size_t i = 0; i < row.log.size(); ++i) {
        const QString expected = QString::fromUtf8(row.log[i]);
        // A trailing '*' marks a prefix: chopped(1) drops it, so "Script Error => *" accepts any
        // message starting with "Script Error => ".
        if (expected.endsWith(QLatin1Char('*'))) {
            EXPECT_TRUE(log[i].startsWith(expected.chopped(1))) << log[i].toStdString();
        } else {
            EXPECT_EQ(log[i], expected);
        }
    }
    // No message box, no error report and no info window for any row.
    EXPECT_TRUE(screen.messageBoxes.empty());
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_TRUE(shownInfo.empty());
}

// The compile error row has no "Processing" line because the run never starts. The runtime error
// row has no result line because the error ends the run first.
INSTANTIATE_TEST_SUITE_P(
    Runs, FormMainEntryRunTest,
    ::testing::Values(
        EntryRunRow{"F9RunsCalculate", nullptr, nullptr, {"Processing procedure Calculate"}},
        EntryRunRow{"IsCompleteTrue",
                    &TFormMain::acRunIsComplete,
                    nullptr,
                    {"Processing function IsComplete", "IsComplete result: True"}},
        EntryRunRow{"HandleStateWithTheDefaults",
                    &TFormMain::acRunHandleState,
                    nullptr,
                    {"Processing function HandleState", "HandleState state object: ", "State.isCompleted = False",
                     "State.isEnabled = False", "State.isVisible = True", "State.isLeftButtonVisible = False",
                     "State.isRightButtonVisible = True", "State.isInfoButtonVisible = True",
                     "State.leftButtonText = ", "State.rightButtonText = Open...", "State.infoButtonText = Info...",
                     "State.leftButtonGlyph = H", "State.rightButtonGlyph = H", "State.infoButtonGlyph = q"}},
        EntryRunRow{"MissingRoutine",
                    &TFormMain::acRunHandleClicked,
                    nullptr,
                    {"Processing procedure HandleClicked",
                     "Script Error => Subroutine 'HandleClicked' does not exist in script*"}},
        EntryRunRow{"RuntimeErrorEndsTheRunWithoutAResult",
                    &TFormMain::acRunIsComplete,
                    "var zero;\nfunction IsComplete: Boolean;\nbegin\n  Result := 1 div zero = 0;\nend;\n",
                    {"Processing function IsComplete", "Script Error => *"}},
        EntryRunRow{"CompileErrorIsOneLineWithItsPosition",
                    nullptr,
                    "procedure Calculate;\nbegin\n  x := 1;\nend;\n",
                    {"Script Error => Unknown identifier or variable is not declared: 'x' in row: 3, col: 5"}}),
    RowName());

TEST_F(FormMainDebugTest, TheStateObjectKeepsWhatAnEarlierRunSet) {
    // leftButtonText starts empty, so each run appends one 'L'.
    Load("function HandleState: Boolean;\nbegin\n  State.leftButtonText := State.leftButtonText + 'L';\nend;\n");
    form->acRunHandleState->trigger();
    form->acRunHandleState->trigger();
    // "LL" after two runs shows that the second run saw what the first one set.
    EXPECT_TRUE(Log().contains(QStringLiteral("State.leftButtonText = LL"))) << Log().join('|').toStdString();
}

// --- command states ---------------------------------------------------------------------------

struct CommandStateRow {
    const char* name;
    QAction* TFormMain::*command;
    // The expected isEnabled of the action when nothing runs, during an unpaused run and while
    // paused.
    bool idle, running, paused;
};

// The snapshot vectors are filled in this order and compared index by index with these rows.
const CommandStateRow kCommandStates[] = {
    // Regression: "Run Calculate" looked available during an unpaused run that drops its clicks.
    {"Run", &TFormMain::acRun, true, false, true},
    {"RunIsComplete", &TFormMain::acRunIsComplete, true, true, true},
    {"RunHandleState", &TFormMain::acRunHandleState, true, true, true},
    {"RunHandleClicked", &TFormMain::acRunHandleClicked, true, true, true},
    {"RunHandleClickedLeft", &TFormMain::acRunHandleClickedLeft, true, true, true},
    {"RunHandleClickedInfo", &TFormMain::acRunHandleClickedInfo, true, true, true},
    {"StepOver", &TFormMain::acStepOver, true, false, true},
    {"TraceInto", &TFormMain::acTraceInto, true, false, true},
    {"RunTo", &TFormMain::acRunTo, true, false, true},
    {"Return", &TFormMain::acReturn, false, false, true},
    {"ShowExec", &TFormMain::acShowExec, false, false, true},
    {"Pause", &TFormMain::acPause, false, true, false},
    {"Reset", &TFormMain::acReset, false, true, true},
    {"ToggleBreak", &TFormMain::acToggleBreak, true, true, true},
    {"ViewBreak", &TFormMain::acViewBreak, false, false, false},
};

// A runaway Calculate: the tool bar pauses it and resets it; other input is dropped.
constexpr const char* kEndless =
    "var counter;\n"
    "procedure Calculate;\n"
    "begin\n"
    "  while True do\n"
    "    counter := counter + 1;\n"
    "end;\n";

TEST_F(FormMainDebugTest, ARunawayScriptIsPausedAndResetFromTheToolBarWhileOtherInputIsDropped) {
    // The loop never ends, so only Pause and Reset from the tool bar can stop it.
    Load(kEndless);
    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    // Each vector gets one entry per row of kCommandStates, in table order.
    std::vector<bool> idle, running, paused;
    const auto snapshot = [this](std::vector<bool>& states) {
        for (const CommandStateRow& row : kCommandStates) states.push_back((form.get()->*row.command)->isEnabled());
    };
    // Lets the action states settle before the idle snapshot.
    QCoreApplication::processEvents();
    snapshot(idle);
    const QString textBefore = form->CodeMemo1->text();
    QString textWhileRunning, textWhilePaused;
    RunSteps({
        {0, [&] { Press(Qt::Key_F9); }},
        {300,
         [&] {
             // Runs 300 ms into the endless run, while it still executes; "z" checks that typing
             // is dropped, then the tool bar pauses it.
             snapshot(running);
             QTest::keyClicks(form->CodeMemo1, "z");
             textWhileRunning = form->CodeMemo1->text();
             QTest::mouseClick(toolBar->widgetForAction(form->acPause), Qt::LeftButton);
         }},
        {300,
         [&] {
             // Runs inside the paused loop entered by the click above.
             snapshot(paused);
             textWhilePaused = form->CodeMemo1->text();
             EXPECT_TRUE(form->host->Scripter().Running());
             EXPECT_GE(form->ActiveLine(), 3);
             QTest::mouseClick(toolBar->widgetForAction(form->acReset), Qt::LeftButton);
         }},
    });
    EXPECT_EQ(textWhileRunning, textBefore) << "typing during the run does nothing";
    EXPECT_EQ(textWhilePaused, textBefore) << "nor once the run pauses";
    EXPECT_EQ(form->CodeMemo1->text(), textBefore);
    // -1 means no execution point is left after the reset.
    EXPECT_EQ(form->ActiveLine(), -1);
    // The reset ends the run without adding a log entry.
    EXPECT_EQ(Log(), QStringList{QStringLiteral("Processing procedure Calculate")});
    EXPECT_TRUE(errors.messages.empty());
    ASSERT_EQ(running.size(), std::size(kCommandStates));
    ASSERT_EQ(paused.size(), std::size(kCommandStates));
    for (size_t i = 0; i < std::size(kCommandStates); ++i) {
        const CommandStateRow& row = kCommandStates[i];
        EXPECT_EQ(idle[i], row.idle) << row.name << " idle";
        EXPECT_EQ(running[i], row.running) << row.name << " running";
        EXPECT_EQ(paused[i], row.paused) << row.name << " paused";
    }
}

// What an author does while the window seems stuck: types, steps, sets a breakpoint in the
// gutter, clicks into the text. None of it acts then, nor once the run pauses or has ended:
// input kept for later would edit the text, ask the recompile question unasked and step.
struct DroppedInputRow {
    const char* name;
    // The name's row label; pauseFirst also decides whether the third step does anything.
    bool pauseFirst;  // the run is paused from the tool bar, then reset; else reset at once
};
void PrintTo(const DroppedInputRow& row, std::ostream* os) { PrintRow(os, row.name); }

class FormMainDroppedInputTest : public FormMainDebugTest, public ::testing::WithParamInterface<DroppedInputRow> {};

TEST_P(FormMainDroppedInputTest, InputDuringAnUnpausedRunNeverActs) {
    Load(kEndless);
    CursorTo(1);
    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    QsciScintilla& editor = *form->CodeMemo1;
    // The points assume the first visible line is 0 and all lines are equally tall: the middle of
    // row 2 in margin 1, where gutter clicks toggle breakpoints, and 40 px into the text of row 4.
    const int lineHeight = editor.textHeight(0);
    const QPoint gutterLine2(editor.marginWidth(0) + editor.marginWidth(1) / 2, lineHeight * 2 + lineHeight / 2);
    const QPoint textLine4(editor.marginWidth(0) + editor.marginWidth(1) + editor.marginWidth(2) + 40,
                           lineHeight * 4 + lineHeight / 2);
    const QString textBefore = editor.text();
    int pausedLine = -2, lineAfterInput = -2;
    RunSteps({
        {0, [&] { Press(Qt::Key_F9); }},
        {300,
         [&] {
             // Typing, F8 step, F5 breakpoint, a gutter click and a text click, all during the
             // unpaused run.
             QTest::keyClicks(&editor, "xyz");
             Press(Qt::Key_F8);
             Press(Qt::Key_F5);
             QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, gutterLine2);
             QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, textLine4);
             if (GetParam().pauseFirst) {
                 QTest::mouseClick(toolBar->widgetForAction(form->acPause), Qt::LeftButton);
             } else {
                 // Ctrl+F2 resets at once in the rows that do not pause.
                 Press(Qt::Key_F2, Qt::ControlModifier);
             }
         }},
        {300,
         [&] {
             // In the reset row the run has already ended, so this step does nothing.
             if (!GetParam().pauseFirst) return;
             pausedLine = form->ActiveLine();
             // Gives any input held back from the run a chance to act; an unchanged line
             // afterwards shows that no F8 turned into a step.
             QCoreApplication::processEvents();
             lineAfterInput = form->ActiveLine();
             Press(Qt::Key_F2, Qt::ControlModifier);
         }},
    });
    // Drains events left after the steps, so input kept for later would show before the checks.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(form->host->Scripter().Running());
    if (GetParam().pauseFirst) {
        EXPECT_GE(pausedLine, 3);
        EXPECT_EQ(lineAfterInput, pausedLine) << "no step";
    }
    EXPECT_EQ(editor.text(), textBefore);
    // FModified stays false because no typed key reached the text.
    EXPECT_FALSE(form->FModified);
    EXPECT_TRUE(screen.messageBoxes.empty()) << "no recompile question";
    EXPECT_TRUE(form->CodeMemo1->LinesWithMark(TLineMark::Breakpoint).empty());
    int line = -1, index = -1;
    editor.getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1) << "the click in the text did not move the cursor";
    EXPECT_EQ(Log(), QStringList{QStringLiteral("Processing procedure Calculate")});
    EXPECT_TRUE(errors.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, FormMainDroppedInputTest,
                         ::testing::Values(DroppedInputRow{"ThenPaused", true}, DroppedInputRow{"ThenReset", false}),
                         RowName());

// --- stepping, the recompile question and the watch refresh ---------------------------------------

TEST_F(FormMainDebugTest, F8StartsTheMainBlockAndEachStepRefreshesTheWatchesOnceAtTheNewLine) {
    std::vector<int> pausedAt;
    // Zero delays: each step runs inside the pause the previous F8 entered.
    RunSteps({
        {0, [&] { Press(Qt::Key_F8); }},
        {0,
         [&] {
             pausedAt.push_back(form->ActiveLine());
             // The first F8 only starts the run and pauses on the main block's first line; no
             // watch refresh happens for that.
             EXPECT_TRUE(refreshedAt.empty());
             Press(Qt::Key_F8);
         }},
        {0,
         [&] {
             pausedAt.push_back(form->ActiveLine());
             // The second F8 moved one line and refreshed the watches exactly once, at the new
             // line.
             EXPECT_EQ(refreshedAt, std::vector<int>{kMainFirstLine + 1});
             Press(Qt::Key_F2, Qt::ControlModifier);
         }},
    });
    EXPECT_EQ(pausedAt, (std::vector<int>{kMainFirstLine, kMainFirstLine + 1}));
    EXPECT_EQ(refreshedAt, std::vector<int>{kMainFirstLine + 1});
    EXPECT_TRUE(Log().isEmpty()) << "the reset ended the run before line 28 logged";
    EXPECT_EQ(form->ActiveLine(), -1);
}

// Replaces 'v1' on line 28 with 'v2' by selecting it and typing.
void EditLogText(TFormMain& form) {
    const int index = form.CodeMemo1->text(28).indexOf(QStringLiteral("v1"));
    form.CodeMemo1->setSelection(28, index, 28, index + 2);
    // Typing over the selection makes the editor see an edit, so the next F8 asks the recompile
    // question.
    QTest::keyClicks(form.CodeMemo1, "v2");
}

TEST_F(FormMainDebugTest, NoToTheRecompileQuestionKeepsTheOldCodeUntilTheNextEdit) {
    // The answer queue gives the one expected message box its No.
    screen.messageBoxAnswers = {mbrNo};
    RunSteps({
        {0, [&] { Press(Qt::Key_F8); }},
        {0,
         [&] {
             // The edit happens while the run is paused at the main block's first line.
             EditLogText(*form);
             Press(Qt::Key_F8);
         }},
        {0, [&] { Press(Qt::Key_F8); }},  // no question now
        {0, [&] { Press(Qt::Key_F9); }},  // resumes the main block to its end
    });
    // One question across all three runs: the later F8 and the run after the run ended keep the
    // old code silently.
    ASSERT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_EQ(screen.messageBoxes[0].text.ToUtf8(), "Script source has been modified. Start again?");
    // The question offers Yes, No and Cancel in that order.
    EXPECT_EQ(screen.messageBoxes[0].style.Buttons, (std::vector<TMessageBoxResult>{mbrYes, mbrNo, mbrCancel}));

    // Also once the run has ended, the old code runs, without a question.
    RunSteps({
        {0, [&] { Press(Qt::Key_F8); }},
        {0, [&] { Press(Qt::Key_F9); }},
    });
    EXPECT_EQ(screen.messageBoxes.size(), 1u);
    // The next edit compiles again.
    QTest::keyClicks(form->CodeMemo1, " ");
    RunSteps({
        {0, [&] { Press(Qt::Key_F8); }},
        {0, [&] { Press(Qt::Key_F9); }},
    });
    EXPECT_EQ(screen.messageBoxes.size(), 1u);
    const QStringList log = Log();
    // One entry per completed run: two with the old "v1" code and the last with "v2".
    ASSERT_EQ(log.size(), 3) << log.join('|').toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("v1")));
    EXPECT_TRUE(log[1].contains(QStringLiteral("v1")));
    EXPECT_TRUE(log[2].contains(QStringLiteral("v2")));
}

TEST_F(FormMainDebugTest, YesToTheRecompileQuestionHaltsAndRecompilesAndStartsNothing) {
    screen.messageBoxAnswers = {mbrYes};
    RunSteps({
        {0, [&] { Press(Qt::Key_F8); }},
        {0,
         [&] {
             EditLogText(*form);
             Press(Qt::Key_F8);
         }},
    });
    EXPECT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_TRUE(Log().isEmpty());
    // FModified false shows the new text was compiled after the halt.
    EXPECT_FALSE(form->FModified) << "compiled once the halted run had ended";
    EXPECT_EQ(form->ActiveLine(), -1);
    RunSteps({
        {0, [&] { Press(Qt::Key_F8); }},
        {0, [&] { Press(Qt::Key_F9); }},
    });
    // The next run uses the recompiled text and logs "v2".
    ASSERT_EQ(Log().size(), 1);
    EXPECT_TRUE(Log()[0].contains(QStringLiteral("v2")));
}

TEST_F(FormMainDebugTest, CancelInTheRecompileQuestionDoesNothingAndTheRunStaysPaused) {
    screen.messageBoxAnswers = {mbrCancel};
    bool pausedAfterCancel = false;
    int lineAfterCancel = -2;
    RunSteps({
        {0, [&] { Press(Qt::Key_F8); }},
        {0,
         [&] {
             EditLogText(*form);
             Press(Qt::Key_F8);
         }},
        {0,
         [&] {
             // Read while the third step runs inside the pause: the run is still going and paused.
             pausedAfterCancel = form->host->Scripter().Running() && form->host->Scripter().Paused();
             lineAfterCancel = form->ActiveLine();
             Press(Qt::Key_F2, Qt::ControlModifier);
         }},
    });
    EXPECT_EQ(screen.messageBoxes.size(), 1u);
    EXPECT_TRUE(pausedAfterCancel);
    // The F8 that asked did not step; the run stays on the main block's first line.
    EXPECT_EQ(lineAfterCancel, kMainFirstLine);
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(errors.messages.empty());
}

// --- breakpoints and marks ----------------------------------------------------------------------

TEST_F(FormMainDebugTest, ABreakpointOnACommentLineLosesItsMarkAtTheNextCompile) {
    CursorTo(4);
    Press(Qt::Key_F5);
    CursorTo(5);
    Press(Qt::Key_F5);
    EXPECT_TRUE(Marked(4, TLineMark::Breakpoint));
    EXPECT_TRUE(Marked(5, TLineMark::Breakpoint));
    int stoppedAt = -1;
    RunSteps({
        {0, [&] { Press(Qt::Key_F9); }},  // compiles the loaded text, then runs
        {0,
         [&] {
             stoppedAt = form->ActiveLine();
             // The stop shows the execution point mark on the line it stopped at.
             EXPECT_TRUE(Marked(stoppedAt, TLineMark::ExecutionPoint));
             // F9 resumes the paused run to its end.
             Press(Qt::Key_F9);
         }},
    });
    EXPECT_EQ(stoppedAt, 5);
    EXPECT_FALSE(Marked(4, TLineMark::Breakpoint));
    EXPECT_TRUE(Marked(5, TLineMark::Breakpoint));
    // The executable marks: statements yes, comments, declarations and blank lines no.
    EXPECT_TRUE(Marked(3, TLineMark::Executable));
    EXPECT_TRUE(Marked(5, TLineMark::Executable));
    EXPECT_FALSE(Marked(4, TLineMark::Executable));
    EXPECT_FALSE(Marked(0, TLineMark::Executable));
    EXPECT_EQ(form->ActiveLine(), -1);
}

TEST_F(FormMainDebugTest, AClickInTheGutterTogglesTheBreakpointOfThatLine) {
    QsciScintilla& editor = *form->CodeMemo1;
    const int x = editor.marginWidth(0) + editor.marginWidth(1) / 2;
    const int y = editor.textHeight(0) * 6 + editor.textHeight(0) / 2;
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    EXPECT_TRUE(Marked(6, TLineMark::Breakpoint));
    // A second click on the same point clears the mark again.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    EXPECT_FALSE(Marked(6, TLineMark::Breakpoint));
}

TEST_F(FormMainDebugTest, ThePausedWindowWaitsForEventsInsteadOfSpinning) {
    CursorTo(5);
    Press(Qt::Key_F5);
    // User plus system CPU time of this thread; adding the seconds and microseconds parts yields
    // microseconds.
    const auto cpu = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    };
    std::chrono::microseconds start{}, end{};
    // The second step runs inside the pause and reads the clock; 800 ms later the third one reads
    // it again and resets.
    RunSteps({
        {0, [&] { Press(Qt::Key_F9); }},
        {0, [&] { start = cpu(); }},
        {800,
         [&] {
             end = cpu();
             Press(Qt::Key_F2, Qt::ControlModifier);
         }},
    });
    // Under 200 ms of CPU in 800 ms means the paused loop blocked waiting for events.
    EXPECT_LT(end - start, std::chrono::milliseconds(200)) << "CPU time during an 800 ms pause";
}

// --- the execution point out of view --------------------------------------------------------------

TEST_F(FormMainDebugTest, TheExecutionPointIsScrolledIntoViewWhenItMovesAndByShowExecutionPoint) {
    // Calculate's statements lie far below the first screen of the editor.
    constexpr int kFirst = 203;
    std::string source = "var counter;\nprocedure Calculate;\nbegin\n";
    for (int line = 3; line < kFirst; ++line) source += "  // filler\n";
    source += "  counter := 1;\n  counter := 2;\nend;\n";
    Load(source.c_str());
    QsciScintilla& editor = *form->CodeMemo1;
    const auto inView = [&](int line) {
        const int first = editor.firstVisibleLine();
        // SCI_LINESONSCREEN gives how many lines fit; count > 0 rejects an editor that has not
        // been laid out.
        const int count = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        return count > 0 && line >= first && line < first + count;
    };
    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    // A breakpoint on kFirst, then the view goes back to the top so the line starts out of view.
    CursorTo(kFirst);
    Press(Qt::Key_F5);
    CursorTo(0);
    editor.setFirstVisibleLine(0);
    ASSERT_FALSE(inView(kFirst));
    // afterScrollingAway starts true and the others false, so a step that never ran fails its
    // check.
    bool atBreakpoint = false, afterScrollingAway = true, afterCommand = false, afterStep = false;
    RunSteps({
        {0, [&] { Press(Qt::Key_F9); }},
        {0,
         [&] {
             EXPECT_EQ(form->ActiveLine(), kFirst);
             atBreakpoint = inView(kFirst);
             // Scrolls away while paused; the next step checks the paused loop does not pull the
             // view back.
             editor.setFirstVisibleLine(0);
         }},
        {0,
         [&] {
             afterScrollingAway = inView(kFirst);
             // The Show execution point button brings the line back into view.
             QTest::mouseClick(toolBar->widgetForAction(form->acShowExec), Qt::LeftButton);
             afterCommand = inView(kFirst);
             editor.setFirstVisibleLine(0);
             // Scrolled away again so the check after F8 shows that the step itself scrolled.
             Press(Qt::Key_F8);
         }},
        {0,
         [&] {
             EXPECT_EQ(form->ActiveLine(), kFirst + 1);
             afterStep = inView(kFirst + 1);
             Press(Qt::Key_F2, Qt::ControlModifier);
         }},
    });
    EXPECT_TRUE(atBreakpoint) << "the line the run stopped at";
    EXPECT_FALSE(afterScrollingAway) << "the paused loop lets the author scroll away";
    EXPECT_TRUE(afterCommand) << "Show execution point";
    EXPECT_TRUE(afterStep) << "the line a step stopped at";
}

// --- resuming and the audit-step info window -----------------------------------------------------

TEST_F(FormMainDebugTest, AnEntryRunWhilePausedResumesThePausedRunAndLogsNoStartLine) {
    CursorTo(5);
    Press(Qt::Key_F5);
    RunSteps({
        {0, [&] { Press(Qt::Key_F9); }},
        {0, [&] { form->acRunHandleState->trigger(); }},
    });
    EXPECT_EQ(Log(), QStringList{QStringLiteral("Processing procedure Calculate")});
    EXPECT_TRUE(shownInfo.empty());
}

TEST_F(FormMainDebugTest, TheInfoWindowOpensOncePerStartedAuditStepRunWithItsFinalHTML) {
    // With nothing running, this run sets HTML but opens no info window.
    form->acRunHandleClickedInfo->trigger();
    EXPECT_TRUE(shownInfo.empty()) << "HTML set, but no OpenInfo";

    CursorTo(20);
    Press(Qt::Key_F5);
    RunSteps({
        {0, [&] { form->acRunHandleClickedLeft->trigger(); }},
        // Paused after OpenInfo: another audit-step command only resumes the run.
        {0, [&] { form->acRunHandleClickedInfo->trigger(); }},
    });
    // A single entry holding "<p>ab</p>", though two audit-step commands were triggered during the
    // run.
    EXPECT_EQ(shownInfo, std::vector<std::string>{"<p>ab</p>"});
    // The resuming trigger logs no start line, so only the two started runs appear.
    EXPECT_EQ(StartLines(), (QStringList{QStringLiteral("Processing procedure HandleClickedInfo"),
                                         QStringLiteral("Processing procedure HandleClickedLeft")}));
}

// --- stepping through loops ------------------------------------------------------------------

std::int64_t Counter(TFormMain& form) {
    // Reads stack slot 0 of the current script's virtual machine as an integer; the tests below
    // use it as the value of counter, the first global of their scripts.
    return VarToInt64(form.host->Scripter().CurrentScript()->VirtualMachine()->StackSlot(0));
}

// An endless loop on one line, paused from the tool bar: each F8 is one pass of the loop and
// comes back paused on that line.
TEST_F(FormMainDebugTest, F8OnALineThatLoopsOnItselfStopsThereOncePerPass) {
    Load("var counter;\n"
         "procedure Calculate;\n"
         "begin counter := 0;\n"
         "  while True do counter := counter + 1;\n"  // 3
         "end;\n");
    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    std::vector<int> lines;
    std::vector<std::int64_t> counters;
    const auto note = [&] {
        lines.push_back(form->ActiveLine());
        counters.push_back(Counter(*form));
    };
    // The run is paused from the tool bar 300 ms in; each following step runs inside the pause the
    // previous one left.
    RunSteps({
        {0, [&] { Press(Qt::Key_F9); }},
        {300, [&] { QTest::mouseClick(toolBar->widgetForAction(form->acPause), Qt::LeftButton); }},
        {0, [&] { note(); Press(Qt::Key_F8); }},
        {0, [&] { note(); Press(Qt::Key_F8); }},
        {0, [&] { note(); Press(Qt::Key_F8); }},
        {0, [&] { note(); Press(Qt::Key_F2, Qt::ControlModifier); }},
    });
    EXPECT_EQ(lines, (std::vector<int>{3, 3, 3, 3}));
    ASSERT_EQ(counters.size(), 4u);
    // Each F8 is exactly one pass: counter grows by one between notes.
    for (size_t i = 1; i < counters.size(); ++i) EXPECT_EQ(counters[i], counters[i - 1] + 1) << "pass " << i;
    EXPECT_TRUE(errors.messages.empty());
}

// F8 from line 5 stops on line 6, whose breakpoint then must not hold the next F8 there.
TEST_F(FormMainDebugTest, F8OntoABreakpointLineGoesOnAtTheNextF8) {
    CursorTo(5);
    Press(Qt::Key_F5);
    CursorTo(6);
    Press(Qt::Key_F5);
    std::vector<int> lines;
    std::vector<std::int64_t> counters;
    const auto note = [&] {
        lines.push_back(form->ActiveLine());
        counters.push_back(Counter(*form));
    };
    RunSteps({
        {0, [&] { Press(Qt::Key_F9); }},
        {0, [&] { note(); Press(Qt::Key_F8); }},
        {0, [&] { note(); Press(Qt::Key_F8); }},
        {0, [&] { note(); Press(Qt::Key_F9); }},
    });
    EXPECT_EQ(lines, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(counters, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(Marked(6, TLineMark::Breakpoint));
    EXPECT_EQ(Counter(*form), 3);
}

// A loop whose body is on its header line, followed by an empty line: its test and its jump
// back belong to the header, so stepping shows the header once per pass and then the next
// statement, never the empty line, which is not marked executable.
struct LoopLineRow {
    const char* name;
    const char* loop;  // line 4 of Calculate
    std::vector<int> pausedAt;
};
void PrintTo(const LoopLineRow& row, std::ostream* os) { PrintRow(os, row.name); }

class FormMainLoopLineTest : public FormMainDebugTest, public ::testing::WithParamInterface<LoopLineRow> {};

TEST_P(FormMainLoopLineTest, StepsShowTheHeaderAndNeverTheLineAfterTheLoop) {
    const std::string source = std::string("var counter;\n"
                                           "procedure Calculate;\n"
                                           "var i;\n"
                                           "begin counter := 0;\n") +
                               GetParam().loop + "\n"  // 4
                                                 "\n"  // 5
                                                 "  counter := counter * 10;\n"  // 6
                                                 "end;\n";
    Load(source.c_str());
    // The breakpoint on the loop line makes F9 stop at its first visit.
    CursorTo(4);
    Press(Qt::Key_F5);
    std::vector<int> lines;
    std::vector<Step> steps{{0, [&] { Press(Qt::Key_F9); }}};
    // One F8 for each expected stop but the last, which F9 then resumes to the end.
    for (size_t i = 0; i + 1 < GetParam().pausedAt.size(); ++i) {
        steps.push_back({0, [&] {
                             lines.push_back(form->ActiveLine());
                             Press(Qt::Key_F8);
                         }});
    }
    steps.push_back({0, [&] {
                         lines.push_back(form->ActiveLine());
                         Press(Qt::Key_F9);
                     }});
    RunSteps(std::move(steps));
    EXPECT_EQ(lines, GetParam().pausedAt);
    EXPECT_TRUE(Marked(4, TLineMark::Executable));
    EXPECT_FALSE(Marked(5, TLineMark::Executable));
    EXPECT_EQ(Counter(*form), 30);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, FormMainLoopLineTest,
    ::testing::Values(LoopLineRow{"For", "  for i := 1 to 2 do counter := counter + i;", {4, 4, 4, 6, 7}},
                      LoopLineRow{"While", "  while counter < 3 do counter := counter + 1;", {4, 4, 4, 4, 6, 7}}),
    RowName());

}  // namespace
}  // namespace dral
