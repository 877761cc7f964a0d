// Program start and the message loop.
#include "ui/program_start.h"

#include <exception>

#include <QApplication>

#include "engine/languages/screen_binding.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "ui/form_main.h"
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
        // The tool windows are created here, after the main window and hidden, as they are built.
        TFrmAuditScriptInfo frmAuditScriptInfo;
        frmAuditScriptInfo.Attach(*formMain);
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
