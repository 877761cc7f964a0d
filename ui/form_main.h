// `TFormMain`: the workbench's main window. It holds the script editor, the log pane, the tool
// box with the library, item-class, value-list, debug-environment and watch panels, the menus,
// the tool bar and the commands, and it owns the script host: the scripter, the project, the
// host object `DRAL` and the objects scripts see beside it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <QMainWindow>
#include <QStringList>

#include "engine/core/value.h"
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

class JSONAuditStepStateData;
class JSONDynamicUIConfiguration;
class TCodeEditor;
class TConfiguration;
class TDataAccessor;
class TDataAccessorUtilities;
class TdiCustomScripter;
class TdiRarorezo;
class TdiVirtualMachine;
class TdiMachineCall;
class TLocalDatabase;
class TProject;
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
    QAction *acRunCalculate, *acRunIsComplete, *acRunHandleState, *acRunHandleClicked, *acRunHandleClickedLeft,
        *acRunHandleClickedInfo, *acStepOver, *acTraceInto, *acRunToCursor, *acRunUntilReturn,
        *acShowExecutionPoint, *acPause, *acReset, *acAddWatch, *acViewWatches, *acToggleBreakpoint,
        *acViewBreakpoints;
    QAction* acOptions;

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
    std::unique_ptr<TdiRarorezo> diRarorezo1;

    // --- fields ---
    std::unique_ptr<TProject> currentProject;
    std::unique_ptr<TDataAccessor> accessor;
    std::unique_ptr<JSONAuditStepStateData> State;
    std::unique_ptr<JSONDynamicUIConfiguration> dynamicUIConfiguration;
    std::unique_ptr<TDataAccessorUtilities> utilities;
    std::unique_ptr<TConfiguration> configuration;
    std::unique_ptr<TLocalDatabase> objectStore;
    TQOSettings* settingsObject = nullptr;  // owned by objectStore's object manager
    int watchListPanelIndex = -1;
    bool FModified = false;
    int FLastModifiedAnswer = 0;
    bool FUpdateWatches = false;

    // Appends a line to the log pane; lines are added together when control returns to the
    // event loop, so a run that logs thousands of lines does not redraw the pane for each.
    void AppendLog(const QString& line);
    // The log pane's text with the lines still waiting.
    QString LogText() const;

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
    void PrepareScriptToRun();
    void acOptionsExecute();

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

    // --- creation steps (form_main_create.cpp) ---
    void FillDebugOptionList();
    void StartApplicationObject();
    void HookScripterEvents();
    void RegisterScriptObjects();
    void RegisterConstants();
    void FillLibraryTree();
    void AddWatchListPanel();

    // --- event handlers ---
    void DoAccessorLogEvent(void* sender, std::string_view line);
    void DoAccessorDataChangedEvent(void* sender, std::string_view key, const ScriptValue& value);
    void DoAccessorGlobalPropertiesChanged(void* sender);
    void ScriptDebug(TdiCustomScripter& sender);
    // Command states are refreshed when the event queue empties, so these do nothing.
    void DoRunningChanged(TdiVirtualMachine& sender) {}
    void DoPauseChanged(TdiMachineCall& call) {}
    void DoOnCompileError(TdiCustomScripter& sender, UString& msg, std::int32_t row, std::int32_t col,
                          bool& showException);

    // --- closing (form_main_close.cpp) ---
    // Copies the editor text into the project and writes the project file; without a file
    // name the save dialog asks for one first. False: the author cancelled the dialog.
    bool SaveProjectForClosing();
    void SaveProjectFile(const std::string& fileName);

    void FlushLog();

    TScreenMessageDialog messages_;
    QStringList pendingLog_;
    bool logFlushQueued_ = false;
    bool shown_ = false;
};

}  // namespace dral
