// Start-up of the workbench to the main window's first paint (offscreen platform): creating the
// window and running its creation handler, the first show with the settings row, and the first
// paint. Once over a fresh data folder (the database file and schema are made; target: 300 ms or
// less) and once over a synchronised one whose database holds an audit file of 1,000 items.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "bench/window_workbench.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "serialization/data_paths.h"
#include "ui/dral_application.h"
#include "ui/form_main.h"
#include "ui/program_start.h"
#include "ui/qt_screen_binding.h"

namespace dral {
namespace {

namespace fs = std::filesystem;

class ScratchData {
public:
    ScratchData() {
        std::string pattern = (fs::temp_directory_path() / "dral_bench_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
        root_ = pattern;
        SetDataRootForTesting(folder());
    }
    ~ScratchData() {
        SetDataRootForTesting({});
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path folder() const { return root_ / "ZEZAZUZ"; }
    void Reset() const {
        std::error_code ignored;
        fs::remove_all(folder(), ignored);
    }

private:
    fs::path root_;
};

// From nothing to the first paint; the window is closed and freed outside the timing.
void StartOnce(benchmark::State& state) {
    std::unique_ptr<TFormMain> form = CreateFormMain();
    if (!form) {
        state.SkipWithError("the start failed");
        return;
    }
    FirstPaint paint(*form);
    form->show();
    WaitForPaint(paint);
    state.PauseTiming();
    form->hide();
    form.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

void BM_StartWithFreshDataFolder(benchmark::State& state) {
    ScratchData data;
    for (auto _ : state) {
        state.PauseTiming();
        ::dral::GApplication.reset();
        ::dral::objectStore.reset();
        data.Reset();
        state.ResumeTiming();
        StartOnce(state);
    }
}
BENCHMARK(BM_StartWithFreshDataFolder)->Unit(benchmark::kMillisecond)->Iterations(20);

// A database holding a confirmed login and one audit file of 1,000 items in 10 areas.
void FillSynchronisedDatabase() {
    TLocalDatabase database;
    TStrelbyObjectManager& manager = database.ObjectManager();
    auto& file = manager.New<TIBF_File>();
    for (int a = 0; a < 10; ++a) {
        auto& area = manager.New<TIBF_Area>();
        area.SetName("Area " + std::to_string(a));
        area.Set_File(&file);
        file.GetAreas().push_back(&area);
        for (int i = 0; i < 100; ++i) {
            auto& item = manager.New<TIBF_AreaItem>();
            item.SetName("Item " + std::to_string(i));
            item.SetArea(&area);
            area.GetAreaItems().push_back(&item);
        }
    }
    manager.Save(file);
    // The anchor holds the file, so start-up loads the whole graph.
    auto& anchor = manager.New<TIBF_UserExtension>();
    anchor.GetTransferFiles().push_back(&file);
    manager.Save(anchor);
    auto& settings = manager.New<TQOSettings>();
    settings.SetIsUserAndPasswordCorrect(true);
    auto& syncState = manager.New<TQOSyncState>();
    syncState.SetIsFirstSyncDone(true);
    settings.SetSyncState(&syncState);
    settings.SetUserData(&manager.New<TQOUserData>());
    manager.SaveOrUpdate(settings);
    manager.Flush();
}

void BM_StartWithSynchronisedDataFolder(benchmark::State& state) {
    ScratchData data;
    FillSynchronisedDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        ::dral::GApplication.reset();
        ::dral::objectStore.reset();
        state.ResumeTiming();
        StartOnce(state);
    }
}
BENCHMARK(BM_StartWithSynchronisedDataFolder)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace dral
