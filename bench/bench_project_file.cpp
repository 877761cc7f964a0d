// "Load Project" on the offscreen platform: a project file of 50 areas and 1,000 items, each with
// 20 properties, and a current item of 50 properties, from LoadProject to the first paint of the
// main window with its panels filled (target 150 ms); and the file alone read into a project,
// the part of that time that is not the window's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QTableWidget>
#include <QToolBox>
#include <QWidget>

#include "bench/window_workbench.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "project/project.h"
#include "serialization/data_paths.h"
#include "tests/fixtures/project_data.h"
#include "ui/form_main.h"
#include "ui/program_start.h"

namespace dral {
namespace {

constexpr int kDebugEnvironmentPanel = 3;

std::string WriteLargeProjectFile() {
    TScreenMessageDialog messages;
    TProject project(messages);
    testing::FillLargeProject(project, 50, 1000);
    for (int i = 0; i < 50; ++i)
        project.areaItemData.TryAdd("Item.Property" + std::to_string(i), testing::NumberValue(i * 0.5));
    project.valueLists = {{"Fuel", {"Gas", "Oil", "Electricity"}}, {"Colours", {"Red", "Green"}}};
    std::string script = "function Calculate;\nbegin\n";
    for (int i = 0; i < 200; ++i) script += "    dral.LogString(dral.GetProperty('Item.Property" + std::to_string(i % 50) + "'));\n";
    project.currentScript = script + "end;";
    const std::string file = (std::filesystem::path(CaseHelpers::GetProjectPath()) / "large.dralproj").string();
    project.SaveToDiskFile(file);
    return file;
}

void LoadProject1000Items(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    bench.form->ToolBox->setCurrentIndex(kDebugEnvironmentPanel);
    const std::string file = WriteLargeProjectFile();
    for (auto _ : state) {
        FirstPaint paint(*bench.form);
        bench.form->LoadProject(file);
        WaitForPaint(paint);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    state.counters["rows"] = bench.form->vleDebugProperties->rowCount();
}
BENCHMARK(LoadProject1000Items)->Name("LoadProject/50areas/1000items")->Unit(benchmark::kMillisecond);

// The same file read into a project without a window: the share of the project file itself.
void LoadProjectFileOnly1000Items(benchmark::State& state) {
    ScratchData data;
    const std::string file = WriteLargeProjectFile();
    TScreenMessageDialog messages;
    TProject project(messages);
    for (auto _ : state) project.LoadFromDiskFile(file);
}
BENCHMARK(LoadProjectFileOnly1000Items)->Name("LoadProject/50areas/1000items/FileOnly")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
