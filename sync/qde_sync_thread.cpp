// The synchronisation engine: the run with its retry policy, the events, the one-run rule, the
// stop at exit and the freeing off the main thread; see qde_sync_thread.h.
#include "sync/qde_sync_thread.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "platform/log.h"
#include "platform/main_thread_dispatcher.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {
namespace {

// Signing out when an engine is freed gives up after this long (connect, and idle while
// sending or reading), so the exit's wait for worker threads stays short.
constexpr int kSignOutTimeoutMs = 3000;

template <void (*Stage)(TSyncRun& run)>
void CallStage(void*, TSyncRun& run) {
    Stage(run);
}

// Each stage's function, from the stage list.
constexpr std::array<TStageHandler, kSyncStageCount> kStageFunctions = {{
#define DRAL_SYNC_STAGE_HANDLER(name, function, start, progress, end, failure) {&CallStage<&function>, nullptr},
    DRAL_SYNC_STAGES(DRAL_SYNC_STAGE_HANDLER)
#undef DRAL_SYNC_STAGE_HANDLER
}};

}  // namespace

// Which engine runs, and which engine each run's worker belongs to: the termination event finds
// its engine here, so an engine freed before it no longer gets it.
struct TQDESyncThread::RunRegistry {
    std::mutex mutex;
    TQDESyncThread* active = nullptr;
    std::map<const TWorkerThread*, TQDESyncThread*> runs;

    static RunRegistry& Instance() {
        static RunRegistry registry;
        return registry;
    }
    void ForgetRunsOf(TQDESyncThread* engine) {
        for (auto it = runs.begin(); it != runs.end();) it = it->second == engine ? runs.erase(it) : std::next(it);
    }
};

struct TQDESyncThread::StageEvent {
    TQDESyncThread& engine;
    EventKind kind;
    // The current stage the event names (the reconnect names qdessConnect).
    TQDESyncStage stage;
    RunView view;
};

TQDESyncThreadPtr TQDESyncThread::Create(std::string url, std::string username, std::string pwd) {
    return TQDESyncThreadPtr(new TQDESyncThread(std::move(url), std::move(username), std::move(pwd)));
}

TQDESyncThread::TQDESyncThread(std::string aurl, std::string ausername, std::string apwd)
    : url(std::move(aurl)),
      username(std::move(ausername)),
      pwd(std::move(apwd)),
      fileIDs(std::make_unique<TStringList>()),
      fileTypes(std::make_unique<TStringList>()),
      notificationMessages(std::make_unique<TStringList>()),
      emailData(std::make_unique<TQDEModel_Email>()),
      stageHandlers_(kStageFunctions) {
    tokenObj = std::make_unique<TQDEToken>(url);
    tokenObj->restClient->SetAbortFlag(&abortRequests_);
    Log("TSyncBase.Create");
}

TQDESyncThread::~TQDESyncThread() {
    run_.reset();
    notificationMessages.reset();
    if (tokenObj) {
        static_cast<void>(tokenObj->DeleteToken());
        tokenObj.reset();
    }
}

// --- freeing ---------------------------------------------------------------------------------

void TQDESyncThreadRelease::operator()(TQDESyncThread* engine) const { TQDESyncThread::Release(engine); }

void TQDESyncThread::Release(TQDESyncThread* engine) {
    std::unique_ptr<TQDESyncThread> owned(engine);
    {
        RunRegistry& registry = RunRegistry::Instance();
        std::lock_guard lock(registry.mutex);
        // A termination event still on its way finds nothing.
        registry.ForgetRunsOf(engine);
        if (engine->running_) {
            // Its owner is gone: no event may reach it. The worker frees it when the run ends.
            engine->freeWhenRunEnds_ = true;
            engine->Stop();
            static_cast<void>(owned.release());
            return;
        }
    }
    // Signing out blocks: on a worker of its own, with short time-outs (also at exit, when the
    // dispatcher is shut down and WaitForAll waits for it).
    if (MainThreadDispatcher()) {
        TQDESyncThread* const target = owned.release();
        try {
            TWorkerThreads::ScheduleThread(TWorkerMethod{&TQDESyncThread::FreeOnWorker, target}, {});
            return;
        } catch (...) {
            owned.reset(target);  // no thread: signed out here after all
        }
    }
    owned->PrepareSignOut();
}

void TQDESyncThread::FreeOnWorker(void* target, TWorkerThread&) {
    std::unique_ptr<TQDESyncThread> engine(static_cast<TQDESyncThread*>(target));
    engine->PrepareSignOut();
}

