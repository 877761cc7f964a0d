// `TFormMain`: the workbench's main window. It holds the script editor, the log pane, the tool
// box with the library, item-class, value-list, debug-environment and watch panels, the menus,
// the tool bar and the commands. The scripter, the project, the host object `DRAL` and the
// objects scripts see beside it live in the script host (`TScriptHost`), which the window
// creates and reads through.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "engine/core/value.h"
#include "platform/callback.h"
#include "project/ordered_dictionary.h"
#include "ui/screen_message_dialog.h"
#include "ui/tool_window_host.h"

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
class TCodeInsightContext;
class TCompletionPopup;
struct TCompletionItem;
class TDRALWatchListView;
class TWatchHandler;
class TdiMethod;
class TConfiguration;
class TDataAccessor;
class TDataAccessorUtilities;
class TDlgNewBulkDralMessageRow;
class TDlgNewBulkValidationRow;
class TFormViewExpressions;
class TLogPane;
class TformClassMapping;
class TFormImportFromDatabase;
class TFormProjectView;
class TFormSelectItem;
class TFrmAuditScriptInfo;
class TformValueList;
class TdiMachineCall;
class TLocalDatabase;
class TProject;
class TRunInputGate;
class TScriptHost;
struct TEntryRun;
class TQOSettings;

// The editor's text before a project replaces it.
extern const char* const kSampleScript;

class TFormMain : public QMainWindow, public IToolWindowHost {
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
    // The debug-property grid's context menu ("Edit" is checkable) and the expression grid's.
    QAction *acUseSelectedProperty, *acSelectedPropertyUseSet, *acEditSelectedProperty,
        *acCreateValidatorFromSelectedProperty, *acCreateDralMessageFromSelectedProperty;
    QAction* pmExpressionsViewUse;
    // "View..." on the item-class and value-list panels.
    QAction *acCMView, *acVLView;
    // "Use" in the context menus of the library tree and the value-list list.
    QAction *acLIBUse, *acVLUse;

    // --- components named elsewhere ---
    TCodeEditor* CodeMemo1;
    TLogPane* memLog;
    QToolBox* ToolBox;
    QTreeWidget* tvLibraryBrowser;
    QListWidget* lbItemClasses;
    QListWidget* lbValueLists;
    QListWidget* clbDebugOptions;
    QPushButton* btnSelectItem;
    QTableWidget* vleDebugProperties;
    QTableWidget* vleGlobalProperties;
    QTableWidget* vleSExpressions;
    QFileDialog* odLoadProject;
    QFileDialog* sdSaveProject;

    // --- fields ---
    // The scripter, the project, DRAL and the objects beside it; null until FormCreate.
    std::unique_ptr<TScriptHost> host;
    std::unique_ptr<TConfiguration> configuration;
    // The window's own connection to the local database (not the global `objectStore`), for the settings row.
    std::unique_ptr<TLocalDatabase> objectStore;
    TQOSettings* settingsObject = nullptr;  // owned by objectStore's object manager
    int watchListPanelIndex = -1;
    TDRALWatchListView* watchListview = nullptr;
    // Evaluates the watches and writes the list's rows; made with the list, gone before the
    // script host whose watches it keeps.
    std::unique_ptr<TWatchHandler> watchHandler;
    // The author's earlier completion choices, kept across requests.
    std::unique_ptr<TCodeInsightContext> FCodeInsightContext;
    bool FModified = false;
    int FLastModifiedAnswer = 0;
    bool FUpdateWatches = false;

    // The tool windows, made after the main window by CreateToolWindows (null before) and kept
    // hidden until a command shows them. Declared after the script host, so they go before the
    // project they show.
    std::unique_ptr<TformClassMapping> formClassMapping;
    std::unique_ptr<TformValueList> formValueList;
    std::unique_ptr<TFormImportFromDatabase> FormImportFromDatabase;
    std::unique_ptr<TFormProjectView> FormProjectView;
    std::unique_ptr<TFormSelectItem> FormSelectItem;
    // Presented by "View/Use..." on the expression grid.
    std::unique_ptr<TFormViewExpressions> FormViewExpressions;
    // Presented by "Create Validator..." and "Create Dral Message..." on the property grid.
    std::unique_ptr<TDlgNewBulkValidationRow> DlgNewBulkValidationRow;
    std::unique_ptr<TDlgNewBulkDralMessageRow> DlgNewBulkDralMessageRow;
    std::unique_ptr<TFrmAuditScriptInfo> FrmAuditScriptInfo;

