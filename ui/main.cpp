// The program `dral-ide`: the workbench's entry routine.
#include <memory>

#include "ui/display_guard.h"
#include "ui/dral_application.h"
#include "ui/program_start.h"

int main(int argc, char** argv) {
    std::unique_ptr<dral::TDralApplication> app;
    {
        // Without a display the program ends here with one line.
        dral::TDisplayGuard guard;
        app = std::make_unique<dral::TDralApplication>(argc, argv);
    }
    return dral::RunWorkbench();
}