void TQDESyncThread::PrepareSignOut() {
    // A stopped engine still signs out.
    abortRequests_ = false;
    tokenObj->restRequest->ConnectTimeout = kSignOutTimeoutMs;
    tokenObj->restRequest->ReadTimeout = kSignOutTimeoutMs;
}

// --- the run ---------------------------------------------------------------------------------

void TQDESyncThread::Execute() {
    RunRegistry& registry = RunRegistry::Instance();
    std::lock_guard lock(registry.mutex);
    // A run whose end has not reached the main thread yet still owns the engine's run state.
    const bool ending = std::any_of(registry.runs.begin(), registry.runs.end(),
                                    [this](const auto& entry) { return entry.second == this; });
    if (registry.active || ending) throw ESyncRunActive("A synchronisation run is active already");
    stopped_ = false;
    abortRequests_ = false;
    // The stages work on what is handed in here; none of them reads the globals.
    run_ = std::make_unique<TSyncRun>(TSyncRun::Parts{
        .token = *tokenObj,
        .username = username,
        .pwd = pwd,
        .application = GApplication.get(),
        .database = objectStore.get(),
        .fileIDs = *fileIDs,
        .fileTypes = *fileTypes,
        .notificationMessages = *notificationMessages,
        .emailData = *emailData,
        .daysAfterToday = FDaysAfterToday,
        .progress = MakeCallback<&TQDESyncThread::StageProgress>(this),
        .stopped = stopped_,
    });
    state_ = {};
    running_ = true;
    registry.active = this;
    try {
        threadReference = TWorkerThreads::ScheduleThread(MakeCallback<&TQDESyncThread::DoExecute>(this),
                                                         TWorkerTerminateEvent{&TQDESyncThread::RunEnded, nullptr});
    } catch (...) {
        running_ = false;
        registry.active = nullptr;
        throw;
    }
    // The worker may be waiting for the lock already; it ends no earlier than this entry exists.
    registry.runs[threadReference] = this;
}

void TQDESyncThread::Stop() {
    stopped_ = true;
    abortRequests_ = true;
}

void TQDESyncThread::StopActiveRun() {
    RunRegistry& registry = RunRegistry::Instance();
    std::lock_guard lock(registry.mutex);
    if (registry.active) registry.active->Stop();
}

void TQDESyncThread::DoExecute(TWorkerThread& sender) {
    TSyncRun& run = *run_;
    std::string failure;
    bool failed = false;
    try {
        RunStages(run);
    } catch (const TSyncRunStopped&) {
        state_.success = false;
    } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
    } catch (...) {
        failed = true;
    }
    Log("ReleaseWakeLock");
    if (failed) {
        state_.success = false;
        run.errorString = failure;
        Log("Exception in TQDESyncThread: " + failure);
    }
    RunRegistry& registry = RunRegistry::Instance();
    std::unique_lock lock(registry.mutex);
    running_ = false;
    if (registry.active == this) registry.active = nullptr;
    if (freeWhenRunEnds_) {
        // Released during the run: nobody waits for it, and the termination event finds nothing.
        registry.runs.erase(&sender);
        lock.unlock();
        FreeOnWorker(this, sender);
    }
}

void TQDESyncThread::RunStages(TSyncRun& run) {
    Log("AcquireWakeLock");
    state_.lastStage = qdessNone;
    run.stage = qdessNone;
    for (size_t i = 0; i < executionStages.size(); ++i) {
        ThrowIfStopped();
        RunStage(run, i);
        if (!run.isSuccess && !IsIgnorableStage(run.stage)) return;
    }
}

void TQDESyncThread::RunStage(TSyncRun& run, size_t index) {
    run.stage = executionStages[index];
    state_.stageIndex = static_cast<int32_t>(index + 1);
    run.isSuccess = false;
    int retries = 0;
    StageStart(state_.lastStage, run.stage, run.isSuccess);
    try {
        for (;;) {
            CallHandler(run);
            if (!run.isSuccess && run.stage != qdessConnect) {
                Reconnect(run);
                ++retries;
                // A successful sign-in is no success of the stage.
                run.isSuccess = false;
            }
            if (run.isSuccess || retries > maxRetryCount || run.stage == qdessConnect) break;
        }
        state_.success = run.isSuccess;
        if (!run.isSuccess && IsIgnorableStage(run.stage)) {
            StageProgress(run.stage, "Operation Failed repeatedly. Issue can be ignored. Continuing...", false);
        } else if (!run.isSuccess) {
            // lastStage keeps its value: it names the last stage that succeeded.
            StageProgress(run.stage, "Finally failed. Cannot ignore this error.", false);
        } else {
            state_.lastStage = run.stage;
        }
    } catch (const TSyncRunStopped&) {
        throw;
    } catch (...) {
        // The stage's end is reported also when its work raised.
        StageEnd(state_.lastStage, run.stage, run.isSuccess);
        throw;
    }
    StageEnd(state_.lastStage, run.stage, run.isSuccess);
}

