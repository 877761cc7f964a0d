// TQDESyncThread: the synchronisation engine. It runs a list of stages against the
// data-exchange service, one after the other, on one worker thread; a failed stage is run again
// after the session was closed and opened anew, up to `maxRetryCount` times. Stage start,
// progress and end reach the main thread as events the worker waits for, the run's end as
// OnDone. One run at a time in the whole program; `Stop` ends a run at program exit. Engines
// are made by `Create` and freed through their pointer, off the main thread, since freeing one
// signs out (a blocking request). The stages themselves are functions of their own
// (sync_stages.h), each handed the run (sync_run.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/callback.h"
#include "platform/exception.h"
#include "platform/string_list.h"
#include "sync/exchange_models.h"
#include "sync/qde_token.h"
#include "sync/sync_stage_list.h"

namespace dral {

class TWorkerThread;
class TSyncRun;

// The stages, in the order of the stage list.
enum TQDESyncStage : uint8_t {
#define DRAL_SYNC_STAGE_ENUMERATOR(name, function, start, progress, end, failure) qdess##name,
    DRAL_SYNC_STAGES(DRAL_SYNC_STAGE_ENUMERATOR)
#undef DRAL_SYNC_STAGE_ENUMERATOR
};
#define DRAL_SYNC_STAGE_ONE(name, function, start, progress, end, failure) +1
inline constexpr size_t kSyncStageCount = 0 DRAL_SYNC_STAGES(DRAL_SYNC_STAGE_ONE);
#undef DRAL_SYNC_STAGE_ONE
// The ordinals are part of the interface.
static_assert(kSyncStageCount == 24 && qdessDisConnect == 18 && qdessSendEmail == 23);

// The stages whose final failure lets the run go on.
constexpr bool IsIgnorableStage(TQDESyncStage stage) {
#define DRAL_SYNC_STAGE_IGNORABLE(name, function, start, progress, end, failure) \
    TSyncStageFailure::failure == TSyncStageFailure::Ignorable,
    constexpr bool kIgnorable[] = {DRAL_SYNC_STAGES(DRAL_SYNC_STAGE_IGNORABLE)};
#undef DRAL_SYNC_STAGE_IGNORABLE
    return stage < kSyncStageCount && kIgnorable[stage];
}

class TQDESyncThread;

// Stage start and end: the stage reported as last, the current one, and whether the stage (or
// the reported step) succeeded.
using TNotifyStage = TCallback<void(TQDESyncThread& sender, TQDESyncStage lastStage, TQDESyncStage currentStage,
                                    bool success)>;
using TNotifyProgressEvent = TCallback<void(TQDESyncThread& sender, TQDESyncStage currentStage,
                                            const std::string& amessage, bool success)>;
using TSyncDoneEvent = TCallback<void(TQDESyncThread& sender)>;
// The work of one stage; it sets the run's `isSuccess`.
using TStageHandler = TCallback<void(TSyncRun& run)>;

// Execute while another run is active: nothing starts.
DRAL_DECLARE_EXCEPTION(ESyncRunActive, Exception);

// Frees an engine off the main thread (see TQDESyncThread::Release).
struct TQDESyncThreadRelease {
    void operator()(TQDESyncThread* engine) const;
};
using TQDESyncThreadPtr = std::unique_ptr<TQDESyncThread, TQDESyncThreadRelease>;

class TQDESyncThread {
public:
    // Keeps the address and login, makes the session on `url` (nothing is sent) and logs
    // "TSyncBase.Create".
    static TQDESyncThreadPtr Create(std::string url, std::string username, std::string pwd);
    TQDESyncThread(const TQDESyncThread&) = delete;
    TQDESyncThread& operator=(const TQDESyncThread&) = delete;
    // Signs out first (a blocking request); the pointer's release runs it on a worker.
    ~TQDESyncThread();

    bool Success() const { return FSuccess; }
    int32_t CurrentStageIndex() const { return FcurrentStageIndex; }
    int32_t StagesCount() const { return static_cast<int32_t>(executionStages.size()); }
    double DaysAfterToday() const { return FDaysAfterToday; }
    void SetDaysAfterToday(double days) { FDaysAfterToday = days; }

    void SetStages(std::vector<TQDESyncStage> stages) { executionStages = std::move(stages); }
    void SetOnStageStart(TNotifyStage event) { FOnStageStart = event; }
    void SetOnStageProgress(TNotifyProgressEvent event) { FOnStageProgress = event; }
    void SetOnStageEnd(TNotifyStage event) { FOnStageEnd = event; }
    void SetOnDone(TSyncDoneEvent event) { FOnDone = event; }

