// The main window's widgets, commands, menus and tool bar, in the documented orders.
#include <initializer_list>
#include <utility>

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/form_main.h"
#include "ui/log_pane.h"

namespace dral {

namespace {

// "Short|Long" hints: the short part is the tool tip, the long one the status tip.
QAction* MakeAction(QObject* owner, const char* objectName, const char* caption, const char* hint = nullptr) {
    // Without a hint, the caption serves as both tips, with every "&" removed: "Save As..." gives
    // "Save As..." twice. acExit's hint "Beenden|Anwendung beenden" splits at the bar into the
    // tool tip "Beenden" and the status tip "Anwendung beenden".
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromUtf8(objectName));
    const QString text = QString::fromUtf8(hint ? hint : caption).remove(QStringLiteral("&"));
    // A text without "|" gives both tips the whole text.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? text : text.left(bar));
    action->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
    // A command without a handler is unavailable until its handler is connected.
    action->setEnabled(false);
    return action;
}

// nullptr stands for a separator.
void AddActions(QWidget* target, std::initializer_list<QAction*> actions) {
    // Each separator is a new action owned by the target, so it is deleted with it. The same
    // action can be added to several targets, as the debug commands are to the menu, the tool bar
    // and the editor.
    for (QAction* action : actions) {
        if (action) {
            target->addAction(action);
        } else {
            auto* separator = new QAction(target);
            separator->setSeparator(true);
            target->addAction(separator);
        }
    }
}

// A context menu whose entries belong to panels other commands fill.
void AddContextMenu(QWidget* widget, std::initializer_list<const char*> captions) {
    // The policy makes a right click list the widget's actions; each caption becomes a disabled
    // entry, and a nullptr caption becomes a separator.
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char* caption : captions) {
        auto* action = new QAction(widget);
        if (caption) {
            action->setText(QString::fromUtf8(caption));
            action->setEnabled(false);
        } else {
            action->setSeparator(true);
        }
        widget->addAction(action);
    }
}