    // Seams to windows built elsewhere: the watch list's refresh, and the audit-step info
    // window, which shows the HTML an audit-step run left.
    TCallback<void()> OnUpdateWatchList;
    TCallback<void(const std::string& html)> OnShowAuditStepInfo;

    // Appends a line to the log pane; lines are drawn together when control returns to the
    // event loop.
    void AppendLog(const QString& line) override;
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
    void FillClassMappings() override;
    // Answers whether the window may close; asks about unsaved work.
    void FormCloseQuery(bool& canClose);
    // Writes the configuration and asks about a running script; answers whether to close.
    bool FormClose();
    // --- the window layout (form_main_configuration.cpp) ---
    // The stored rectangles (those wider and taller than 64 pixels; one on no screen is moved
    // onto the nearest) and then the tool windows' visibility.
    void RestoreConfiguration();
    // Stores the windows' rectangles and the tool windows' visibility, then writes the file.
    void SaveConfiguration();

    // --- project files (form_main_project_file.cpp) ---
    // Loads the project file `file` into the window: the project, the last project path, the
    // editor and the scripter's source (when the file holds a script), the caption and the side
    // panels. A missing file (or an empty name) does nothing; a file that cannot be read raises
    // one error naming it, and then nothing has changed. Asks nothing: callers that replace the
    // author's work ask ConfirmDiscardOrSave first, and ConfirmEndRun. While a halted run still
    // unwinds (it was paused below the caller), the load follows when the run has ended.
    void LoadProject(const std::string& file) override;
    // The question about unsaved work (a modified editor or a changed project) before something
    // replaces it. Answers whether the caller may go on: true with nothing unsaved, on Ignore, and
    // on Yes once the project was saved; false on Cancel and when the save dialog was cancelled.
    // A failed save raises its error (naming the file).
    bool ConfirmDiscardOrSave() override;
    // The question about a running (or paused) script before something ends it: answers true when
    // nothing runs, and on Yes, which ends the run as "Script reset" does; false otherwise.
    bool ConfirmEndRun() override;
    // "Load Project", "Save", "Save As...".
    void acLoadProjectExecute();
    void acSaveExecute();
    void acSaveAsExecute();

    // The project the workbench works on.
    TProject& Project() override;
    // Replaces the editor's whole text as one undoable edit, so Ctrl+Z brings the old text back.
    void ReplaceEditorText(const QString& text) override;
    QWidget* HostWindow() override { return this; }

    // --- the debug-property panel (form_main_debug_properties.cpp) ---
    // Rebuilds the three grids from the project and sets the option checks from its flags.
    void FillDebugProperties() override;
    void UpdateGlobalPropertiesDisplay();
    // Copies the twenty option checks into the project's flags, rebuilds, marks the project
    // changed. Checks set by FillDebugProperties do not run it.
    void clbDebugOptionsClickCheck();
    // Writes an edited value back into the project; raises the conversion error of a text that
    // does not convert (the value is then unchanged). An unknown key is logged.
    void vleDebugPropertiesSetEditText(int col, int row, const QString& text);
    void acUseSelectedPropertyExecute();
    void acSelectedPropertyUseSetExecute();
    void acEditSelectedPropertyExecute();
    // The selected property's row of a bulk validation or bulk message array, made in the row
    // dialog and inserted after "Ok"; nothing without a selected row.
    void acCreateValidatorFromSelectedPropertyExecute();
    void acCreateDralMessageFromSelectedPropertyExecute();
    void pmExpressionsViewUseClick();
    // --- the tool windows' commands (form_main_tool_windows.cpp) ---
    // Makes the commands of the tool windows made so far available.
    void BindToolWindowCommands();
    // The selected class's mapping window; nothing without a selection or a mapping.
    void acCMViewExecute();
    // The selected value list's window; nothing without a selection.
    void acVLViewExecute();
    // The project data window over the current project.
    void acViewProjectViewExecute();
    // "Options...": the options dialog, modally.
    void acOptionsExecute();
    // The item-selection dialog over the current project; after Ok with a choice, the chosen
    // item becomes the current item (its values shared, not copied).
    void btnSelectItemClick();
    // The import window.
    void acFileImportFromDatabaseExecute();

