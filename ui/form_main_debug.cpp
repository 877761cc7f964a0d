// The run and debug commands of the main window: compiling the editor text, the six entry
// runs, stepping, pausing and resetting, breakpoints and the editor's marks, the script host's
// pause handler and the machine's yield hook. What the commands do to the scripter is the script
// host's; here are the questions, the marks and the input held during a run.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>

#include "platform/exception.h"
#include "project/script_host.h"
#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/confirm_box.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"
#include "ui/run_input_gate.h"

namespace dral {

namespace {

[[noreturn]] void SilentAbort() { throw EAbort(std::string_view("Operation aborted")); }

}  // namespace

void TFormMain::BindDebugCommands() {
    // Pause, reset and the close question act during an unpaused run; other input is dropped.
    runGate_ = std::make_unique<TRunInputGate>(this, std::vector<QAction*>{acPause, acReset});
    // A debug command ends silently on a Cancel or a compile error; the silent abort stays in
    // the command, since during a pause it would otherwise end the paused run.
    const auto bind = [this](QAction* action, auto handler) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [handler] {
            RunCommand([&] {
                try {
                    handler();
                } catch (const EAbort&) {
                }
            });
        });
    };
    bind(acRun, [this] { ExecuteEntryRun(kRunCalculate); });
    bind(acRunIsComplete, [this] { ExecuteEntryRun(kRunIsComplete); });
    bind(acRunHandleState, [this] { ExecuteEntryRun(kRunHandleState); });
    bind(acRunHandleClicked, [this] { ExecuteEntryRun(kRunHandleClicked); });
    bind(acRunHandleClickedLeft, [this] { ExecuteEntryRun(kRunHandleClickedLeft); });
    bind(acRunHandleClickedInfo, [this] { ExecuteEntryRun(kRunHandleClickedInfo); });
    bind(acStepOver, [this] { StepCommand(false); });
    bind(acTraceInto, [this] { StepCommand(true); });
    bind(acRunTo, [this] { RunToCommand(); });
    bind(acReturn, [this] {
        CheckRunningMode();
        host->RunUntilReturn();
        FUpdateWatches = true;
    });
    bind(acShowExec, [this] {
        ShowExecutionPoint();
        RevealActiveLine();
    });
    bind(acPause, [this] {
        host->Pause();
        FUpdateWatches = true;
    });
    bind(acReset, [this] { ResetRun(); });
    bind(acToggleBreak, [this] {
        int line = 0, index = 0;
        CodeMemo1->getCursorPosition(&line, &index);
        ToggleBreakAt(line);
    });
    acViewBreak->setEnabled(false);

    connect(CodeMemo1, &QsciScintilla::textChanged, this, [this] { CodeMemo1Change(); });
    connect(CodeMemo1, &QsciScintilla::marginClicked, this,
            [this](int, int line, Qt::KeyboardModifiers) { RunCommand([&] { ToggleBreakAt(line); }); });
    // The command states follow the scripter whenever the event queue has run empty.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { RunCommand([this] { ActionControl(); }); });
    ActionControl();
}

void TFormMain::ActionControl() {
    const TDebugCommandStates states = host ? host->CommandStates() : DebugCommandStates(false, false);
    acRun->setEnabled(states.run);
    acStepOver->setEnabled(states.stepOver);
    acTraceInto->setEnabled(states.traceInto);
    acRunTo->setEnabled(states.runTo);
    acReturn->setEnabled(states.runUntilReturn);
    acShowExec->setEnabled(states.showExecutionPoint);
    acPause->setEnabled(states.pause);
    acReset->setEnabled(states.reset);
}

void TFormMain::CodeMemo1Change() {
    FModified = true;
    FLastModifiedAnswer = 0;
}

void TFormMain::CheckRunningMode() {
    if (!FModified || FLastModifiedAnswer == mbrNo) return;
    if (!host->Running()) {
        PrepareScriptToRun();
        return;
    }
    FLastModifiedAnswer = Confirm("Script source has been modified. Start again?", {mbrYes, mbrNo, mbrCancel});
    switch (FLastModifiedAnswer) {
        case mbrYes:
            PrepareScriptToRun();
            break;
        case mbrNo:
            break;
        default:
            SilentAbort();
    }
}