// Two columns, key and value, with the value column stretching to the grid's width. Whole rows are
// selected, one at a time, and nothing is edited in place; acEditSelectedPropertyExecute switches
// the property grid to cell selection and editing.
QTableWidget* MakeNameValueGrid(const char* objectName) {
    auto* grid = new QTableWidget(0, 2);
    grid->setObjectName(QString::fromUtf8(objectName));
    grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    // Starting widths of 99 and 69 pixels; the stretch then widens the value column to fill the
    // grid.
    grid->setColumnWidth(0, 99);
    grid->setColumnWidth(1, 69);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setVisible(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

}  // namespace

// Every command starts disabled through MakeAction; BindCommands and the bindings it calls enable
// each one they connect, and BindDebugCommands disables acViewBreak again. The actions must exist
// before the menus, the tool bar, the tool box and the editor add them.
void TFormMain::CreateActions() {
    acLoadProject = MakeAction(this, "acLoadProject", "Load Project");
    acImportFromDatabase = MakeAction(this, "acImportFromDatabase", "Import from Database..");
    acSave = MakeAction(this, "acSave", "Save");
    acSaveAs = MakeAction(this, "acSaveAs", "Save As...");
    // The "&" marks the menu mnemonic; MakeAction strips it from the tips.
    acExit = MakeAction(this, "acExit", "&Beenden", "Beenden|Anwendung beenden");
    acUndo = MakeAction(this, "acUndo", "Undo");
    acRedo = MakeAction(this, "acRedo", "Redo");
    acCopyScriptToClipboard =
        MakeAction(this, "acCopyScriptToClipboard", "Copy Script To Clipboard", "Copy script to clipboard");
    acCopyAuditStepScriptToClipboard =
        MakeAction(this, "acCopyAuditStepScriptToClipboard", "Copy Audit Step Script To Clipboard");
    acGetAuditScriptFromClipboard = MakeAction(this, "acGetAuditScriptFromClipboard", "Get Audit Script From Clipboard");
    acGetScriptFromClipboard = MakeAction(this, "acGetScriptFromClipboard", "Get Script From Clipboard");
    acCreateAuditScriptInterface = MakeAction(this, "acCreateAuditScriptInterface", "Create Audit Script Interface");
    acCreateExpressionScriptInterface =
        MakeAction(this, "acCreateExpressionScriptInterface", "Create Expression Script Interface");
    acInsertStringListAsArray = MakeAction(this, "acInsertStringListAsArray", "Insert StringList as Array");
    acProjectData = MakeAction(this, "acProjectData", "Project Data...");
    acRun = MakeAction(this, "acRun", "Run Calculate");
    acRunIsComplete = MakeAction(this, "acRunIsComplete", "Run IsComplete");
    acRunHandleState = MakeAction(this, "acRunHandleState", "Run HandleState");
    acRunHandleClicked = MakeAction(this, "acRunHandleClicked", "Run HandleClicked");
    acRunHandleClickedLeft = MakeAction(this, "acRunHandleClickedLeft", "Run HandleClickedLeft");
    acRunHandleClickedInfo = MakeAction(this, "acRunHandleClickedInfo", "Run HandleClickedInfo");
    acStepOver = MakeAction(this, "acStepOver", "Step over");
    acTraceInto = MakeAction(this, "acTraceInto", "Trace into");
    acRunTo = MakeAction(this, "acRunTo", "Run to cursor");
    acReturn = MakeAction(this, "acReturn", "Run until return");
    acShowExec = MakeAction(this, "acShowExec", "Show execution point");
    acPause = MakeAction(this, "acPause", "Pause");
    acReset = MakeAction(this, "acReset", "Script reset");
    acAddWatch = MakeAction(this, "acAddWatch", "Add watch");
    acViewWatch = MakeAction(this, "acViewWatch", "View watches");
    acToggleBreak = MakeAction(this, "acToggleBreak", "Toggle breakpoint");
    acViewBreak = MakeAction(this, "acViewBreak", "View breakpoints");
    acOptions = MakeAction(this, "acOptions", "Options...");
    acCMView = MakeAction(this, "acCMView", "View...");
    acVLView = MakeAction(this, "acVLView", "View...");
    acLIBUse = MakeAction(this, "acLIBUse", "Use");
    acVLUse = MakeAction(this, "acVLUse", "Use");

    // "Run IsComplete" has no hint; the other commands' hints equal their captions.
    acRun->setToolTip(QStringLiteral("Run"));
    acRun->setStatusTip(QStringLiteral("Run"));
    // Clearing both tips overrides what MakeAction derived from the caption.
    acRunIsComplete->setToolTip(QString());
    acRunIsComplete->setStatusTip(QString());
    // Each key is set on the action itself, so it is shared by every menu, tool bar and context
    // menu that shows the action.
    const std::pair<QAction*, QKeySequence> shortcuts[] = {
        {acRun, QKeySequence(Qt::Key_F9)},
        {acStepOver, QKeySequence(Qt::Key_F8)},
        {acTraceInto, QKeySequence(Qt::Key_F7)},
        {acRunTo, QKeySequence(Qt::Key_F4)},
        {acReturn, QKeySequence(Qt::SHIFT | Qt::Key_F11)},
        {acPause, QKeySequence(Qt::SHIFT | Qt::Key_F9)},
        {acReset, QKeySequence(Qt::CTRL | Qt::Key_F2)},
        {acToggleBreak, QKeySequence(Qt::Key_F5)},
        {acAddWatch, QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {acViewWatch, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W)},
        {acViewBreak, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B)},
    };
    for (const auto& [action, keys] : shortcuts) action->setShortcut(keys);
}

// nullptr entries become separators; the Help menu is added with no entries.
void TFormMain::CreateMenus() {
    QMenuBar* bar = menuBar();
    AddActions(bar->addMenu(QStringLiteral("File")),
               {acLoadProject, acImportFromDatabase, nullptr, acSave, acSaveAs, nullptr, acExit});
    AddActions(bar->addMenu(QStringLiteral("Edit")),
               {acUndo, acRedo, acCopyScriptToClipboard, acCopyAuditStepScriptToClipboard,
                acGetAuditScriptFromClipboard, acGetScriptFromClipboard, acCreateAuditScriptInterface,
                acCreateExpressionScriptInterface, acInsertStringListAsArray});
    AddActions(bar->addMenu(QStringLiteral("View")), {acProjectData});
    AddActions(bar->addMenu(QStringLiteral("&Debug")),
               {acRun, acRunIsComplete, nullptr, acRunHandleState, acRunHandleClicked,
                acRunHandleClickedLeft, acRunHandleClickedInfo, nullptr, acStepOver, acTraceInto, acRunTo,
                acReturn, acShowExec, acPause, acReset, nullptr, acAddWatch, acViewWatch,
                acToggleBreak, acViewBreak});
    AddActions(bar->addMenu(QStringLiteral("Tools")), {acOptions});
    bar->addMenu(QStringLiteral("Help"));
}