    // --- running and debugging (form_main_debug.cpp) ---
    // Sets the enabled state of the run and debug commands from the scripter's state; "Run
    // Calculate" acts when idle or paused, the other five entry runs stay enabled.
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

    // --- watches and code insight (form_main_insight.cpp) ---
    // "Add watch": a watch on the editor's selection, or one through the dialog.
    void AddWatchCommand();
    // "View watches": the Watchlist panel becomes the current one.
    void ViewWatchCommand();
    // The editor's word list: the names of the registered classes' methods, sorted.
    void FillAutoCompletionList();
    static bool AcceptMethod(const TdiMethod& method);
    const QStringList& AutoCompletionWords() const { return autoCompletionWords_; }
    // Opens the completion popup at the caret; the engine's list when no script runs.
    void ShowCompletionList();
    // Shows the parameter hint of the call around the caret.
    void ShowParameterHint();
    // The trimmed entry the editor inserts for a chosen `entry`; the choice is remembered.
    QString CodeMemo1InsertAutoCompletionEntry(const QString& entry);
    TCompletionPopup* CompletionPopup() const { return completionPopup_; }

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
    void BindDebugPropertyCommands();
    void BindScriptLineCommands();
    // Makes the load and save dialogs and binds "Load Project", "Save" and "Save As...".
    void BindProjectFileCommands();

    // --- creation steps (form_main_create.cpp) ---
    void FillDebugOptionList();
    void StartApplicationObject();
    void HookScriptHost();
    void FillLibraryTree();
    void AddWatchListPanel();
    void CreateCodeInsight();
    // The engine's dressed list for the caret, with the entry to preselect; false when the
    // engine is not to be asked (no current script, or a script runs).
    bool CodeMemo1GetAutoCompletionListIndex(std::vector<TCompletionItem>& list, int& index);
    // The engine's hint for the call `token` at the caret; `handled` when it was asked.
    void CodeMemo1GetParameterHint(const UString& token, QString& hint, bool& handled);
    // The editor's caret as the engine counts.
    std::int32_t CodeInsightCaret() const;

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
    // After every run the host started: a load or a recompile put off by the run is done.
    void AfterRun();
    // "Script reset": halts the run; one halted from its pause ends when the command returns.
    void ResetRun();
    // The machine's yield hook: the commands of an unpaused run.
    void YieldToWindow(TdiMachineCall& call);
    // Makes `line` the active line (-1: none) and scrolls it into view.
    void SetActiveLine(int line);
    // Scrolls the active line into view.
    void RevealActiveLine();

    // --- closing (form_main_close.cpp) ---
    // Copies the editor text into the project and writes the project file; without a file
    // name the save dialog asks for one first. False: the author cancelled the dialog.
    bool SaveUnsavedWork();
    // Writes the project to `fileName` and clears the editor's modified mark; a failure raises
    // an error naming the file, and the mark and the project's changed flag stay.
    void SaveProjectFile(const std::string& fileName);
    // Opens `dialog` in the projects folder; the picked file, or false when it was cancelled.
    bool PickProjectFile(QFileDialog& dialog, std::string& file);

    // Puts `text` on the clipboard and pastes it at the editor's cursor; the clipboard keeps it.
    void PasteIntoEditor(const std::string& text);

    TScreenMessageDialog messages_;
    std::unique_ptr<TRunInputGate> runGate_;
    int activeLine_ = -1;
    // A Yes to the recompile question halted a run that was still unwinding: the compile
    // follows when the run has ended.
    bool compileWhenRunEnds_ = false;
    // A project file to load once the halted run has ended; empty: none.
    std::string loadWhenRunEnds_;
    bool shown_ = false;
    // The first row of each key in vleDebugProperties: every script SetProperty looks its row up.
    std::unordered_map<std::string, int, TransparentStringHash, std::equal_to<>> debugPropertyRowOfKey_;
    // Set while FillDebugProperties sets the option checks, which are not the author's clicks.
    bool fillingDebugOptions_ = false;
    QStringList autoCompletionWords_;
    TCompletionPopup* completionPopup_ = nullptr;
};

}  // namespace dral
