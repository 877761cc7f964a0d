// Writes PNG pictures of the main window, started over a data folder of its own, into the
// folder given as the only argument: the window as it opens, with the library panel and a few
// log lines, and with the sample script paused at a breakpoint (breakpoint, executable-line and
// execution-point marks). Run it under a display server (xvfb-run -a) or on the offscreen platform.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QPixmap>
#include <QTimer>
#include <QToolBox>

#include "engine/languages/scripter_language.h"
#include "engine/languages/screen_binding.h"
#include "serialization/data_paths.h"
#include "ui/dral_application.h"
#include "ui/form_main.h"
#include "ui/program_start.h"
#include "ui/qt_screen_binding.h"

namespace {

bool Save(dral::TFormMain& form, const std::filesystem::path& file) {
    QCoreApplication::processEvents();
    if (form.grab().save(QString::fromStdString(file.string()), "PNG")) return true;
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

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
        bool pausedSaved = false;
        QTimer::singleShot(0, form.get(), [&] {
            pausedSaved = form->diRarorezo1->Running() && Save(*form, output / "main_window_paused.png");
            form->acReset->trigger();
        });
        form->acRun->trigger();
        saved = pausedSaved && saved;
        form->hide();
        exitCode = saved ? 0 : 1;
    }
    dral::SetScreenBinding(nullptr);
    std::filesystem::remove_all(dataRoot);
    return exitCode;
}
