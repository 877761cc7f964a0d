// The synchronisation engine: the run with its retry policy, the events, the one-run rule, the
// stop at exit and the freeing off the main thread; see qde_sync_thread.h.
#include "sync/qde_sync_thread.h"

#include <map>
#include <mutex>

#include "localdb/application.h"
#include "localdb/local_database.h"
#include "localdb/worker_thread.h"
#include "model/settings.h"
#include "platform/log.h"
#include "platform/main_thread_dispatcher.h"

namespace dral {
namespace {

// The unwinding of a stopped run: no text, no event, no log line.
struct RunStopped {};

// Signing out when an engine is freed gives up after this long (connect, and idle while
// sending or reading), so the exit's wait for worker threads stays short.
constexpr int kSignOutTimeoutMs = 3000;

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
      emailData(std::make_unique<TQDEModel_Email>()) {
    tokenObj = std::make_unique<TQDEToken>(url);
    tokenObj->restClient->SetAbortFlag(&abortRequests_);
    stageHandlers_[qdessConnect] = MakeCallback<&TQDESyncThread::DoConnect>(this);
    stageHandlers_[qdessDisConnect] = MakeCallback<&TQDESyncThread::DoDisConnect>(this);
    stageHandlers_[qdessGetUser] = MakeCallback<&TQDESyncThread::DoGetUser>(this);
    stageHandlers_[qdessRegister] = MakeCallback<&TQDESyncThread::DoRegister>(this);
    stageHandlers_[qdessGetDefinitions] = MakeCallback<&TQDESyncThread::DoGetDefinitions>(this);
    stageHandlers_[qdessGetValueListItems] = MakeCallback<&TQDESyncThread::DoGetValueListItems>(this);
    stageHandlers_[qdessUpdateValueLists] = MakeCallback<&TQDESyncThread::DoUpdateValueLists>(this);
    stageHandlers_[qdessGetAreaItems] = MakeCallback<&TQDESyncThread::DoGetAreaItems>(this);
    stageHandlers_[qdessUpdateAreaItems] = MakeCallback<&TQDESyncThread::DoUpdateAreaItems>(this);
    stageHandlers_[qdessGetPrograms] = MakeCallback<&TQDESyncThread::DoGetPrograms>(this);
    stageHandlers_[qdessGetFiles] = MakeCallback<&TQDESyncThread::DoGetFiles>(this);
    stageHandlers_[qdessGetSpecificFile] = MakeCallback<&TQDESyncThread::DoGetSpecificFile>(this);
    stageHandlers_[qdessPostDownloadActivities] = MakeCallback<&TQDESyncThread::DoPostDownloadActivities>(this);
    stageHandlers_[qdessRehashFiles] = MakeCallback<&TQDESyncThread::DoRehashFiles>(this);
    stageHandlers_[qdessUpdateUser] = MakeCallback<&TQDESyncThread::DoUpdateUser>(this);
    stageHandlers_[qdessSendEmail] = MakeCallback<&TQDESyncThread::DoSendEmail>(this);
    stageHandlers_[qdessGetPhotos] = MakeCallback<&TQDESyncThread::DoGetPhotos>(this);
    stageHandlers_[qdessGetLogos] = MakeCallback<&TQDESyncThread::DoGetMissingLogos>(this);
    stageHandlers_[qdessPostFiles] = MakeCallback<&TQDESyncThread::DoPostFiles>(this);
    stageHandlers_[qdessPostCurrentFile] = MakeCallback<&TQDESyncThread::DoPostCurrentFile>(this);
    stageHandlers_[qdessPostPhotos] = MakeCallback<&TQDESyncThread::DoPostPhotos>(this);
    stageHandlers_[qdessPostCurrentFilePhotos] = MakeCallback<&TQDESyncThread::DoPostCurrentFilePhotos>(this);
    stageHandlers_[qdessPostUploadActivities] = MakeCallback<&TQDESyncThread::DoPostUploadActivities>(this);
    Log("TSyncBase.Create");
}

TQDESyncThread::~TQDESyncThread() {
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
    if (registry.active) throw ESyncRunActive("A synchronisation run is active already");
    stopped_ = false;
    abortRequests_ = false;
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
    std::string failure;
    bool failed = false;
    try {
        RunStages();
    } catch (const RunStopped&) {
        FSuccess = false;
    } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
    } catch (...) {
        failed = true;
    }
    Log("ReleaseWakeLock");
    if (failed) {
        FSuccess = false;
        errorString = failure;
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

void TQDESyncThread::RunStages() {
    Log("AcquireWakeLock");
    lastStage = qdessNone;
    currentStage = qdessNone;
    for (size_t i = 0; i < executionStages.size(); ++i) {
        ThrowIfStopped();
        RunStage(i);
        if (!isSuccess && !IsIgnorableStage(currentStage)) return;
    }
}

void TQDESyncThread::RunStage(size_t index) {
    currentStage = executionStages[index];
    FcurrentStageIndex = static_cast<int32_t>(index + 1);
    isSuccess = false;
    int retries = 0;
    StageStart(lastStage, currentStage, isSuccess);
    try {
        for (;;) {
            CallHandler();
            if (!isSuccess && currentStage != qdessConnect) {
                Reconnect();
                ++retries;
                // A successful sign-in is no success of the stage.
                isSuccess = false;
            }
            if (isSuccess || retries > maxRetryCount || currentStage == qdessConnect) break;
        }
        FSuccess = isSuccess;
        if (!isSuccess && IsIgnorableStage(currentStage)) {
            StageProgress(currentStage, "Operation Failed repeatedly. Issue can be ignored. Continuing...", false);
        } else if (!isSuccess) {
            // lastStage keeps its value: it names the last stage that succeeded.
            StageProgress(currentStage, "Finally failed. Cannot ignore this error.", false);
        } else {
            lastStage = currentStage;
        }
    } catch (const RunStopped&) {
        throw;
    } catch (...) {
        // The stage's end is reported also when its work raised.
        StageEnd(lastStage, currentStage, isSuccess);
        throw;
    }
    StageEnd(lastStage, currentStage, isSuccess);
}

void TQDESyncThread::CallHandler() {
    ThrowIfStopped();
    if (const TStageHandler& handler = stageHandlers_[currentStage]) handler();
    ThrowIfStopped();
}

void TQDESyncThread::Reconnect() {
    StageProgress(currentStage, "Security Manager: Cloud Server Connecting...", isSuccess);
    StageStart(currentStage, qdessConnect, isSuccess);
    DoDisConnect();
    DoConnect();
    StageEnd(currentStage, qdessConnect, isSuccess);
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

void TQDESyncThread::DoDone(TWorkerThread&) { Done(); }

void TQDESyncThread::Done() {
    // The handler may free the engine: nothing of it is touched afterwards.
    if (FOnDone && !stopped_) FOnDone(*this);
}

// --- events ----------------------------------------------------------------------------------

void TQDESyncThread::StageStart(TQDESyncStage last, TQDESyncStage current, bool success) {
    lastStage = last;
    isSuccess = success;
    eventStage_ = current;
    Deliver(MakeCallback<&TQDESyncThread::DoStageStart>(this));
}

void TQDESyncThread::StageEnd(TQDESyncStage last, TQDESyncStage current, bool success) {
    lastStage = last;
    isSuccess = success;
    eventStage_ = current;
    Deliver(MakeCallback<&TQDESyncThread::DoStageEnd>(this));
}

void TQDESyncThread::StageProgress(TQDESyncStage stage, const std::string& message, bool success) {
    progressMessage = message;
    isSuccess = success;
    eventStage_ = stage;
    Deliver(MakeCallback<&TQDESyncThread::DoStageProgress>(this));
}

void TQDESyncThread::Deliver(TCallback<void()> half) {
    ThrowIfStopped();
    TMainThreadDispatcher* dispatcher = MainThreadDispatcher();
    if (!dispatcher) throw Exception("No main-thread dispatcher is installed");
    dispatcher->Synchronize(half);
    ThrowIfStopped();
}

// Each half checks the stop again: Stop runs on the main thread, so no event follows it.
void TQDESyncThread::DoStageStart() {
    if (FOnStageStart && !stopped_) FOnStageStart(*this, lastStage, eventStage_, isSuccess);
}

void TQDESyncThread::DoStageProgress() {
    if (FOnStageProgress && !stopped_) FOnStageProgress(*this, eventStage_, progressMessage, isSuccess);
}

void TQDESyncThread::DoStageEnd() {
    if (FOnStageEnd && !stopped_) FOnStageEnd(*this, lastStage, eventStage_, isSuccess);
}

void TQDESyncThread::ThrowIfStopped() const {
    if (stopped_) throw RunStopped{};
}

// --- sign-in and sign-out ----------------------------------------------------------------------

void TQDESyncThread::DoConnect() {
    isSuccess = tokenObj->GetToken(username, pwd, responseCode_, errorString);
    isConnected = isSuccess;
    // An aborted sign-in says nothing about the login: it is not recorded.
    ThrowIfStopped();
    if (!GApplication) throw Exception("The application object is gone");
    TStartupObject& startup = GApplication->StartupObject();
    startup.ReloadSettings();
    TStrelbyObjectManager& manager = objectStore->ObjectManager();
    if (TQOSettings* settings = startup.Settings()) {
        settings->SetIsUserAndPasswordCorrect(isSuccess);
        if (isSuccess) {
            settings->SetUserID(NullableString(tokenObj->UserOID()));
            settings->SetFullName(NullableString(tokenObj->FullName()));
        }
        manager.SaveOrUpdate(*settings);
    }
    manager.Flush();
}

void TQDESyncThread::DoDisConnect() { isSuccess = tokenObj->DeleteToken(); }

}  // namespace dral
