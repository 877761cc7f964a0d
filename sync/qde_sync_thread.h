// TQDESyncThread: the synchronisation engine. It runs a list of stages against the
// data-exchange service, one after the other, on one worker thread; a failed stage is run again
// after the session was closed and opened anew, up to `maxRetryCount` times. Stage start,
// progress and end reach the main thread as events the worker waits for, the run's end as
// OnDone. One run at a time in the whole program; `Stop` ends a run at program exit. Engines
// are made by `Create` and freed through their pointer, off the main thread, since freeing one
// signs out (a blocking request).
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

namespace dral {

class TWorkerThread;
class TIBF_File;
class TStrelbyJsonDeserializer;
class TQOSyncState;
namespace rt {
class ClassType;
class Object;
}  // namespace rt

enum TQDESyncStage : uint8_t {
    qdessNone,
    qdessConnect,
    qdessGetUser,
    qdessRegister,
    qdessGetDefinitions,
    qdessGetValueListItems,
    qdessGetAreaItems,
    qdessGetPrograms,
    qdessGetFiles,
    qdessGetSpecificFile,
    qdessGetPhotos,
    qdessUpdateAreaItems,
    qdessUpdateValueLists,
    qdessPostFiles,
    qdessPostCurrentFile,
    qdessPostPhotos,
    qdessPostCurrentFilePhotos,
    qdessRehashFiles,
    qdessDisConnect,
    qdessPostDownloadActivities,
    qdessPostUploadActivities,
    qdessGetLogos,
    qdessUpdateUser,
    qdessSendEmail,
};
inline constexpr size_t kSyncStageCount = qdessSendEmail + 1;
static_assert(kSyncStageCount == 24);

// The stages whose final failure lets the run go on.
constexpr bool IsIgnorableStage(TQDESyncStage stage) {
    return stage == qdessRegister || stage == qdessDisConnect || stage == qdessPostDownloadActivities ||
           stage == qdessPostUploadActivities;
}

class TQDESyncThread;

// Stage start and end: the stage reported as last, the current one, and whether the stage (or
// the reported step) succeeded.
using TNotifyStage = TCallback<void(TQDESyncThread& sender, TQDESyncStage lastStage, TQDESyncStage currentStage,
                                    bool success)>;
using TNotifyProgressEvent = TCallback<void(TQDESyncThread& sender, TQDESyncStage currentStage,
                                            const std::string& amessage, bool success)>;
using TSyncDoneEvent = TCallback<void(TQDESyncThread& sender)>;
// The work of one stage; it sets the engine's `isSuccess`.
using TStageHandler = TCallback<void()>;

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

    // The handler the run calls for `stage`; none leaves the stage failed.
    void SetStageHandler(TQDESyncStage stage, TStageHandler handler) { stageHandlers_[stage] = handler; }

    // Starts the run on a new worker thread and returns at once; DoDone follows on the main
    // thread. Raises ESyncRunActive while any engine's run is active, and what scheduling the
    // thread raises (no dispatcher installed); nothing starts then.
    void Execute();
    // Ends the run for program exit: the request in progress is aborted, no further stage or
    // retry runs and no further event (OnDone included) is raised; the worker ends within
    // seconds. Does not wait for it (the worker may be waiting for the main thread).
    void Stop();
    // Stops the active run of any engine, if there is one.
    static void StopActiveRun();

    // Used by the stage handlers.
    void StageProgress(TQDESyncStage stage, const std::string& message, bool success);
    void DoConnect();
    void DoDisConnect();

