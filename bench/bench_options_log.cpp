// The options dialog's log on the offscreen platform: one synchronisation run whose stage
// reports 1,000 progress messages, each handed by the worker to the event loop through the Qt
// dispatcher (the worker waits) and written by the dialog's handler into its shown log. The
// figure is the time per progress event, from Execute to the run's end. Target: 0.5 ms or less
// per event.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include "localdb/worker_thread.h"
#include "platform/log.h"
#include "sync/qde_sync_thread.h"
#include "sync/sync_run.h"
#include "tests/fakeservice/fake_service.h"
#include "ui/form_options.h"
#include "ui/log_pane.h"
#include "ui/qt_main_thread_dispatcher.h"

namespace dral {
namespace {

constexpr int kMessages = 1000;

// The stage's work: one progress message per downloaded file, as the file stage reports them.
class ProgressStage {
public:
    void Stage(TSyncRun& run) {
        for (int i = 1; i <= kMessages; ++i)
            run.Progress("File " + std::to_string(i) + " of " + std::to_string(kMessages), true);
        run.isSuccess = true;
    }
    void OnDone(TQDESyncThread&) { done = true; }
    static void Discard(void*, std::string_view) {}

    bool done = false;
};

void BM_ProgressEventsIntoTheLog(benchmark::State& state) {
    const TLogSink previousSink = SetLogSink(TLogSink{&ProgressStage::Discard, nullptr});
    testing::TFakeService service;
    TQtMainThreadDispatcher dispatcher;
    TMainThreadDispatcher* const previousDispatcher = SetMainThreadDispatcher(&dispatcher);
    TFormOptions dialog;
    dialog.show();
    QCoreApplication::processEvents();
    // Wakes the waiting loop below now and then, so a missing line ends the wait.
    QTimer wake;
    wake.start(100);
    int64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dialog.memStatus->clear();
        QCoreApplication::processEvents();
        ProgressStage stage;
        TQDESyncThreadPtr engine = TQDESyncThread::Create(service.BaseURL(), "bench", "pw");
        engine->SetStageHandler(qdessGetFiles, MakeCallback<&ProgressStage::Stage>(&stage));
        // The dialog's own handlers write the log, as for a run it started.
        engine->SetOnStageStart(MakeCallback<&TFormOptions::DoStageStart>(&dialog));
        engine->SetOnStageProgress(MakeCallback<&TFormOptions::DoStageProgress>(&dialog));
        engine->SetOnStageEnd(MakeCallback<&TFormOptions::DoStageEnd>(&dialog));
        engine->SetOnDone(MakeCallback<&ProgressStage::OnDone>(&stage));
        engine->SetStages({qdessGetFiles});
        state.ResumeTiming();

        engine->Execute();
        // Until the log shows every line: the step line, the start, the messages and the end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stage.done || dialog.memStatus->document()->blockCount() < kMessages + 3) {
            if (std::chrono::steady_clock::now() > deadline) {
                state.SkipWithError("the log did not show every line");
                break;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }

        state.PauseTiming();
        events += kMessages;
        engine.reset();
        if (!TWorkerThreads::WaitForAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
            state.SkipWithError("a worker did not end");
        state.ResumeTiming();
    }
    state.counters["per_event"] = benchmark::Counter(static_cast<double>(events),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    dialog.hide();
    dispatcher.Shutdown();
    SetMainThreadDispatcher(previousDispatcher);
    SetLogSink(previousSink);
}
BENCHMARK(BM_ProgressEventsIntoTheLog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace dral
