// The program `dral-ide`: the workbench's entry routine.
#include <memory>

#include <QCoreApplication>

#include "ui/display_guard.h"
#include "ui/dral_application.h"
#include "ui/program_start.h"

int main(int argc, char** argv) {
    std::unique_ptr<dral::TDralApplication> app;
    // The web engine's view (the audit-step info window) shares its drawing context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    {
        // Without a display the program ends here with one line.
        dral::TDisplayGuard guard;
        app = std::make_unique<dral::TDralApplication>(argc, argv);
    }
    return dral::RunWorkbench();
}
