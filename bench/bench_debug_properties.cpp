// The "Debug Environment" panel on the offscreen platform: rebuilding it over 5,000 properties
// (target 50 ms), and a script making 10,000 SetProperty calls with the panel shown, each call
// updating its row, against the same run with the panel hidden (target: at most 1.2 times).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include <QCoreApplication>
#include <QTableWidget>
#include <QToolBox>

#include "bench/window_workbench.h"
#include "engine/core/scripter.h"
#include "engine/languages/scripter_language.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "platform/string_list.h"
#include "project/project.h"
#include "project/script_host.h"
#include "tests/fixtures/project_data.h"
#include "ui/dral_application.h"
#include "ui/form_main.h"
#include "ui/program_start.h"
#include "ui/qt_screen_binding.h"

namespace dral {
namespace {

constexpr int kDebugEnvironmentPanel = 3;

// Keys in an order of their own, so every block's sort has work to do.
std::string Key(const char* prefix, int i) { return prefix + std::to_string((i * 7919) % 100000); }

// 2,000 properties of the current item and 1,000 of each file block, all shown.
void FillFiveThousand(TProject& project) {
    using testing::NumberValue;
    using testing::TextValue;
    for (int i = 0; i < 2000; ++i) project.areaItemData.TryAdd(Key("Item.", i), NumberValue(i * 0.5));
    for (int i = 0; i < 1000; ++i) {
        project.defaultFileData.TryAdd(Key("File.", i), TextValue("text " + std::to_string(i)));
        project.basicFileData.TryAdd(Key("Basic.", i), NumberValue(i));
        project.completeFileData.TryAdd(Key("Complete.", i), TextValue("complete"));
    }
    project.importCompleteFileData = true;
}

void FillDebugProperties5000(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    bench.form->ToolBox->setCurrentIndex(kDebugEnvironmentPanel);
    FillFiveThousand(bench.form->Project());
    for (auto _ : state) {
        bench.form->FillDebugProperties();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = bench.form->vleDebugProperties->rowCount();
}
BENCHMARK(FillDebugProperties5000)->Name("FillDebugProperties/5000rows")->Unit(benchmark::kMillisecond);

constexpr const char* kSetPropertyScript =
    "procedure Calculate;\n"
    "var i;\n"
    "begin\n"
    "  for i := 1 to 10000 do\n"
    "    dral.SetProperty('Item.' + IntToStr((i mod 100) * 7919 mod 100000), i);\n"
    "end;\n"
    "begin\n"
    "end.\n";

// Runs the script in the window's scripter; the change events update the grid's rows (hidden:
// the tool box shows another panel). Painting what changed is counted too.
void SetProperty10000(benchmark::State& state) {
    const bool shown = state.range(0) != 0;
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    bench.form->ToolBox->setCurrentIndex(kDebugEnvironmentPanel);
    FillFiveThousand(bench.form->Project());
    bench.form->FillDebugProperties();
    bench.form->ToolBox->setCurrentIndex(shown ? kDebugEnvironmentPanel : 0);
    QCoreApplication::processEvents();
    TdiRarorezo& scripter = bench.form->host->Scripter();
    TStringList lines;
    lines.SetText(UString::FromLatin1(kSetPropertyScript).View());
    scripter.SetSourceCode(lines);
    scripter.Compile();
    for (auto _ : state) {
        scripter.ExecuteSubroutine(UString::FromLatin1("Calculate"));
        QCoreApplication::processEvents();
    }
    state.counters["calls"] = benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(SetProperty10000)->Name("SetProperty10000/panelHidden")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(SetProperty10000)->Name("SetProperty10000/panelShown")->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
