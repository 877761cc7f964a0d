// `TFormMain`: the workbench's main window. It holds the script editor, the log pane, the tool
// box with the library, item-class, value-list, debug-environment and watch panels, the menus,
// the tool bar and the commands. The scripter, the project, the host object `DRAL` and the
// objects scripts see beside it live in the script host (`TScriptHost`), which the window
// creates and reads through.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <QMainWindow>
#include <QStringList>

#include "engine/core/value.h"
#include "platform/callback.h"
#include "project/message_dialog.h"

class QAction;
class QFileDialog;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolBox;
class QTreeWidget;

namespace dral {

class TCodeEditor;
class TConfiguration;
class TdiMachineCall;
class TLocalDatabase;
class TRunInputGate;
class TScriptHost;
struct TEntryRun;
class TQOSettings;

// The project's messages shown through the engine's screen binding.
class TScreenMessageDialog : public IMessageDialog {
public:
    void ShowMessage(std::string_view text) override;
};

// The editor's text before a project replaces it.
extern const char* const kSampleScript;

class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    // Builds the widgets, menus, tool bar and commands; the script host comes with FormCreate.
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The creation handler: configuration, application object, project, script host, first
    // compile, library tree, watch panel. Raises what the database or the start-up action raise.
    void FormCreate();

    // The commands are public so that their callers (menus, tool bar, tests) share them.
    QAction *acLoadProject, *acImportFromDatabase, *acSave, *acSaveAs, *acExit;
    QAction *acUndo, *acRedo, *acCopyScriptToClipboard, *acCopyAuditStepScriptToClipboard,
        *acGetAuditScriptFromClipboard, *acGetScriptFromClipboard, *acCreateAuditScriptInterface,
        *acCreateExpressionScriptInterface, *acInsertStringListAsArray;
    QAction* acProjectData;
    QAction *acRun, *acRunIsComplete, *acRunHandleState, *acRunHandleClicked, *acRunHandleClickedLeft,
        *acRunHandleClickedInfo, *acStepOver, *acTraceInto, *acRunTo, *acReturn,
        *acShowExec, *acPause, *acReset, *acAddWatch, *acViewWatch, *acToggleBreak,
        *acViewBreak;
    QAction* acOptions;
    // "Use" in the context menus of the library tree and the value-list list.
    QAction *acLIBUse, *acVLUse;

    // --- components named elsewhere ---
    TCodeEditor* CodeMemo1;
    QPlainTextEdit* memLog;
    QToolBox* ToolBox;
    QTreeWidget* tvLibraryBrowser;
    QListWidget* lbItemClasses;
    QListWidget* lbValueLists;
    QListWidget* clbDebugOptions;
    QPushButton* btnSelectItem;
    QTableWidget* vleDebugProperties;
    QTableWidget* vleGlobalProperties;
    QTableWidget* vleSExpressions;
    QFileDialog* sdSaveProject;

    // --- fields ---
    // The scripter, the project, DRAL and the objects beside it; null until FormCreate.
    std::unique_ptr<TScriptHost> host;
    std::unique_ptr<TConfiguration> configuration;
    std::unique_ptr<TLocalDatabase> objectStore;
    TQOSettings* settingsObject = nullptr;  // owned by objectStore's object manager
    int watchListPanelIndex = -1;
    bool FModified = false;
    int FLastModifiedAnswer = 0;
    bool FUpdateWatches = false;

    // Seams to windows built elsewhere: the watch list's refresh, and the audit-step info
    // window, which shows the HTML an audit-step run left.
    TCallback<void()> OnUpdateWatchList;
    TCallback<void(const std::string& html)> OnShowAuditStepInfo;

    // Appends a line to the log pane; lines are added together when control returns to the
    // event loop, so a run that logs thousands of lines does not redraw the pane for each.
    void AppendLog(const QString& line);
    // The log pane's text with the lines still waiting.
    QString LogText() const;

