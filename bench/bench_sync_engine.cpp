// The synchronisation engine's stage loop and events: one run of 1,000 stub stages on a real
// worker thread, each stage's start and end delivered to the main thread through a draining
// main-thread queue while the worker waits. The figure is the time per delivered event.
// Target: 50 µs or less per event.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "localdb/worker_thread.h"
#include "platform/log.h"
#include "sync/qde_sync_thread.h"
#include "sync/sync_run.h"
#include "tests/fakeservice/fake_service.h"
#include "tests/fixtures/main_thread_queue.h"

namespace dral {
namespace {

constexpr int kStages = 1000;

// Counts the events on the main thread; every stub stage succeeds.
class EventCounter {
public:
    void Stage(TSyncRun& run) { run.isSuccess = true; }
    void OnStage(TQDESyncThread&, TQDESyncStage, TQDESyncStage, bool) { ++events; }
    void OnDone(TQDESyncThread&) { done = true; }
    static void Discard(void*, std::string_view) {}

    int64_t events = 0;
    bool done = false;
};

void BM_StubStageEvents(benchmark::State& state) {
    const TLogSink previousSink = SetLogSink(TLogSink{&EventCounter::Discard, nullptr});
    testing::TFakeService service;
    testing::MainThreadQueue queue;
    int64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EventCounter counter;
        TQDESyncThreadPtr engine = TQDESyncThread::Create(service.BaseURL(), "bench", "pw");
        engine->SetStageHandler(qdessGetFiles, MakeCallback<&EventCounter::Stage>(&counter));
        engine->SetOnStageStart(MakeCallback<&EventCounter::OnStage>(&counter));
        engine->SetOnStageEnd(MakeCallback<&EventCounter::OnStage>(&counter));
        engine->SetOnDone(MakeCallback<&EventCounter::OnDone>(&counter));
        engine->SetStages(std::vector<TQDESyncStage>(kStages, qdessGetFiles));
        state.ResumeTiming();

        engine->Execute();
        queue.DrainUntil([&] { return counter.done; });

        state.PauseTiming();
        events += counter.events;
        engine.reset();
        if (!TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
            state.SkipWithError("a worker did not end");
        state.ResumeTiming();
    }
    state.counters["per_event"] = benchmark::Counter(static_cast<double>(events),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SetLogSink(previousSink);
}
BENCHMARK(BM_StubStageEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace dral
