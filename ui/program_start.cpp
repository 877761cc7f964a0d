// Program start and the message loop.
#include "ui/program_start.h"

#include <chrono>
#include <exception>

#include <QApplication>

#include "engine/languages/screen_binding.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/localdb_types.h"
#include "localdb/worker_thread.h"
#include "model/model_types.h"
#include "platform/log.h"
#include "project/project_types.h"
#include "sync/qde_sync_thread.h"
#include "ui/dlg_new_bulk_row.h"
#include "ui/form_class_mapping.h"
#include "ui/form_import_from_database.h"
#include "ui/form_main.h"
#include "ui/form_options.h"
#include "ui/form_project_view.h"
#include "ui/form_select_item.h"
#include "ui/form_value_list.h"
#include "ui/form_view_expressions.h"
#include "ui/frm_audit_script_info.h"
#include "ui/forms/qt_form_screen.h"
#include "ui/qt_main_thread_dispatcher.h"
#include "ui/qt_screen_binding.h"

namespace dral {
namespace {

// How long the exit waits for worker threads: a stopped run ends within seconds, and a session
// closed at exit gives up after a few seconds.
constexpr std::chrono::seconds kWorkerExitWait{10};

}  // namespace

std::unique_ptr<TFormMain> CreateFormMain() {
    auto form = std::make_unique<TFormMain>();
    try {
        form->FormCreate();
        return form;
    } catch (const std::exception& error) {
        if (TScreenBinding* screen = ScreenBinding()) {
            TMessageBoxStyle style;
            style.Buttons = {mbrOk};
            style.Icon = TMessageBoxIcon::Error;
            style.EscapeResult = mbrOk;
            // what() is the UTF-8 message, for the platform's exceptions too.
            screen->MessageBox(UString::FromUtf8(error.what()), screen->ApplicationTitle(), style);
        }
        return nullptr;
    }
}

namespace {

template <class Window>
void MakeToolWindow(TFormMain& formMain, std::unique_ptr<Window>& slot) {
    slot = std::make_unique<Window>(&formMain);
}

}  // namespace

void CreateToolWindows(TFormMain& formMain) {
    // In the workbench's order (the options dialog, made by the program's start, comes before
    // them): the class mapping, the value list, the import window, the project data, the item
    // selection, the expressions, the two bulk-row dialogs and the audit-step info window.
    MakeToolWindow(formMain, formMain.formClassMapping);
    MakeToolWindow(formMain, formMain.formValueList);
    MakeToolWindow(formMain, formMain.FormImportFromDatabase);
    MakeToolWindow(formMain, formMain.FormProjectView);
    MakeToolWindow(formMain, formMain.FormSelectItem);
    MakeToolWindow(formMain, formMain.FormViewExpressions);
    MakeToolWindow(formMain, formMain.DlgNewBulkValidationRow);
    MakeToolWindow(formMain, formMain.DlgNewBulkDralMessageRow);
    MakeToolWindow(formMain, formMain.FrmAuditScriptInfo);
    // Audit-step runs that asked for the info window show their HTML there.
    formMain.OnShowAuditStepInfo = {[](void* info, const std::string& html) {
                                        static_cast<TFrmAuditScriptInfo*>(info)->ShowHTML(QString::fromStdString(html));
                                    },
                                    formMain.FrmAuditScriptInfo.get()};
    formMain.BindToolWindowCommands();
}

void OpenTypeLayers() {
    RegisterModelTypes();
    RegisterLocalDatabaseTypes();
    RegisterProjectTypes();
}

int RunWorkbench() {
    OpenTypeLayers();
    QApplication::setApplicationDisplayName(QStringLiteral("DRAL IDE"));
    TQtScreenBinding screen;
    TScreenBinding* const previous = ScreenBinding();
    SetScreenBinding(&screen);
    // Worker threads hand their termination events to the event loop's thread.
    TQtMainThreadDispatcher dispatcher;
    TMainThreadDispatcher* const previousDispatcher = SetMainThreadDispatcher(&dispatcher);
    // Forms of the component layer (script forms among them) get their windows here.
    TQtFormScreen formScreen;
    SetFormScreen(&formScreen);
    int exitCode = kStartFailedExitCode;
    if (std::unique_ptr<TFormMain> formMain = CreateFormMain()) {
        // Right after the main window, whose start made the settings row the dialog reads.
        FormOptions = std::make_unique<TFormOptions>(formMain.get());
        CreateToolWindows(*formMain);
        formMain->show();
        exitCode = QApplication::exec();
        // The dialog goes before its window. A run it started is stopped by that; the worker
        // ends and frees the engine while the exit below waits for it.
        FormOptions.reset();
    }
    // A worker may still wait for the stopped loop or use the database: stop the active
    // synchronisation run, release the waiting workers, wait for them, and only then let the
    // application object and the database go. One that outlives the wait keeps them (left to
    // the process's end) rather than reach freed memory.
    TQDESyncThread::StopActiveRun();
    dispatcher.Shutdown();
    if (!TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + kWorkerExitWait)) {
        Log("Worker threads still running at exit");
        static_cast<void>(GApplication.release());
        static_cast<void>(objectStore.release());
    }
    // The application object uses the global database, so it goes first.
    GApplication.reset();
    objectStore.reset();
    SetFormScreen(nullptr);
    SetMainThreadDispatcher(previousDispatcher);
    SetScreenBinding(previous);
    return exitCode;
}

}  // namespace dral