void TQDESyncThread::CallHandler(TSyncRun& run) {
    ThrowIfStopped();
    if (const TStageHandler& handler = stageHandlers_[run.stage]) handler(run);
    ThrowIfStopped();
}

void TQDESyncThread::Reconnect(TSyncRun& run) {
    // A successful sign-in has no error text of its own: the stage's error stays, so a stage
    // that fails for good ends with the reason of its last attempt instead of an empty one.
    std::string stageError = run.errorString;
    StageProgress(run.stage, "Security Manager: Cloud Server Connecting...", run.isSuccess);
    StageStart(run.stage, qdessConnect, run.isSuccess);
    DoDisConnect(run);
    DoConnect(run);
    StageEnd(run.stage, qdessConnect, run.isSuccess);
    if (run.isSuccess) run.errorString = std::move(stageError);
}

void TQDESyncThread::RunEnded(void*, TWorkerThread& sender) {
    TQDESyncThread* engine = nullptr;
    {
        RunRegistry& registry = RunRegistry::Instance();
        std::lock_guard lock(registry.mutex);
        auto it = registry.runs.find(&sender);
        if (it == registry.runs.end()) return;
        engine = it->second;
        registry.runs.erase(it);
    }
    engine->DoDone(sender);
}

void TQDESyncThread::DoDone(TWorkerThread&) {
    // The worker has ended: its state is the main thread's to show.
    Publish(View());
    Done();
}

void TQDESyncThread::Done() {
    // The handler may free the engine: nothing of it is touched afterwards.
    if (FOnDone && !stopped_) FOnDone(*this);
}

// --- events ----------------------------------------------------------------------------------

void TQDESyncThread::StageStart(TQDESyncStage last, TQDESyncStage current, bool success) {
    state_.lastStage = last;
    run_->isSuccess = success;
    Deliver(EventKind::Start, current);
}

void TQDESyncThread::StageEnd(TQDESyncStage last, TQDESyncStage current, bool success) {
    state_.lastStage = last;
    run_->isSuccess = success;
    Deliver(EventKind::End, current);
}

void TQDESyncThread::StageProgress(TQDESyncStage stage, const std::string& message, bool success) {
    state_.progressMessage = message;
    run_->isSuccess = success;
    Deliver(EventKind::Progress, stage);
}

void TQDESyncThread::Deliver(EventKind kind, TQDESyncStage stage) {
    ThrowIfStopped();
    TMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    if (!dispatcher) throw Exception("No main-thread dispatcher is installed");
    StageEvent event{*this, kind, stage, View()};
    dispatcher->Synchronize({&TQDESyncThread::DeliverOnMainThread, &event});
    ThrowIfStopped();
}

// Checks the stop again: Stop runs on the main thread, so no event follows it.
void TQDESyncThread::DeliverOnMainThread(void* pending) {
    const StageEvent& event = *static_cast<const StageEvent*>(pending);
    TQDESyncThread& engine = event.engine;
    if (engine.stopped_) return;
    engine.Publish(event.view);
    const TQDESyncStage last = event.view.engine.lastStage;
    const bool success = event.view.isSuccess;
    switch (event.kind) {
        case EventKind::Start:
            if (engine.FOnStageStart) engine.FOnStageStart(engine, last, event.stage, success);
            break;
        case EventKind::Progress:
            if (engine.FOnStageProgress)
                engine.FOnStageProgress(engine, event.stage, event.view.engine.progressMessage, success);
            break;
        case EventKind::End:
            if (engine.FOnStageEnd) engine.FOnStageEnd(engine, last, event.stage, success);
            break;
    }
}

TQDESyncThread::RunView TQDESyncThread::View() const {
    return {state_, run_->stage, run_->isSuccess, run_->errorString, run_->isConnected};
}

void TQDESyncThread::Publish(const RunView& view) {
    lastStage = view.engine.lastStage;
    currentStage = view.currentStage;
    FcurrentStageIndex = view.engine.stageIndex;
    FSuccess = view.engine.success;
    progressMessage = view.engine.progressMessage;
    isSuccess = view.isSuccess;
    errorString = view.errorString;
    isConnected = view.isConnected;
}

void TQDESyncThread::ThrowIfStopped() const {
    if (stopped_) throw TSyncRunStopped{};
}

}  // namespace dral