void TFormMain::PrepareScriptToRun() {
    // A halted run still unwinds below this command (it was paused in the debug hook); its
    // code cannot be replaced before it has ended, and nothing new starts in this command.
    if (!host->Halt()) {
        compileWhenRunEnds_ = true;
        SilentAbort();
    }
    const std::vector<int> marked = CodeMemo1->LinesWithMark(TLineMark::Breakpoint);
    const TCompiledLines compiled = host->Compile(FromQString(CodeMemo1->text()), marked);
    // A marked line without code loses its mark.
    for (int line : marked) {
        if (!std::binary_search(compiled.breakpoints.begin(), compiled.breakpoints.end(), line))
            CodeMemo1->SetLineMark(line, TLineMark::Breakpoint, false);
    }
    SetActiveLine(-1);
    CodeMemo1->ClearLineMarks(TLineMark::Executable);
    for (int line : compiled.executable) {
        if (line < CodeMemo1->lines()) CodeMemo1->SetLineMark(line, TLineMark::Executable, true);
    }
    FModified = false;
}

// A run halted from its pause ends once the command that halted it has returned.
void TFormMain::ResetRun() {
    host->Halt();
    ShowExecutionPoint();
    FUpdateWatches = true;
}

void TFormMain::ToggleBreakAt(int line) {
    host->ToggleBreakpoint(line);
    CodeMemo1->SetLineMark(line, TLineMark::Breakpoint, !CodeMemo1->HasLineMark(line, TLineMark::Breakpoint));
}

void TFormMain::SetActiveLine(int line) {
    if (activeLine_ >= 0) CodeMemo1->SetLineMark(activeLine_, TLineMark::ExecutionPoint, false);
    activeLine_ = line;
    if (line < 0) return;
    CodeMemo1->SetLineMark(line, TLineMark::ExecutionPoint, true);
    CodeMemo1->ensureLineVisible(line);
}

// The paused loop calls ShowExecutionPoint at every event, so only a new active line scrolls;
// the command scrolls to the line also when it did not move, after the author scrolled away.
void TFormMain::RevealActiveLine() {
    if (activeLine_ >= 0) CodeMemo1->ensureLineVisible(activeLine_);
}

void TFormMain::ShowExecutionPoint() {
    const int line = host->ExecutionLine();
    if (line != activeLine_) SetActiveLine(line);
}

void TFormMain::UpdateWatches() {
    if (!FUpdateWatches) return;
    try {
        if (OnUpdateWatchList && host->PausedAtCode()) OnUpdateWatchList();
    } catch (...) {
        // A watch that cannot be shown does not disturb the pause.
    }
    FUpdateWatches = false;
}

// While the script is paused the window keeps working. The hook is called again and again until
// the pause ends, so it waits for the next event instead of spinning. A command that ends the
// pause (a step, Run) returns here, and the step runs before the next call: watches the command
// asked for are refreshed at the next pause, showing the values after the step.
void TFormMain::ScriptDebug() {
    ShowExecutionPoint();
    ActionControl();
    UpdateWatches();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TFormMain::YieldToWindow(TdiMachineCall& call) {
    ActionControl();
    runGate_->ProcessEvents();
}

// An ended run leaves no execution point behind.
void TFormMain::AfterRun() {
    ShowExecutionPoint();
    if (host->Running()) return;
    if (!loadWhenRunEnds_.empty()) {
        const std::string file = std::exchange(loadWhenRunEnds_, std::string());
        // A file that cannot be read is reported here; the run's own end goes on.
        RunCommand([&] { LoadProject(file); });
    }
    if (!compileWhenRunEnds_) return;
    compileWhenRunEnds_ = false;
    try {
        PrepareScriptToRun();
    } catch (const EAbort&) {
        // The compile error is in the log.
    }
}

void TFormMain::ExecuteEntryRun(const TEntryRun& run) {
    CheckRunningMode();
    host->ExecuteEntryRun(run);
    FUpdateWatches = true;
}

void TFormMain::StepCommand(bool traceInto) {
    CheckRunningMode();
    const bool wasRunning = host->Running();
    host->Step(traceInto);
    if (wasRunning) FUpdateWatches = true;
}

void TFormMain::RunToCommand() {
    CheckRunningMode();
    int line = 0, index = 0;
    CodeMemo1->getCursorPosition(&line, &index);
    host->RunToLine(line);
    FUpdateWatches = true;
}

void TFormMain::ProcessOpenInfo() { host->ProcessOpenInfo(); }

void TFormMain::ShowAuditStepInfo(const std::string& html) {
    if (OnShowAuditStepInfo) OnShowAuditStepInfo(html);
}

}  // namespace dral