    // --- script lines, templates and the clipboard (form_main_script_lines.cpp) ---
    void acCreateAuditScriptInterfaceExecute();
    void acCreateExpressionScriptInterfaceExecute();
    void acInsertStringListAsArrayExecute();
    void acCopyScriptToClipboardExecute();
    void acGetScriptFromClipboardExecute();
    void acCopyAuditStepScriptToClipboardExecute();
    void acGetAuditScriptFromClipboardExecute();
    void acLIBUseExecute();
    void acVLUseExecute();

    // --- handlers (public for the commands of other windows and for tests) ---
    void FormShow();
    void SetupIDE();
    void EnsureQOSettings();
    void FillClassMappings();
    // Answers whether the window may close; asks about unsaved work.
    void FormCloseQuery(bool& canClose);
    // Writes the configuration and asks about a running script; answers whether to close.
    bool FormClose();
    void SaveConfiguration();

    // --- running and debugging (form_main_debug.cpp) ---
    // Sets the enabled state of the run and debug commands from the scripter's state; the six
    // entry runs stay enabled.
    void ActionControl();
    // Compiles the editor text when it changed since the last compile; while a script runs,
    // asks first. Cancel raises the silent abort.
    void CheckRunningMode();
    // Compiles the editor text and refreshes the breakpoint, executable-line and execution
    // marks. A compile error is logged and raises the silent abort.
    void PrepareScriptToRun();
    void ShowExecutionPoint();
    // Toggles the engine's breakpoint on the engine line of 0-based editor line `line`.
    void ToggleBreakAt(int line);
    void UpdateWatches();
    void ProcessOpenInfo();
    // Every edit of the editor text.
    void CodeMemo1Change();
    // The editor line of the execution point; -1: none.
    int ActiveLine() const { return activeLine_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // --- layout (form_main_layout.cpp) ---
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    QWidget* CreateToolBox();
    QWidget* CreateDebugEnvironmentPanel();
    QWidget* CreateEditorAndLog();
    void BindCommands();
    void BindDebugCommands();
    void BindScriptLineCommands();

    // --- creation steps (form_main_create.cpp) ---
    void FillDebugOptionList();
    void StartApplicationObject();
    void HookScriptHost();
    void FillLibraryTree();
    void AddWatchListPanel();

    // --- event handlers ---
    void DoAccessorLogEvent(void* sender, std::string_view line);
    void DoAccessorDataChangedEvent(void* sender, std::string_view key, const ScriptValue& value);
    void DoAccessorGlobalPropertiesChanged(void* sender);
    // The script host's pause handler: called again and again while a run is paused.
    void ScriptDebug();
    void ShowAuditStepInfo(const std::string& html);

    // --- running (form_main_debug.cpp) ---
    void ExecuteEntryRun(const TEntryRun& run);
    void StepCommand(bool traceInto);
    void RunToCommand();
    // After every run the host started: a recompile put off by the run is done.
    void AfterRun();
    // The machine's yield hook: the commands of an unpaused run.
    void YieldToWindow(TdiMachineCall& call);
    // Makes `line` the active line (-1: none) and scrolls it into view.
    void SetActiveLine(int line);
    // Scrolls the active line into view.
    void RevealActiveLine();

    // --- closing (form_main_close.cpp) ---
    // Copies the editor text into the project and writes the project file; without a file
    // name the save dialog asks for one first. False: the author cancelled the dialog.
    bool SaveProjectForClosing();
    void SaveProjectFile(const std::string& fileName);

    void FlushLog();

    TScreenMessageDialog messages_;
    std::unique_ptr<TRunInputGate> runGate_;
    int activeLine_ = -1;
    // A Yes to the recompile question halted a run that was still unwinding: the compile
    // follows when the run has ended.
    bool compileWhenRunEnds_ = false;
    QStringList pendingLog_;
    bool logFlushQueued_ = false;
    bool shown_ = false;
};

}  // namespace dral
