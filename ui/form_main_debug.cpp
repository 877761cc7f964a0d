// The run and debug commands of the main window: compiling the editor text, the six entry
// runs, stepping, pausing and resetting, breakpoints and the editor's marks, the scripter's
// debug hook and the machine's yield hook.
#include <string>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>

#include "engine/core/scripter.h"
#include "engine/core/simplified_code.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "engine/languages/scripter_language.h"
#include "model/audit_step_state.h"
#include "platform/exception.h"
#include "platform/string_list.h"
#include "project/project.h"
#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/confirm_box.h"
#include "ui/form_main.h"
#include "ui/qt_text.h"
#include "ui/run_input_gate.h"

namespace dral {

// What the six entry runs differ in.
struct TEntryRun {
    enum class Result { None, IsComplete, HandleState };
    const char* routine;
    const char* startLine;
    // Audit-step runs clear the step's HTML before the call and may open its info window after.
    bool auditStep;
    Result result;
};

namespace {

[[noreturn]] void SilentAbort() { throw EAbort(std::string_view("Operation aborted")); }

constexpr TEntryRun kRunCalculate{"Calculate", "Processing procedure Calculate", false, TEntryRun::Result::None};
constexpr TEntryRun kRunIsComplete{"IsComplete", "Processing function IsComplete", true,
                                   TEntryRun::Result::IsComplete};
constexpr TEntryRun kRunHandleState{"HandleState", "Processing function HandleState", true,
                                    TEntryRun::Result::HandleState};
constexpr TEntryRun kRunHandleClicked{"HandleClicked", "Processing procedure HandleClicked", true,
                                      TEntryRun::Result::None};
constexpr TEntryRun kRunHandleClickedLeft{"HandleClickedLeft", "Processing procedure HandleClickedLeft", true,
                                          TEntryRun::Result::None};
constexpr TEntryRun kRunHandleClickedInfo{"HandleClickedInfo", "Processing procedure HandleClickedInfo", true,
                                          TEntryRun::Result::None};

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
        diRarorezo1->DebugRunUntilReturn();
        FUpdateWatches = true;
    });
    bind(acShowExec, [this] {
        ShowExecutionPoint();
        RevealActiveLine();
    });
    bind(acPause, [this] {
        diRarorezo1->SetPaused(true);
        FUpdateWatches = true;
    });
    bind(acReset, [this] {
        diRarorezo1->Halt();
        ShowExecutionPoint();
        FUpdateWatches = true;
    });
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

bool TFormMain::ScriptPaused() const {
    const TdiScript* script = diRarorezo1 ? diRarorezo1->CurrentScript() : nullptr;
    const TdiVirtualMachine* machine = script ? script->VirtualMachine() : nullptr;
    return machine && machine->Paused();
}

void TFormMain::ActionControl() {
    if (!diRarorezo1) return;
    const bool running = diRarorezo1->Running();
    const bool paused = ScriptPaused();
    const bool idleOrPaused = !running || paused;
    acStepOver->setEnabled(idleOrPaused);
    acTraceInto->setEnabled(idleOrPaused);
    acRunTo->setEnabled(idleOrPaused);
    acReturn->setEnabled(running && paused);
    acShowExec->setEnabled(running && paused);
    acPause->setEnabled(running && !paused);
    acReset->setEnabled(running);
}

void TFormMain::CodeMemo1Change() {
    FModified = true;
    FLastModifiedAnswer = 0;
}

