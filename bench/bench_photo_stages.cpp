// The data-folder stages: the photo stage downloading 200 photos of 500 KB from the loopback
// fake service into an empty photos folder (figure: image bytes written per second, target
// 50 MB/s or more), and the logo merge over 500 stored programs (target 50 ms or less).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/scratch_data.h"
#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "model/audit_file.h"
#include "model/program.h"
#include "model/settings.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "serialization/data_paths.h"
#include "sync/logo_helper.h"
#include "sync/qde_sync_thread.h"
#include "tests/fakeservice/fake_service.h"
#include "tests/fixtures/main_thread_queue.h"

namespace dral {
namespace {

// One iteration writes 200 * 512,000 = 102,400,000 image bytes.
constexpr int kPhotos = 200;
constexpr size_t kPhotoBytes = 500 * 1024;
constexpr int kPrograms = 500;

void Discard(void*, std::string_view) {}

// The engine's done callback sets `done`, and the benchmark drains the main-thread queue until it
// is set.
struct RunEnd {
    void OnDone(TQDESyncThread&) { done = true; }
    bool done = false;
};

void BM_GetPhotos(benchmark::State& state) {
    // Log output is dropped during the run, and the previous sink is restored at the end.
    const TLogSink previousSink = SetLogSink(TLogSink{&Discard, nullptr});
    ScratchData scratch;
    testing::TFakeService service;
    service.AddAccount({"bench", "pw", "U-1", "Bench", nlohmann::json::object()});
    std::string photo(kPhotoBytes, '\0');
    // Bytes derived from the index, so the photo is not one repeated value.
    for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>((i * 2654435761u) >> 13);
    // One encoded reply is served for every photo request.
    const std::string reply = nlohmann::json{{"name", "x"}, {"data", EncodeBase64(photo)}}.dump();
    service.SetHandler("GET", "Photos/Photo",
                       [&reply](const testing::FakeRequest&, testing::FakeResponse& response) { response.body = reply; });
    {
        // The database is saved and closed at the end of this block, before the engine runs.
        TLocalDatabase database;
        TStrelbyObjectManager& manager = database.ObjectManager();
        auto& settings = manager.New<TQOSettings>();
        settings.SetUsername("bench");
        settings.SetSyncState(&manager.New<TQOSyncState>());
        settings.SetUserData(&manager.New<TQOUserData>());
        manager.Save(settings);
        nlohmann::json notes = {{"photoNotes", nlohmann::json::array()}, {"textNotes", nlohmann::json::array()}};
        for (int i = 0; i < kPhotos; ++i)
            notes["photoNotes"].push_back({{"id", std::to_string(i)}, {"photoPath", "portal://P" + std::to_string(i) + ".jpg"}});
        auto& file = manager.New<TIBF_File>();
        file.SetAreaItemNotes(notes.dump());
        manager.Save(file);
    }
    GApplication = std::make_unique<TQOApplication>();
    testing::MainThreadQueue queue;
    const std::filesystem::path photos = CaseHelpers::GetPhotoPath();
    for (auto _ : state) {
        state.PauseTiming();
        // The folder is emptied every time, so every photo is downloaded and written again.
        std::filesystem::remove_all(photos);
        std::filesystem::create_directories(photos);
        RunEnd end;
        TQDESyncThreadPtr engine = TQDESyncThread::Create(service.BaseURL(), "bench", "pw");
        engine->SetOnDone(MakeCallback<&RunEnd::OnDone>(&end));
        // Only the connect and photo stages run.
        engine->SetStages({qdessConnect, qdessGetPhotos});
        state.ResumeTiming();

        engine->Execute();
        queue.DrainUntil([&] { return end.done; });

        state.PauseTiming();
        if (!engine->Success()) state.SkipWithError("the photo stage failed");
        // Freeing the engine and waiting up to 10 s for its workers happens outside the timing.
        engine.reset();
        if (!TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
            state.SkipWithError("a worker did not end");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPhotos * static_cast<int64_t>(kPhotoBytes));
    GApplication.reset();
    // Both globals are cleared so the next benchmark starts without them.
    objectStore.reset();
    SetLogSink(previousSink);
}
// Real time is used because the work runs on worker threads, not on the benchmark thread.
BENCHMARK(BM_GetPhotos)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IntegrateProgramLogos(benchmark::State& state) {
    const TLogSink previousSink = SetLogSink(TLogSink{&Discard, nullptr});
    ScratchData scratch;
    // The helper below reads programs through this global store.
    objectStore = std::make_unique<TLocalDatabase>();
    TStrelbyObjectManager& manager = objectStore->ObjectManager();
    for (int i = 0; i < kPrograms; ++i) {
        auto& program = manager.New<TIBF_Program>();
        program.SetTitle("Program " + std::to_string(i));
        // Two logos per program: a utility name that repeats every 50 programs (i % 50) and an own
        // name unique to the program.
        nlohmann::json logos = {{"items",
                                 {{{"utilityName", "Utility " + std::to_string(i % 50)},
                                   {"logoFilename", "logo" + std::to_string(i) + ".png"}},
                                  {{"utilityName", "Own " + std::to_string(i)}, {"logoFilename", "own.png"}}}}};
        program.SetLogos(logos.dump());
        manager.Save(program);
    }
    for (auto _ : state) {
        // Building and initializing the helper is not timed; only the merge is.
        state.PauseTiming();
        TLogoHelper helper;
        helper.Initialize();
        state.ResumeTiming();
        benchmark::DoNotOptimize(helper.IntegrateProgramAndFileLogos());
    }
    objectStore.reset();
    SetLogSink(previousSink);
}
BENCHMARK(BM_IntegrateProgramLogos)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
