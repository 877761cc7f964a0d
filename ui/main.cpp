// The program `dral-ide`: the workbench's entry routine.
#include "ui/dral_application.h"
#include "ui/program_start.h"

int main(int argc, char** argv) {
    dral::TDralApplication app(argc, argv);
    return dral::RunWorkbench();
}