// The tool bar cannot be moved; it repeats the main debug commands and the script copy from the
// menus.
void TFormMain::CreateToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // At least 28 pixels high, not fixed: a bar too narrow for its buttons grows when its
    // overflow arrow is clicked, to show the buttons that did not fit.
    bar->setMinimumHeight(28);
    bar->setMovable(false);
    AddActions(bar, {acRun, acPause, nullptr, acShowExec, acReset, acStepOver, acTraceInto,
                     acReturn, acRunTo, nullptr, acToggleBreak, acAddWatch, acViewWatch, nullptr,
                     acCopyScriptToClipboard});
}

// Builds the panel from top to bottom. First come the option list that FillDebugOptionList fills
// and the select button. Next is the property grid, which takes the spare height through its
// stretch factor. Last are the global-property and expression grids at a fixed 147 pixels. The
// grid commands are created here and start disabled, like all actions from MakeAction.
QWidget* TFormMain::CreateDebugEnvironmentPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("Options")));
    clbDebugOptions = new QListWidget;
    clbDebugOptions->setObjectName(QStringLiteral("clbDebugOptions"));
    layout->addWidget(clbDebugOptions);
    btnSelectItem = new QPushButton(QStringLiteral("Select Item"));
    btnSelectItem->setObjectName(QStringLiteral("btnSelectItem"));
    // The item selection window is not built: the button is unavailable until it is.
    btnSelectItem->setEnabled(false);
    layout->addWidget(btnSelectItem);
    layout->addWidget(new QLabel(QStringLiteral("Available Properties")));
    // FillDebugProperties replaces the rows of this grid and of the two below; the property grid
    // also gains rows as scripts set keys it does not yet hold.
    vleDebugProperties = MakeNameValueGrid("vleDebugProperties");
    acUseSelectedProperty = MakeAction(this, "acUseSelectedProperty", "Use as Get");
    acSelectedPropertyUseSet = MakeAction(this, "acSelectedPropertyUseSet", "Use as Set");
    acEditSelectedProperty = MakeAction(this, "acEditSelectedProperty", "Edit");
    // Checkable: acEditSelectedPropertyExecute reads the checked state to turn in-place editing on
    // or off.
    acEditSelectedProperty->setCheckable(true);
    acCreateValidatorFromSelectedProperty =
        MakeAction(this, "acCreateValidatorFromSelectedProperty", "Create Validator...");
    acCreateDralMessageFromSelectedProperty =
        MakeAction(this, "acCreateDralMessageFromSelectedProperty", "Create Dral Message...");
    vleDebugProperties->setContextMenuPolicy(Qt::ActionsContextMenu);
    AddActions(vleDebugProperties, {acUseSelectedProperty, acSelectedPropertyUseSet, acEditSelectedProperty, nullptr,
                                    acCreateValidatorFromSelectedProperty, acCreateDralMessageFromSelectedProperty});
    layout->addWidget(vleDebugProperties, 1);
    vleGlobalProperties = MakeNameValueGrid("vleGlobalProperties");
    vleGlobalProperties->setToolTip(QStringLiteral("Global Properties"));
    vleGlobalProperties->setFixedHeight(147);
    layout->addWidget(vleGlobalProperties);
    vleSExpressions = MakeNameValueGrid("vleSExpressions");
    vleSExpressions->setToolTip(QStringLiteral("SExpressions"));
    vleSExpressions->setFixedHeight(147);
    pmExpressionsViewUse = MakeAction(this, "pmExpressionsViewUse", "View/Use...");
    vleSExpressions->setContextMenuPolicy(Qt::ActionsContextMenu);
    vleSExpressions->addAction(pmExpressionsViewUse);
    layout->addWidget(vleSExpressions);
    return panel;
}