    // The stages that fill the local database and the data folder (sync_stages.cpp); the
    // constructor enters them in the handler table.
    void DoGetUser();
    void DoRegister();
    void DoGetDefinitions();
    void DoGetValueListItems();
    void DoUpdateValueLists();
    void DoGetAreaItems();
    void DoUpdateAreaItems();
    void DoGetPrograms();
    void DoGetFiles();
    void DoGetSpecificFile();
    void DoPostDownloadActivities();
    void DoRehashFiles();
    void DoUpdateUser();
    void DoSendEmail();
    // The object-graph reader's look-up for the file stages: the stored entity of that class
    // and identifier, or a new one stored at once under the identifier.
    void DoFindObject(TStrelbyJsonDeserializer& sender, const rt::ClassType& type, const std::string& id,
                      rt::Object*& entity);

    // The stages that work on the data folder (data_folder_stages.cpp): photos and logos down,
    // files, photos and upload activities up; the constructor enters them in the handler table.
    void DoGetPhotos();
    void DoGetMissingLogos();
    void DoPostFiles();
    void DoPostCurrentFile();
    void DoPostPhotos();
    void DoPostCurrentFilePhotos();
    void DoPostUploadActivities();
    // The photo names of the stored audit files not marked done, in stored order, each once: the
    // photo notes of each file's three notes texts, then the pages of its signable documents
    // stored as photos or PDF.
    std::vector<std::string> GetFilesPhotoList();

    std::string url, username, pwd;
    TWorkerThread* threadReference = nullptr;
    TQDESyncStage lastStage = qdessNone;
    TQDESyncStage currentStage = qdessNone;
    std::string progressMessage;
    bool isSuccess = false;
    std::vector<TQDESyncStage> executionStages;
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

    TQDESyncThread(std::string url, std::string username, std::string pwd);

    // The run, on the worker.
    void DoExecute(TWorkerThread& sender);
    void RunStages();
    void RunStage(size_t index);
    void Reconnect();
    void CallHandler();
    // The termination event of a run's worker, on the main thread.
    static void RunEnded(void* unused, TWorkerThread& sender);
    void DoDone(TWorkerThread& sender);
    void Done();

    // Stage helpers (sync_stages.cpp).
    // ReloadSettings, CheckAnchorObject, `apply` on the sync state, save-or-update and flush.
    void SettingsRefresh(void (*apply)(TQOSyncState& state, bool success), bool success);
    void Report();
    // `PutActivity` with `activity` for each file of `fileIDs`; the first failure is reported
    // and ends the stage failed.
    void PostActivities(int32_t activity);
    // Uploads one file with the retry and failed-file policy (data_folder_stages.cpp); false
    // ends the stage. `taken` tells whether the service accepted the file with 200.
    bool UploadFile(TIBF_File& file, int position, int count, bool& taken);
    // After an upload: the file-state rows deleted, the `taken` files removed from the anchor's
    // list and the database (last first, foreign keys off), the anchor saved.
    void RemoveTransferFiles(const std::vector<TIBF_File*>& taken);
    // Uploads the photos of `files` that exist in the photos folder.
    void PostPhotos(const std::vector<TIBF_File*>& files);
    // The file texts of `texts` read with one reader into the anchor's file list, in one write
    // scope; `current` makes each file read the application's current file.
    void StoreFiles(const std::vector<std::string>& texts, bool current);

    void StageStart(TQDESyncStage last, TQDESyncStage current, bool success);
    void StageEnd(TQDESyncStage last, TQDESyncStage current, bool success);
    // The main-thread halves of the events.
    void DoStageStart();
    void DoStageProgress();
    void DoStageEnd();
    void Deliver(TCallback<void()> half);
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

    std::array<TStageHandler, kSyncStageCount> stageHandlers_{};
    // The current stage an event names (the reconnect names qdessConnect).
    TQDESyncStage eventStage_ = qdessNone;
    int responseCode_ = 0;
    std::atomic<bool> stopped_{false};
    // Read by the session's transfers; set by Stop, cleared again to sign out.
    std::atomic<bool> abortRequests_{false};
    // Guarded by the run registry's lock.
    bool running_ = false;
    bool freeWhenRunEnds_ = false;
};

}  // namespace dral
