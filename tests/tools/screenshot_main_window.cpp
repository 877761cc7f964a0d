// Writes PNG pictures of the main window, started over a data folder of its own, into the
// folder given as the only argument: the window as it opens, with the library panel and a few
// log lines, with the sample script paused at a breakpoint (breakpoint, executable-line and
// execution-point marks) and the watch list showing one watch per status, and with the editor's
// completion popup after "DRAL." and a parameter hint. Run it under a display server (xvfb-run -a) or on the offscreen platform.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolBox>

#include "engine/core/watches.h"
#include "engine/languages/scripter_language.h"
#include "engine/languages/screen_binding.h"
#include "serialization/data_paths.h"
#include "ui/code_editor.h"
#include "ui/completion_popup.h"
#include "ui/dral_application.h"
#include "ui/form_main.h"
#include "ui/program_start.h"
#include "ui/qt_screen_binding.h"
#include "ui/qt_text.h"
#include "ui/watch_list_view.h"

namespace {

// The window with the floating windows over it (the completion popup, a call tip), which are
// windows of their own.
bool Save(dral::TFormMain& form, const std::filesystem::path& file) {
    QCoreApplication::processEvents();
    QPixmap picture = form.grab();
    QPainter painter(&picture);
    for (QWidget* floating : QApplication::topLevelWidgets()) {
        if (floating == &form || !floating->isVisible() || floating->isModal()) continue;
        painter.drawPixmap(form.mapFromGlobal(floating->mapToGlobal(QPoint(0, 0))), floating->grab());
    }
    painter.end();
    if (picture.save(QString::fromStdString(file.string()), "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    std::string dataRoot = (std::filesystem::temp_directory_path() / "dral_screenshot_XXXXXX").string();
    if (!::mkdtemp(dataRoot.data())) return 1;
    dral::SetDataRootForTesting(dataRoot);

    dral::TDralApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DRAL IDE"));
    dral::TQtScreenBinding screen;
    dral::SetScreenBinding(&screen);
    int exitCode = 1;
    if (std::unique_ptr<dral::TFormMain> form = dral::CreateFormMain()) {
        form->show();
        bool saved = Save(*form, output / "main_window.png");
        form->ToolBox->setCurrentIndex(0);
        form->AppendLog(QStringLiteral("Processing procedure Calculate"));
        form->AppendLog(QStringLiteral("DRAL.GetProperty('Ductless Type') => string: Mini split"));
        saved = Save(*form, output / "main_window_library.png") && saved;

        // Calculate stops at its second statement; the picture is taken inside the pause,
        // then the run is reset.
        form->ToggleBreakAt(9);
        form->ToggleBreakAt(10);
        // One watch per status: a value, an array, a compile error, a runtime error, disabled.
        dral::TdiRarorezoWatches& watches = form->diRarorezo1->Watches();
        for (const char16_t* expression : {u"1 + 2", u"[10, 20]", u"1 +* ", u"StrToInt('x')", u"2 * 3"})
            watches.Add()->SetExpression(dral::UString(expression));
        watches.GetItem(watches.Count() - 1)->SetEnabled(false);
        form->ToolBox->setCurrentIndex(form->watchListPanelIndex);
        bool pausedSaved = false;
        QTimer::singleShot(0, form.get(), [&] {
            form->watchListview->UpdateList();
            pausedSaved = form->diRarorezo1->Running() && Save(*form, output / "main_window_paused.png");
            form->acReset->trigger();
        });
        form->acRun->trigger();
        saved = pausedSaved && saved;

        // Outside a run the watches have no process to run in.
        form->watchListview->UpdateList();
        form->CodeMemo1->setCursorPosition(10, form->CodeMemo1->text(10).size() - 1);
        form->CodeMemo1->setFocus();
        form->CodeMemo1->insert(QStringLiteral("\n  DRAL."));
        form->CodeMemo1->setCursorPosition(11, 7);
        form->ShowCompletionList();
        saved = Save(*form, output / "main_window_completion.png") && saved;
        form->CompletionPopup()->Close();
        form->CodeMemo1->insert(QStringLiteral("TableLookup("));
        form->CodeMemo1->setCursorPosition(11, 19);
        form->ShowParameterHint();
        saved = Save(*form, output / "main_window_parameter_hint.png") && saved;
        form->hide();
        exitCode = saved ? 0 : 1;
    }
    dral::SetScreenBinding(nullptr);
    std::filesystem::remove_all(dataRoot);
    return exitCode;
}