// Pages are added in the order Library, Item Classes, Value Lists, Debug Environment, so index 3
// opens Debug Environment. AddWatchListPanel later appends the watch list as the next page. The
// actions added to the lists must already exist.
QWidget* TFormMain::CreateToolBox() {
    ToolBox = new QToolBox;
    ToolBox->setObjectName(QStringLiteral("ToolBox"));
    ToolBox->setMinimumWidth(174);
    tvLibraryBrowser = new QTreeWidget;
    tvLibraryBrowser->setObjectName(QStringLiteral("tvLibraryBrowser"));
    tvLibraryBrowser->setHeaderHidden(true);
    tvLibraryBrowser->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvLibraryBrowser->addAction(acLIBUse);
    ToolBox->addItem(tvLibraryBrowser, QStringLiteral("Library"));
    lbItemClasses = new QListWidget;
    lbItemClasses->setObjectName(QStringLiteral("lbItemClasses"));
    // "New Instance..." and "Copy to Clipboard" have no command behind them.
    lbItemClasses->addAction(acCMView);
    // acCMView was added before AddContextMenu sets the context-menu policy, so it heads the
    // list's menu, followed by the two disabled entries.
    AddContextMenu(lbItemClasses, {"New Instance...", "Copy to Clipboard"});
    ToolBox->addItem(lbItemClasses, QStringLiteral("Item Classes"));
    lbValueLists = new QListWidget;
    lbValueLists->setObjectName(QStringLiteral("lbValueLists"));
    lbValueLists->setContextMenuPolicy(Qt::ActionsContextMenu);
    lbValueLists->addAction(acVLUse);
    lbValueLists->addAction(acVLView);
    ToolBox->addItem(lbValueLists, QStringLiteral("Value Lists"));
    ToolBox->addItem(CreateDebugEnvironmentPanel(), QStringLiteral("Debug Environment"));
    ToolBox->setCurrentIndex(3);
    return ToolBox;
}

// The editor sits above and the log below. The editor's context menu carries the debug commands.
QWidget* TFormMain::CreateEditorAndLog() {
    auto* splitter = new QSplitter(Qt::Vertical);
    CodeMemo1 = new TCodeEditor;
    CodeMemo1->setObjectName(QStringLiteral("CodeMemo1"));
    CodeMemo1->setContextMenuPolicy(Qt::ActionsContextMenu);
    AddActions(CodeMemo1, {acRun, nullptr, acStepOver, acTraceInto, acRunTo, acReturn,
                           acShowExec, acPause, acReset, nullptr, acAddWatch, acViewWatch,
                           acToggleBreak, acViewBreak});
    // The editor opens with kSampleScript; FormCreate's PrepareScriptToRun later compiles whatever
    // text it then holds.
    CodeMemo1->SetScriptText(QString::fromUtf8(kSampleScript));
    splitter->addWidget(CodeMemo1);

    auto* bottom = new QWidget;
    auto* layout = new QVBoxLayout(bottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Log:")));
    memLog = new TLogPane(0);
    memLog->setObjectName(QStringLiteral("memLog"));
    layout->addWidget(memLog);
    splitter->addWidget(bottom);
    // Only the editor grows or shrinks when the window is resized.
    splitter->setStretchFactor(0, 1);
    // Initial heights: 1012 - 28 - 194 = 790 pixels for the editor and 194 for the log.
    splitter->setSizes({1012 - 28 - 194, 194});
    return splitter;
}

// Each bound command is enabled, and its handler runs through RunCommand when triggered; the
// lambda keeps its own copy of the handler. The editor, grids and option list must exist first,
// since BindDebugCommands and BindDebugPropertyCommands connect to their signals and set the
// property grid's delegate.
void TFormMain::BindCommands() {
    const auto bind = [this](QAction* action, auto handler) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [handler] { RunCommand(handler); });
    };
    bind(acExit, [this] { close(); });
    // Undo and redo act on the editor's own history, which ReplaceEditorText keeps by replacing a
    // selection instead of setting the text.
    bind(acUndo, [this] { CodeMemo1->undo(); });
    bind(acRedo, [this] { CodeMemo1->redo(); });
    bind(acAddWatch, [this] { AddWatchCommand(); });
    bind(acViewWatch, [this] { ViewWatchCommand(); });
    // The debug bindings create the run input gate over acPause and acReset, and set each
    // command's state from the scripter through ActionControl.
    BindDebugCommands();
    BindDebugPropertyCommands();
    BindScriptLineCommands();
    BindProjectFileCommands();
}

}  // namespace dral