    // The work the run does for `stage`: the stage's function unless replaced here; an empty
    // handler leaves the stage failed.
    void SetStageHandler(TQDESyncStage stage, TStageHandler handler) { stageHandlers_[stage] = handler; }

    // Starts the run on a new worker thread and returns at once; DoDone follows on the main
    // thread. The run works on the application object and the local database there are now.
    // Raises ESyncRunActive while any engine's run is active, and what scheduling the thread
    // raises (no dispatcher installed); nothing starts then.
    void Execute();
    // Ends the run for program exit: the request in progress is aborted, no further stage or
    // retry runs and no further event (OnDone included) is raised; the worker ends within
    // seconds. Does not wait for it (the worker may be waiting for the main thread).
    void Stop();
    // Stops the active run of any engine, if there is one.
    static void StopActiveRun();

    // On the worker: raises the progress event for `stage` on the main thread and waits for it;
    // `success` becomes the running stage's outcome. The stages call it through their run.
    void StageProgress(TQDESyncStage stage, const std::string& message, bool success);

    // The fields below the login are the main thread's view of the run: the worker keeps its
    // state in the run (sync_run.h) and each event hands the main thread a copy taken when it was
    // raised, which is stored here before the handler is called; OnDone sees the run's end.
    std::string url, username, pwd;
    TWorkerThread* threadReference = nullptr;
    TQDESyncStage lastStage = qdessNone;
    TQDESyncStage currentStage = qdessNone;
    std::string progressMessage;
    bool isSuccess = false;
    std::vector<TQDESyncStage> executionStages;
    // Filled by the file and upload stages during the run; read them after it.
    std::unique_ptr<TStringList> fileIDs, fileTypes;
    std::unique_ptr<TQDEToken> tokenObj;
    std::string errorString;
    std::unique_ptr<TStringList> notificationMessages;
    bool isConnected = false;
    std::unique_ptr<TQDEModel_Email> emailData;
    int32_t maxRetryCount = 10;

private:
    friend struct TQDESyncThreadRelease;
    struct RunRegistry;
    // The engine's own part of the run's state, on the worker.
    struct RunState {
        TQDESyncStage lastStage = qdessNone;
        int32_t stageIndex = 0;
        bool success = false;
        std::string progressMessage;
    };
    // What the public fields show: the engine's state and the run's.
    struct RunView {
        RunState engine;
        TQDESyncStage currentStage = qdessNone;
        bool isSuccess = false;
        std::string errorString;
        bool isConnected = false;
    };
    enum class EventKind : uint8_t { Start, Progress, End };
    // One event on its way to the main thread, with the view of the run when it was raised.
    struct StageEvent;

    TQDESyncThread(std::string url, std::string username, std::string pwd);

    // The run, on the worker.
    void DoExecute(TWorkerThread& sender);
    void RunStages(TSyncRun& run);
    void RunStage(TSyncRun& run, size_t index);
    void Reconnect(TSyncRun& run);
    void CallHandler(TSyncRun& run);
    // The termination event of a run's worker, on the main thread.
    static void RunEnded(void* unused, TWorkerThread& sender);
    void DoDone(TWorkerThread& sender);
    void Done();

    void StageStart(TQDESyncStage last, TQDESyncStage current, bool success);
    void StageEnd(TQDESyncStage last, TQDESyncStage current, bool success);
    void Deliver(EventKind kind, TQDESyncStage stage);
    // The main-thread half: the event's view into the public fields, then its handler.
    static void DeliverOnMainThread(void* event);
    RunView View() const;
    void Publish(const RunView& view);
    // Raises the stop's unwinding once Stop was called.
    void ThrowIfStopped() const;

    // Frees the engine: at once when nothing of it runs, else once its worker ends.
    static void Release(TQDESyncThread* engine);
    static void FreeOnWorker(void* engine, TWorkerThread& sender);
    // Short time-outs and no abort for the sign-out of the destructor.
    void PrepareSignOut();

    bool FSuccess = false;
    int32_t FcurrentStageIndex = 0;
    double FDaysAfterToday = 0;
    TNotifyStage FOnStageStart, FOnStageEnd;
    TNotifyProgressEvent FOnStageProgress;
    TSyncDoneEvent FOnDone;

    std::array<TStageHandler, kSyncStageCount> stageHandlers_;
    // Made by Execute; the worker's while the run goes on.
    std::unique_ptr<TSyncRun> run_;
    RunState state_;
    std::atomic<bool> stopped_{false};
    // Read by the session's transfers; set by Stop, cleared again to sign out.
    std::atomic<bool> abortRequests_{false};
    // Guarded by the run registry's lock.
    bool running_ = false;
    bool freeWhenRunEnds_ = false;
};

}  // namespace dral