void TFormMain::CheckRunningMode() {
    if (!FModified || FLastModifiedAnswer == mbrNo) return;
    if (!diRarorezo1->Running()) {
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
    diRarorezo1->Halt();
    // A halted run still unwinds below this command (it was paused in the debug hook); its
    // code cannot be replaced before it has ended, and nothing new starts in this command.
    if (diRarorezo1->Running()) {
        compileWhenRunEnds_ = true;
        SilentAbort();
    }
    TStringList lines;
    lines.SetText(FromQString(CodeMemo1->text()).View());
    diRarorezo1->SetSourceCode(lines);
    diRarorezo1->Compile();
    diRarorezo1->SolveAbsoluteAddressing();
    SetBreakPoints();
    SetActiveLine(-1);
    CodeMemo1->ClearLineMarks(TLineMark::Executable);
    if (!diRarorezo1->ExpandedDebugInfo()) diRarorezo1->ExpandDebugInfo(true);
    for (TSimplifiedCode* code = diRarorezo1->FirstInstruction(); code; code = code->Next) DisplayLineAttr(code);
    FModified = false;
}

void TFormMain::DisplayLineAttr(TSimplifiedCode* instruction) {
    const int line = LineNumberFromInstruction(instruction);
    if (instruction && line >= 0 && line < CodeMemo1->lines() &&
        InstructionIsExecutable(diRarorezo1->FirstInstruction(), instruction))
        CodeMemo1->SetLineMark(line, TLineMark::Executable, true);
}

// A fresh compile has no breakpoints, so toggling sets them; a marked line without code loses
// its mark.
void TFormMain::SetBreakPoints() {
    for (int line : CodeMemo1->LinesWithMark(TLineMark::Breakpoint)) {
        if (!diRarorezo1->DebugToggleBreakLine(line + 1)) CodeMemo1->SetLineMark(line, TLineMark::Breakpoint, false);
    }
}

void TFormMain::ToggleBreakAt(int line) {
    diRarorezo1->DebugToggleBreakLine(line + 1);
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
    const TdiScript* script = diRarorezo1->CurrentScript();
    const TdiVirtualMachine* machine = script ? script->VirtualMachine() : nullptr;
    const int line = LineNumberFromInstruction(machine ? machine->NextInstruction() : nullptr);
    if (line != activeLine_) SetActiveLine(line);
}

void TFormMain::UpdateWatches() {
    if (!FUpdateWatches) return;
    try {
        const TdiScript* script = diRarorezo1->CurrentScript();
        const TdiVirtualMachine* machine = script ? script->VirtualMachine() : nullptr;
        if (OnUpdateWatchList && diRarorezo1->Running() && diRarorezo1->Compiled() &&
            diRarorezo1->DebugExecutionLine() != -1 && machine && machine->NextInstruction())
            OnUpdateWatchList();
    } catch (...) {
        // A watch that cannot be shown does not disturb the pause.
    }
    FUpdateWatches = false;
}

// While the script is paused the window keeps working. The hook is called again and again until
// the pause ends, so it waits for the next event instead of spinning. A command that ends the
// pause (a step, Run) returns here, and the step runs before the next call: watches the command
// asked for are refreshed at the next pause, showing the values after the step.
void TFormMain::ScriptDebug(TdiCustomScripter& sender) {
    ShowExecutionPoint();
    ActionControl();
    UpdateWatches();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TFormMain::YieldToWindow(TdiMachineCall& call) {
    ActionControl();
    runGate_->ProcessEvents();
}

template <class Start>
void TFormMain::RunScript(Start&& start) {
    if (TdiScript* script = diRarorezo1->CurrentScript(); script && script->VirtualMachine())
        script->VirtualMachine()->SetYieldHook(MakeMachineProc<&TFormMain::YieldToWindow>(this));
    try {
        start();
    } catch (...) {
        AfterRun();
        throw;
    }
    AfterRun();
}

// An ended run leaves no execution point behind.
void TFormMain::AfterRun() {
    ShowExecutionPoint();
    if (!compileWhenRunEnds_ || diRarorezo1->Running()) return;
    compileWhenRunEnds_ = false;
    try {
        PrepareScriptToRun();
    } catch (const EAbort&) {
        // The compile error is in the log.
    }
}

void TFormMain::ExecuteEntryRun(const TEntryRun& run) {
    CheckRunningMode();
    diRarorezo1->SetPaused(false);
    if (diRarorezo1->Running()) {
        // Called from the paused run's debug hook: the paused run goes on, whatever it runs.
        diRarorezo1->SetRunning(true);
        FUpdateWatches = true;
        return;
    }
    AppendLog(QString::fromUtf8(run.startLine));
    if (run.auditStep) {
        currentProject->FAuditScriptHTML.clear();
        currentProject->FAuditScriptOpenInfo = false;
    }
    ScriptValue result;
    RunScript([&] { result = diRarorezo1->ExecuteSubroutine(UString::FromLatin1(run.routine)); });
    LogEntryResult(run, result);
    FUpdateWatches = true;
    // Only the command that started the run: one that resumed a paused run returned above.
    if (run.auditStep) ProcessOpenInfo();
}

void TFormMain::LogEntryResult(const TEntryRun& run, const ScriptValue& result) {
    switch (run.result) {
        case TEntryRun::Result::None:
            break;
        case TEntryRun::Result::IsComplete:
            AppendLog(QStringLiteral("IsComplete result: ") + ToQString(VarToStr(result)));
            break;
        case TEntryRun::Result::HandleState: {
            AppendLog(QStringLiteral("HandleState state object: "));
            const auto line = [this](const char* name, const std::string& value) {
                AppendLog(QStringLiteral("State.") + QString::fromUtf8(name) + QStringLiteral(" = ") +
                          QString::fromStdString(value));
            };
            JSONAuditStepStateData::JsonMembers([&](const char* name, auto member) {
                const auto& value = State.get()->*member;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>) {
                    line(name, value ? "True" : "False");
                } else {
                    line(name, value);
                }
            });
            break;
        }
    }
}

void TFormMain::StepCommand(bool traceInto) {
    CheckRunningMode();
    diRarorezo1->SetPaused(true);
    if (diRarorezo1->Running()) {
        if (traceInto) {
            diRarorezo1->DebugTraceIntoLine();
        } else {
            diRarorezo1->DebugStepOverLine();
        }
        FUpdateWatches = true;
    } else {
        // The main block starts with the pause set, so it stops after its first instruction.
        RunScript([this] { diRarorezo1->SetRunning(true); });
    }
}

void TFormMain::RunToCommand() {
    CheckRunningMode();
    int line = 0, index = 0;
    CodeMemo1->getCursorPosition(&line, &index);
    // With nothing running this starts the main block, which returns when the run has ended.
    if (diRarorezo1->Running()) {
        diRarorezo1->DebugRunToLine(line + 1);
    } else {
        RunScript([&] { diRarorezo1->DebugRunToLine(line + 1); });
    }
    FUpdateWatches = true;
}

void TFormMain::ProcessOpenInfo() {
    if (currentProject->FAuditScriptOpenInfo && OnShowAuditStepInfo)
        OnShowAuditStepInfo(currentProject->FAuditScriptHTML);
}

void TFormMain::DoOnCompileError(TdiCustomScripter& sender, UString& msg, std::int32_t row, std::int32_t col,
                                 bool& showException) {
    const std::string line = "Script Error => " + msg.ToUtf8() + " in row: " + std::to_string(row) +
                             ", col: " + std::to_string(col);
    if (const TProjectLogEvent& log = currentProject->OnLog()) log(currentProject.get(), line);
    showException = false;
}

}  // namespace dral
