// The project data windows on the offscreen platform, from the main window's command to the
// window's first paint: the project data window over 50 areas and 1,000 items and the
// class-mapping window of a mapping of 300 properties or every column of an area item (target
// 100 ms each), the project data window
// over 100 areas and 10,000 items (target 500 ms), and a click on one of its items filling the
// details (target 20 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include "bench/window_workbench.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/area_item.h"
#include "project/project.h"
#include "project/script_host.h"
#include "serialization/class_mappings.h"
#include "tests/fixtures/project_data.h"
#include "tests/fixtures/stored_mappings.h"
#include "ui/dral_application.h"
#include "ui/form_class_mapping.h"
#include "ui/form_main.h"
#include "ui/form_project_view.h"
#include "ui/program_start.h"
#include "ui/qt_screen_binding.h"

namespace dral {
namespace {

// From "Project Data..." to the window's first paint; the window is hidden outside the timing.
void ShowProjectView(benchmark::State& state) {
    const int areas = static_cast<int>(state.range(0)), items = static_cast<int>(state.range(1));
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    testing::FillLargeProject(bench.Project(), areas, items);
    TFormProjectView& window = *bench.form->FormProjectView;
    for (auto _ : state) {
        FirstPaint paint(window);
        bench.form->acProjectData->trigger();
        WaitForPaint(paint);
        state.PauseTiming();
        window.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(window.dtos.size());
}
BENCHMARK(ShowProjectView)->Name("ProjectView/50areas/1000items")->Args({50, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(ShowProjectView)->Name("ProjectView/100areas/10000items")->Args({100, 10000})->Unit(benchmark::kMillisecond);

// A click on an item of the large tree until the details are painted; two items in turn, so
// every click fills the grid anew.
void ClickItemOfLargeProjectView(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    testing::FillLargeProject(bench.Project(), 100, 10000);
    bench.form->acProjectData->trigger();
    QCoreApplication::processEvents();
    TFormProjectView& window = *bench.form->FormProjectView;
    QTreeWidget& tree = *window.tvStructure;
    QTreeWidgetItem* complete = tree.topLevelItem(2);
    QTreeWidgetItem* items[] = {complete->child(0)->child(0), complete->child(99)->child(99)};
    int turn = 0;
    for (auto _ : state) {
        QTreeWidgetItem* item = items[turn++ % 2];
        FirstPaint paint(*window.vleDetails);
        tree.setCurrentItem(item);
        emit tree.itemClicked(item, 0);
        WaitForPaint(paint);
    }
    state.counters["rows"] = window.vleDetails->rowCount();
}
BENCHMARK(ClickItemOfLargeProjectView)->Name("ProjectView/100areas/10000items/ClickItem")->Unit(benchmark::kMillisecond);

// "View..." on a class whose mapping has 300 properties, or as many as an area item has
// columns (a column named twice in one mapping is one property).
void ShowClassMapping(benchmark::State& state) {
    Workbench bench;
    if (!bench.form) return state.SkipWithError("the start failed");
    std::vector<const rt::Property*> columns = rt::classOf<TIBF_AreaItem>().allProperties();
    testing::StoredMappings stored;
    std::vector<testing::PropertyRow> rows;
    // Names in an order of their own, so the window's sort has work to do.
    for (std::size_t i = 0; i < columns.size() && rows.size() < 300; ++i)
        rows.emplace_back("Property " + std::to_string((i * 7919) % 1000), columns[i]->name());
    stored.Mapping(stored.Module("Large"), "Large", NullableString("ZAV_AreaItem"), rows);
    valueListClassMappings.Initialize(stored.valueLists);
    areaItemClassMappings.Initialize(stored.modules);
    bench.form->FillClassMappings();
    const QList<QListWidgetItem*> found = bench.form->lbItemClasses->findItems(QStringLiteral("large"), Qt::MatchExactly);
    if (found.isEmpty()) return state.SkipWithError("no class to show");
    bench.form->lbItemClasses->setCurrentItem(found.first());
    TformClassMapping& window = *bench.form->formClassMapping;
    for (auto _ : state) {
        FirstPaint paint(window);
        bench.form->acCMView->trigger();
        WaitForPaint(paint);
        state.PauseTiming();
        window.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["properties"] = window.sgProperties->rowCount() - 1;
    areaItemClassMappings.Initialize({});
    valueListClassMappings.Initialize({});
}
BENCHMARK(ShowClassMapping)->Name("ClassMapping/AllAreaItemColumns")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
