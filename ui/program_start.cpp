// Program start and the message loop.
#include "ui/program_start.h"

#include <exception>

#include <QApplication>

#include "engine/languages/screen_binding.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "ui/form_class_mapping.h"
#include "ui/form_main.h"
#include "ui/form_project_view.h"
#include "ui/form_value_list.h"
#include "ui/frm_audit_script_info.h"
#include "ui/forms/qt_form_screen.h"
#include "ui/qt_main_thread_dispatcher.h"
#include "ui/qt_screen_binding.h"

namespace dral {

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
    // In the workbench's order: the options dialog (when built), the class mapping, the value
    // list, the import window (when built), the project data, then the item selection, the
    // expressions, the two bulk-row dialogs and the audit-step info window as they are built.
    MakeToolWindow(formMain, formMain.formClassMapping);
    MakeToolWindow(formMain, formMain.formValueList);
    MakeToolWindow(formMain, formMain.FormProjectView);
    MakeToolWindow(formMain, formMain.FrmAuditScriptInfo);
    formMain.BindToolWindowCommands();
}

int RunWorkbench() {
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
        CreateToolWindows(*formMain);
        formMain->show();
        exitCode = QApplication::exec();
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
