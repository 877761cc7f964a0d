// The main routine of the benchmark programs that open windows: the type layers, then the
// application object and the screen binding on the offscreen platform (unless another platform is
// asked for), as the workbench's start has them, then the benchmarks run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "engine/languages/screen_binding.h"
#include "ui/dral_application.h"
#include "ui/program_start.h"
#include "ui/qt_screen_binding.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    dral::OpenTypeLayers();
    dral::TDralApplication app(argc, argv);
    dral::TQtScreenBinding screen;
    dral::SetScreenBinding(&screen);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dral::SetScreenBinding(nullptr);
    return 0;
}
