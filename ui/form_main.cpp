// The main window's construction, log pane, first show and the settings row.
#include "ui/form_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTimer>
#include <QToolBox>

#include "engine/core/code_insight.h"
#include "engine/languages/scripter_machine.h"
#include "engine/libraries/library_startup.h"
#include "localdb/local_database.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/guid.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/class_mappings.h"
#include "ui/code_editor.h"
#include "ui/command_wrapper.h"
#include "ui/dlg_new_bulk_row.h"
#include "ui/form_view_expressions.h"
#include "ui/form_class_mapping.h"
#include "ui/form_import_from_database.h"
#include "ui/form_project_view.h"
#include "ui/form_select_item.h"
#include "ui/form_value_list.h"
#include "ui/frm_audit_script_info.h"
#include "ui/log_pane.h"
#include "ui/qt_text.h"
#include "ui/run_input_gate.h"
#include "ui/watch_handler.h"

namespace dral {

const char* const kSampleScript =
    "function DoSomething;\n"
    "begin\n"
    "    dral.LogString(dral.TableLookupDual('duct sealing electricity', 'boiler', 'ccf'));\n"
    "end;\n"
    "\n"
    "// function Calculate is called by DRAL\n"
    "function Calculate;\n"
    "begin\n"
    "    result := dral.GetProperty('Ductless Type');\n"
    "    dral.LogString(result);\n"
    "    DoSomething;\n"
    "end;";

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("DRAL IDE"));
    resize(1080, 1012);
    // The script host's scripter has the script libraries, and its machines pause through the
    // screen binding, only when made after these calls.
    StartEngineLibraries();
    StartScreenBinding();

    CreateActions();
    CreateMenus();
    CreateToolBar();
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(CreateEditorAndLog());
    splitter->addWidget(CreateToolBox());
    splitter->setChildrenCollapsible(false);
    splitter->widget(0)->setMinimumWidth(20);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({1080 - 174, 174});
    setCentralWidget(splitter);
    BindCommands();
}

TFormMain::~TFormMain() = default;

void TFormMain::AppendLog(const QString& line) { memLog->AddLine(line); }

QString TFormMain::LogText() const { return memLog->Text(); }

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    RunCommand([this] { FormShow(); });
}

void TFormMain::FormShow() {
    SetupIDE();
    // The options dialog opens on top of the shown window, once this show has finished. Without
    // the dialog (a window made without the program's start) its command is unavailable, and the
    // trigger does nothing.
    if (settingsObject && !settingsObject->GetIsUserAndPasswordCorrect())
        QTimer::singleShot(0, acOptions, &QAction::trigger);
}

void TFormMain::SetupIDE() {
    memLog->ClearLog();
    CodeMemo1->SetFoldingAndChangeMarks(true);
    objectStore = std::make_unique<TLocalDatabase>();
    EnsureQOSettings();
    FillClassMappings();
    // A last project that cannot be read is reported once, and the start goes on with the
    // sample text and the empty project.
    RunCommand([this] { LoadProject(configuration->lastProjectPath); });
    RestoreConfiguration();
}

void TFormMain::EnsureQOSettings() {
    TStrelbyObjectManager& manager = objectStore->ObjectManager();
    TQOSettings* settings = manager.FindFirst<TQOSettings>();
    if (!settings) {
        settings = &manager.New<TQOSettings>();
        settings->SetIsPicklistLibraryDownloadCompleted(false);
        settings->SetIsLODownloadCompleted(false);
        settings->SetIsAnchorDownloadCompleted(false);
        settings->SetUpdateLibraryRequested(false);
        settings->SetCurrentPicklistLibraryClass(std::string());
        settings->SetAppID(GUIDToString(CreateGUID()));
        settings->SetIsUserAndPasswordCorrect(false);
        settings->SetSyncState(&manager.New<TQOSyncState>());
        settings->SetUserData(&manager.New<TQOUserData>());
        manager.SaveOrUpdate(*settings);
        manager.Flush();
    }
    // A row stored without its parts gets empty ones in memory only.
    if (!settings->GetSyncState()) settings->SetSyncState(&manager.New<TQOSyncState>());
    if (!settings->GetUserData()) settings->SetUserData(&manager.New<TQOUserData>());
    settingsObject = settings;
}

void TFormMain::FillClassMappings() {
    QStringList classes;
    for (const std::string& name : areaItemClassMappings.GetMappings()) classes.append(QString::fromStdString(name));
    QStringList valueLists;
    for (const TProjectProgramValueList& list : host->Project().valueLists)
        valueLists.append(QString::fromStdString(list.name));
    // Sorted lists order their names without regard to case.
    classes.sort(Qt::CaseInsensitive);
    valueLists.sort(Qt::CaseInsensitive);
    lbItemClasses->clear();
    lbItemClasses->addItems(classes);
    lbValueLists->clear();
    lbValueLists->addItems(valueLists);
}

}  // namespace dral
